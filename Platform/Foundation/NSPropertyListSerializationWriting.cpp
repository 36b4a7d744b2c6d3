// Writing property lists through libplist, in XML or binary form. libplist takes a date's seconds as a
// 32-bit number, so each date is written as its index and its own value is put in afterwards: in binary
// its exact seconds, in XML the text of its whole second.
#include "Platform/Foundation/NSPropertyListSerialization.h"

#include <plist/plist.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSPropertyListSerializationPrivate.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/XMLPropertyListReader.h"

using namespace ns_property_list;

namespace {

void putDouble(uint8_t* bytes, double value) {
    uint64_t bits = std::bit_cast<uint64_t>(value);
    for (int i = 7; i >= 0; --i, bits >>= 8) bytes[i] = static_cast<uint8_t>(bits);
}

// What writing needs beside the object: the format and the dates written so far. libplist makes a date
// of 32-bit whole seconds and microseconds; a list is written with each date's place held by its index,
// and the dates' values are put in afterwards (writeBinaryDates, writeXMLDates).
struct Writing {
    NSPropertyListFormat format;
    std::vector<double> dates;
};

// An unsigned integer above the signed range. libplist has no maker for one: plist_new_uint marks every
// value signed, and its writers would write this one as negative. Its XML reader marks such a value
// unsigned, and the writers then write it so: as its digits in XML, in 16 bytes in binary.
plist_t unsignedIntegerNode(unsigned long long value) {
    std::string xml = "<plist version=\"1.0\"><integer>" + std::to_string(value) + "</integer></plist>";
    plist_t node = nullptr;
    plist_from_xml(xml.data(), static_cast<uint32_t>(xml.size()), &node);
    return node;
}

plist_t toNode(const Id& object, int depth, Writing& writing) {
    if (!object || depth > kMaximumDepth) return nullptr;
    if (auto number = as<NSNumber>(object)) {
        if (number->isBoolean()) return plist_new_bool(number->boolValue());
        if (number->isFloatingPoint()) return plist_new_real(number->doubleValue());
        if (number->kind() == NSNumber::Kind::UInt) return unsignedIntegerNode(number->unsignedLongLongValue());
        return plist_new_uint(static_cast<uint64_t>(number->longLongValue()));
    }
    if (auto text = as<NSString>(object)) {
        // libplist takes text up to its first NUL, which would cut the string short.
        if (text->utf8().find('\0') != std::string::npos) return nullptr;
        return plist_new_string(text->UTF8String());
    }
    if (auto data = as<NSData>(object)) {
        return plist_new_data(reinterpret_cast<const char*>(data->bytes()), data->length());
    }
    if (auto date = as<NSDate>(object)) {
        double since = date->timeIntervalSinceReferenceDate();
        // XML dates are written to the second, in the years that their text holds.
        std::string text;
        if (writing.format == NSPropertyListXMLFormat_v1_0 && !formatXMLPropertyListDate(since, text)) return nullptr;
        if (writing.dates.size() >= static_cast<size_t>(INT32_MAX)) return nullptr;
        writing.dates.push_back(since);
        return plist_new_date(static_cast<int32_t>(writing.dates.size() - 1), 0);
    }
    if (auto array = as<NSArray>(object)) {
        plist_t node = plist_new_array();
        for (const Id& element : *array) {
            plist_t child = toNode(element, depth + 1, writing);
            if (!child) {
                plist_free(node);
                return nullptr;
            }
            plist_array_append_item(node, child);
        }
        return node;
    }
    if (auto dictionary = as<NSDictionary>(object)) {
        plist_t node = plist_new_dict();
        for (const auto& [key, value] : *dictionary) {
            auto keyText = as<NSString>(key);
            bool usable = keyText && keyText->utf8().find('\0') == std::string::npos;
            plist_t child = usable ? toNode(value, depth + 1, writing) : nullptr;
            if (!child) {
                plist_free(node);
                return nullptr;
            }
            plist_dict_set_item(node, keyText->UTF8String(), child);
        }
        return node;
    }
    return nullptr;
}

// Puts the exact dates into a binary list written with their indexes in their place (toNode). Each
// date is its own object, since no two indexes are equal.
bool writeBinaryDates(char* bytes, uint32_t length, const std::vector<double>& dates) {
    if (dates.empty()) return true;
    auto* data = reinterpret_cast<uint8_t*>(bytes);
    BinaryPropertyList list;
    if (!list.open(data, length)) return false;
    size_t written = 0;
    for (uint64_t object = 0; object < list.count(); ++object) {
        size_t at = list.offset(object);
        if (at == 0 || list.marker(at) != kDateMarker || !list.fits(at + 1, 8, 1)) continue;
        double index = doubleAt(data + at + 1);
        if (!(index >= 0 && index < static_cast<double>(dates.size()))) return false;
        putDouble(data + at + 1, dates[static_cast<size_t>(index)]);
        ++written;
    }
    return written == dates.size();
}

// Puts the dates' texts into an XML list written with their indexes in their place (toNode): libplist
// writes an index as the text of that many seconds after 2001, as long as any date's text (years 2001
// to 2069), and escapes every "<" of strings, keys and data, so each "<date>" is a date.
bool writeXMLDates(char* bytes, uint32_t length, const std::vector<double>& dates) {
    constexpr std::string_view kOpen = "<date>", kClose = "</date>";
    std::string_view xml(bytes, length);
    size_t written = 0;
    for (size_t at = xml.find(kOpen); at != std::string_view::npos; at = xml.find(kOpen, at)) {
        at += kOpen.size();
        size_t close = xml.find(kClose, at);
        if (close == std::string_view::npos) return false;
        double index = -1;
        std::string text;
        if (!readXMLPropertyListDate(xml.substr(at, close - at), index) ||
            !(index >= 0 && index < static_cast<double>(dates.size())) ||
            !formatXMLPropertyListDate(dates[static_cast<size_t>(index)], text) || text.size() != close - at) {
            return false;
        }
        std::memcpy(bytes + at, text.data(), text.size());
        ++written;
    }
    return written == dates.size();
}

}  // namespace

