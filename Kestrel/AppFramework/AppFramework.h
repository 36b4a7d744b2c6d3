#pragma once
// The application framework's module: registers its classes so that NSClassFromString finds them (the
// context's component table names its classes by string). The context calls it when it starts; programs
// and tests may call it earlier. Calling it again does nothing.

void registerAppFrameworkClasses();
