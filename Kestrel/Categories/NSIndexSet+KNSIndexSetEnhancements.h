#pragma once
// Index sets from a list of indexes ended by NSNotFound.

#include <initializer_list>

#include "Platform/Foundation/FoundationFwd.h"

// The set of the indexes before the first NSNotFound: indexSetWithIndexes({16, 24, 32, NSNotFound}).
Ref<NSIndexSet> indexSetWithIndexes(std::initializer_list<NSUInteger> indexes);
