#pragma once
// The model that the object-store harnesses share: persons with typed attributes, a to-many
// relationship to addresses and a to-one relationship to a company.

#include "Platform/Foundation/NSObject.h"

class NSManagedObjectModel;

// The model file's property list.
Ref<NSDictionary> fuzzPersonModelDescription();
Ref<NSManagedObjectModel> fuzzPersonModel();
// Removes a database file and its journals.
void fuzzRemoveDatabase(const std::string& path);
