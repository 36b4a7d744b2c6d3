#pragma once
// Makes the records of the audio stand-in's classes, so that they can be named (NSClassFromString).

void registerAVFoundationClasses();
