#pragma once
// Objects that can be written to and read from a plain dictionary of property-list values.

#include "Platform/Foundation/FoundationFwd.h"

class KDictionaryCoding {
public:
    virtual ~KDictionaryCoding() = default;
    virtual Ref<NSDictionary> encodeToDictionary() = 0;
    virtual void decodeFromDictionary(const Ref<NSDictionary>& dictionary) = 0;
};
