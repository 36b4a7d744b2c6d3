#pragma once
// Objects that can be written to and read from a plain array of property-list values.

#include "Platform/Foundation/FoundationFwd.h"

class KArrayCoding {
public:
    virtual ~KArrayCoding() = default;
    virtual Ref<NSArray> encodeToArray() = 0;
    virtual void decodeFromArray(const Ref<NSArray>& array) = 0;
};
