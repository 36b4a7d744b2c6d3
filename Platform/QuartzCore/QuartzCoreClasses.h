#pragma once
// Makes the records of the Core Animation classes so that NSClassFromString finds them.
void registerQuartzCoreClasses();
