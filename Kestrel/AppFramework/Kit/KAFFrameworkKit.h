#pragma once
// The application framework's registration: the value-conversion kit's, then the framework's classes
// (registerAppFrameworkClasses, which the context also calls when it starts). Runs once; calling it
// again does nothing.
void registerKestrelFrameworkKit();
