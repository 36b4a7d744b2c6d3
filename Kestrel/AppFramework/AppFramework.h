#pragma once
// The application framework's module: registers its classes so that NSClassFromString finds them (the
// context's component table names its classes by string), and keeps its places in the home
// (ApplicationHome::KeptPlace). The context calls it when it starts; programs and tests may call it
// earlier. Calling it again does nothing.

#include "Platform/System/ApplicationHome.h"

void registerAppFrameworkClasses();

// The log's files (Log/KAFLog.cpp). The model's store is the object stores' place
// (Platform/CoreData/CoreDataClasses.h).
extern const ApplicationHome::KeptPlace kLogFiles;
