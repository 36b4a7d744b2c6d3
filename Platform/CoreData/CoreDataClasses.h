#pragma once
// Makes the records of the object store's classes so that NSClassFromString finds them.
void registerCoreDataClasses();
