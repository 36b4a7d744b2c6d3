#include "Platform/Foundation/NSPropertyListSerialization.h"

#include <plist/plist.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSStringUTF.h"

namespace {

struct PlistFree {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistHandle = std::unique_ptr<void, PlistFree>;

constexpr int kMaximumDepth = 512;

Id toObject(plist_t node, NSPropertyListMutabilityOptions options, int depth) {
    if (depth > kMaximumDepth) return nullptr;
    bool mutableContainers = options != NSPropertyListImmutable;
    bool mutableLeaves = options == NSPropertyListMutableContainersAndLeaves;
    switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            uint8_t value = 0;
            plist_get_bool_val(node, &value);
            return NSNumber::numberWithBool(value != 0);
        }
        case PLIST_UINT: {
            uint64_t value = 0;
            plist_get_uint_val(node, &value);
            // Stored as 64 bits; the platform reads them as a signed integer.
            return NSNumber::numberWithLongLong(static_cast<long long>(value));
        }
        case PLIST_REAL: {
            double value = 0;
            plist_get_real_val(node, &value);
            return NSNumber::numberWithDouble(value);
        }
        case PLIST_STRING: {
            char* text = nullptr;
            plist_get_string_val(node, &text);
            std::string value = text ? text : "";
            std::free(text);
            if (!NSStringUTF::isValidUTF8(value)) return nullptr;
            if (mutableLeaves) return NSMutableString::stringWithUTF8String(value);
            return NSString::fromUTF8(std::move(value));
        }
        case PLIST_DATA: {
            char* bytes = nullptr;
            uint64_t length = 0;
            plist_get_data_val(node, &bytes, &length);
            Ref<NSData> data = mutableLeaves ? NSMutableData::dataWithBytes(bytes, length)
                                             : NSData::dataWithBytes(bytes, length);
            std::free(bytes);
            return data;
        }
        case PLIST_DATE: {
            int32_t seconds = 0, microseconds = 0;
            plist_get_date_val(node, &seconds, &microseconds);
            return NSDate::dateWithTimeIntervalSinceReferenceDate(seconds + microseconds / 1e6);
        }
        case PLIST_ARRAY: {
            auto array = NSMutableArray::array();
            uint32_t count = plist_array_get_size(node);
            for (uint32_t i = 0; i < count; ++i) {
                Id element = toObject(plist_array_get_item(node, i), options, depth + 1);
                if (!element) return nullptr;
                array->addObject(element);
            }
            if (mutableContainers) return array;
            return array->copy();
        }
        case PLIST_DICT: {
            auto dictionary = NSMutableDictionary::dictionary();
            plist_dict_iter it = nullptr;
            plist_dict_new_iter(node, &it);
            bool ok = true;
            while (it) {
                char* key = nullptr;
                plist_t value = nullptr;
                plist_dict_next_item(node, it, &key, &value);
                if (!value) {
                    std::free(key);
                    break;
                }
                Id object = toObject(value, options, depth + 1);
                Ref<NSString> keyText = key ? NSString::stringWithUTF8String(key) : nullptr;
                std::free(key);
                if (!object || !keyText) {
                    ok = false;
                    break;
                }
                dictionary->setObjectForKey(object, keyText);
            }
            std::free(it);
            if (!ok) return nullptr;
            if (mutableContainers) return dictionary;
            return dictionary->copy();
        }
        default:
            return nullptr;
    }
}

plist_t toNode(const Id& object, int depth) {
    if (!object || depth > kMaximumDepth) return nullptr;
    if (auto number = as<NSNumber>(object)) {
        if (number->isBoolean()) return plist_new_bool(number->boolValue());
        if (number->isFloatingPoint()) return plist_new_real(number->doubleValue());
        return plist_new_uint(static_cast<uint64_t>(number->longLongValue()));
    }
    if (auto text = as<NSString>(object)) return plist_new_string(text->UTF8String());
    if (auto data = as<NSData>(object)) {
        return plist_new_data(reinterpret_cast<const char*>(data->bytes()), data->length());
    }
    if (auto date = as<NSDate>(object)) {
        double since = date->timeIntervalSinceReferenceDate();
        double seconds = std::floor(since);
        return plist_new_date(static_cast<int32_t>(seconds), static_cast<int32_t>((since - seconds) * 1e6));
    }
    if (auto array = as<NSArray>(object)) {
        plist_t node = plist_new_array();
        for (const Id& element : *array) {
            plist_t child = toNode(element, depth + 1);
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
            plist_t child = keyText ? toNode(value, depth + 1) : nullptr;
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

Ref<NSError> corruptError(const char* detail) {
    auto info = NSMutableDictionary::dictionary();
    info->setObjectForKey(ns("The data couldn’t be read because it isn’t in the correct format."),
                          NSLocalizedDescriptionKey);
    info->setObjectForKey(ns(detail), NSDebugDescriptionErrorKey);
    return NSError::errorWithDomain(NSCocoaErrorDomain, NSPropertyListReadCorruptError, info);
}

}  // namespace

Id NSPropertyListSerialization::propertyListWithData(const Ref<NSData>& data, NSPropertyListMutabilityOptions options,
                                                     NSPropertyListFormat* format, Ref<NSError>* error) {
    if (!data || data->length() == 0 || data->length() > UINT32_MAX) {
        if (error) *error = corruptError("No property list in the data");
        return nullptr;
    }
    plist_t root = nullptr;
    plist_from_memory(reinterpret_cast<const char*>(data->bytes()), static_cast<uint32_t>(data->length()), &root);
    PlistHandle handle(root);
    if (!root) {
        if (error) *error = corruptError("The data is neither an XML nor a binary property list");
        return nullptr;
    }
    Id object = toObject(root, options, 0);
    if (!object) {
        if (error) *error = corruptError("The property list holds a value that cannot be read");
        return nullptr;
    }
    if (format) {
        *format = plist_is_binary(reinterpret_cast<const char*>(data->bytes()), static_cast<uint32_t>(data->length()))
                      ? NSPropertyListBinaryFormat_v1_0
                      : NSPropertyListXMLFormat_v1_0;
    }
    return object;
}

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
    PlistHandle root(toNode(plist, 0));
    if (!root) return fail("The object is not a valid property list");
    char* bytes = nullptr;
    uint32_t length = 0;
    if (format == NSPropertyListXMLFormat_v1_0) {
        plist_to_xml(root.get(), &bytes, &length);
    } else {
        plist_to_bin(root.get(), &bytes, &length);
    }
    if (!bytes) return fail("The property list could not be written");
    Ref<NSData> data = NSData::dataWithBytes(bytes, length);
    std::free(bytes);
    return data;
}

bool NSPropertyListSerialization::propertyListIsValidForFormat(const Id& plist, NSPropertyListFormat format) {
    if (format != NSPropertyListXMLFormat_v1_0 && format != NSPropertyListBinaryFormat_v1_0) return false;
    PlistHandle root(toNode(plist, 0));
    return root != nullptr;
}

Id NSPropertyListSerialization::propertyListWithContentsOfFile(const Ref<NSString>& path,
                                                               NSPropertyListMutabilityOptions options) {
    Ref<NSData> data = NSData::dataWithContentsOfFile(path);
    if (!data) return nullptr;
    return propertyListWithData(data, options, nullptr, nullptr);
}

bool NSPropertyListSerialization::writePropertyListToFile(const Id& plist, const Ref<NSString>& path,
                                                          NSPropertyListFormat format, bool atomically) {
    Ref<NSData> data = dataWithPropertyList(plist, format, nullptr);
    return data && data->writeToFile(path, atomically);
}
