/*
 * Encodes a class as a structure whose only member is a class, so a class named "Foo" gives
 * "{Foo=#}".
 */
#include "Platform/Foundation/NSTypeEncoding.h"

std::string NSTypeEncodingOfClass(const NSClass& cls) { return "{" + cls.name() + "=#}"; }
