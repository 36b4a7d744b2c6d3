#pragma once
// The application's module: registers its classes (the delegates that the main interface files name,
// the context) so that NSClassFromString finds them, after the classes of the modules below it.

void registerAppClasses();
