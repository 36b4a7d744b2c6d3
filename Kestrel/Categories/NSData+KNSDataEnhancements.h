#pragma once
#include "Platform/Foundation/FoundationFwd.h"

// Data as UTF-8 text, hexadecimal text and binary text.


// The string's UTF-8 bytes.
Ref<NSData> KNSDataEnhancements_dataWithUTF8EncodingString(const Ref<NSString>& string);
// The bytes read as UTF-8; nil when they are not UTF-8.
Ref<NSString> KNSDataEnhancements_stringWithUTF8Encoding(const Ref<NSData>& data);
// Two lower-case hexadecimal digits per byte ("0aff"); the empty string for empty data.
Ref<NSString> hexadecimalString(const Ref<NSData>& data);
// Eight "0" or "1" per byte, most significant bit first ("00000101").
Ref<NSMutableString> binaryString(const Ref<NSData>& data);
