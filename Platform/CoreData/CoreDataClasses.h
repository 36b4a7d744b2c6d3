#pragma once
// Makes the records of the object store's classes so that NSClassFromString finds them, and keeps the
// stores' place in the home (ApplicationHome::KeptPlace); keeping it again does nothing.

#include "Platform/System/ApplicationHome.h"

void registerCoreDataClasses();

// The object stores that the application keeps in its Documents folder, "<name>.sqlite" with their
// journals beside them: the store that the application's model names after its identifier
// (kDocumentsSQLiteStores.name(identifier)). Declared here, with the code that writes the stores, so that
// every program that can write one refuses it to outside input.
extern const ApplicationHome::KeptPlace kDocumentsSQLiteStores;
