/*
 * Converts data to and from UTF-8 text by forwarding to the string helpers, and writes bytes as
 * hexadecimal or binary digit text.
 */
#include "Kestrel/Categories/NSData+KNSDataEnhancements.h"

#include "Kestrel/Categories/NSString+KNSStringEnhancements.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSString.h"

Ref<NSData> KNSDataEnhancements_dataWithUTF8EncodingString(const Ref<NSString>& string) {
    return dataUsingUTF8Encoding(string);
}

Ref<NSString> KNSDataEnhancements_stringWithUTF8Encoding(const Ref<NSData>& data) {
    return stringWithUTF8EncodingData(data);
}

Ref<NSString> hexadecimalString(const Ref<NSData>& data) {
    if (!data) return nullptr;
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(data->length() * 2);
    for (uint8_t byte : data->vector()) {
        // High nibble first: the byte 0x0a gives '0' and then 'a'.
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return ns(std::move(text));
}

Ref<NSMutableString> binaryString(const Ref<NSData>& data) {
    auto result = NSMutableString::string();
    // Nil data gives an empty mutable string, whereas hexadecimalString gives nil.
    if (!data) return result;
    std::string text;
    text.reserve(data->length() * 8);
    for (uint8_t byte : data->vector()) {
        // Bits go from 7 down to 0, so the byte 5 gives "00000101".
        for (int bit = 7; bit >= 0; --bit) text += (byte >> bit) & 1 ? '1' : '0';
    }
    result->appendString(text);
    return result;
}