Ref<NSData> NSPropertyListSerialization::dataWithPropertyList(const Id& plist, NSPropertyListFormat format,
                                                              Ref<NSError>* error) {
    auto fail = [&](const char* text) -> Ref<NSData> {
        if (error) {
            *error = NSError::errorWithDomain(NSCocoaErrorDomain, NSPropertyListWriteInvalidError,
                                              NSError::userInfoWithDescription(ns(text)));
        }
        return nullptr;
    };
    if (format != NSPropertyListXMLFormat_v1_0 && format != NSPropertyListBinaryFormat_v1_0) {
        return fail("Property lists are written in the XML or the binary format only");
    }
    Writing writing{format, {}};
    PlistHandle root(toNode(plist, 0, writing));
    if (!root) return fail("The object is not a valid property list");
    char* bytes = nullptr;
    uint32_t length = 0;
    if (format == NSPropertyListXMLFormat_v1_0) {
        plist_to_xml(root.get(), &bytes, &length);
    } else {
        plist_to_bin(root.get(), &bytes, &length);
    }
    std::unique_ptr<char, decltype(&std::free)> owner(bytes, &std::free);
    bool written = bytes && (format == NSPropertyListXMLFormat_v1_0 ? writeXMLDates(bytes, length, writing.dates)
                                                                   : writeBinaryDates(bytes, length, writing.dates));
    if (!written) return fail("The property list could not be written");
    return NSData::dataWithBytes(bytes, length);
}

bool NSPropertyListSerialization::propertyListIsValidForFormat(const Id& plist, NSPropertyListFormat format) {
    if (format != NSPropertyListXMLFormat_v1_0 && format != NSPropertyListBinaryFormat_v1_0) return false;
    Writing writing{format, {}};
    PlistHandle root(toNode(plist, 0, writing));
    return root != nullptr;
}

bool NSPropertyListSerialization::writePropertyListToFile(const Id& plist, const Ref<NSString>& path,
                                                          NSPropertyListFormat format, bool atomically) {
    Ref<NSData> data = dataWithPropertyList(plist, format, nullptr);
    return data && data->writeToFile(path, atomically);
}
