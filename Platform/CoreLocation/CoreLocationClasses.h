#pragma once
// Makes the records of the location stand-in's classes, so that they can be named (NSClassFromString).

void registerCoreLocationClasses();
