// Reading property lists: XML straight into objects where the direct reader takes it, everything else
// through libplist once its limits have been checked on the bytes. Writing is in
// NSPropertyListSerializationWriting.cpp.
#include "Platform/Foundation/NSPropertyListSerialization.h"

#include <plist/plist.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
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

// nullptr when libplist can read the list within bounds; otherwise why not. libplist 2.2 recurses once
// per level, expands an object that several containers share once per reference (so a few hundred
// bytes can ask for billions of nodes), aborts the process on a string or key holding U+0000, and
// reads an integer of 16 bytes as its low 8.
const char* binaryListProblem(const uint8_t* bytes, size_t length) {
    BinaryPropertyList list;
    if (!list.open(bytes, length)) return nullptr;  // libplist refuses it as it stands
    const uint64_t maximumNodes = std::max<uint64_t>(uint64_t{1} << 16, uint64_t{4} * length);
    enum : uint8_t { kUnseen, kOpen, kDone };
    std::vector<uint8_t> state(list.count(), kUnseen);
    std::vector<uint64_t> nodes(list.count(), 0);  // the object expanded into a tree
    struct Frame {
        uint64_t object;
        size_t content;
        uint64_t references, next;
    };
    std::vector<Frame> stack;
    auto enter = [&](uint64_t object) -> const char* {
        if (stack.size() >= static_cast<size_t>(kMaximumDepth)) return "The property list nests too deeply";
        size_t at = list.offset(object);
        if (at == 0) return "The property list is damaged";
        uint8_t type = list.marker(at) >> 4;
        uint64_t count = 0;
        size_t content = 0;
        state[object] = kOpen;
        Frame frame{object, 0, 0, 0};
        if (list.marker(at) == kSixteenByteIntegerMarker) {
            // libplist keeps the low 8 bytes alone: a value beyond 64 bits would read as another one.
            if (!list.fits(at + 1, 16, 1)) return "The property list is damaged";
            if (bigEndian(list.bytes() + at + 1, 8) != 0) return "The property list holds an integer beyond 64 bits";
        } else if (type == 0x5 || type == 0x6) {  // ASCII or UTF-16 text
            if (!list.elements(at, count, content)) return "The property list is damaged";
            size_t unit = type == 0x5 ? 1 : 2;
            if (!list.fits(content, count, unit)) return "The property list is damaged";
            for (uint64_t i = 0; i < count; ++i) {
                const uint8_t* character = list.bytes() + content + i * unit;
                if (character[0] == 0 && (unit == 1 || character[1] == 0)) {
                    return "The property list holds a text with a NUL character";
                }
            }
        } else if (type == 0xA || type == 0xC || type == 0xD) {  // array, set, dictionary
            if (!list.elements(at, count, content)) return "The property list is damaged";
            if (type == 0xD && count > UINT64_MAX / 2) return "The property list is damaged";
            uint64_t references = type == 0xD ? 2 * count : count;
            if (!list.fits(content, references, list.referenceSize())) return "The property list is damaged";
            frame.content = content;
            frame.references = references;
        }
        stack.push_back(frame);
        return nullptr;
    };
    if (const char* problem = enter(list.top())) return problem;
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next < frame.references) {
            uint64_t child = list.reference(frame.content, frame.next++);
            if (child >= list.count()) return "The property list is damaged";
            if (state[child] == kOpen) return "The property list contains itself";
            if (state[child] == kUnseen) {
                if (const char* problem = enter(child)) return problem;
            }
            continue;
        }
        uint64_t total = 1;
        for (uint64_t i = 0; i < frame.references; ++i) {
            total += nodes[list.reference(frame.content, i)];
            if (total > maximumNodes) return "The property list expands to too many values";
        }
        nodes[frame.object] = total;
        state[frame.object] = kDone;
        stack.pop_back();
    }
    return nullptr;
}

// The same for XML: libplist keeps a raw NUL inside a string (whose getter then aborts) and frees the
// tree it read by recursion, once per level.
const char* xmlListProblem(const char* text, size_t length) {
    if (std::memchr(text, 0, length)) return "The property list holds a NUL character";
    std::string_view rest(text, length);
    auto skipPast = [&](std::string_view end) {
        size_t at = rest.find(end);
        rest = at == std::string_view::npos ? std::string_view() : rest.substr(at + end.size());
    };
    int depth = 0;
    for (size_t at; (at = rest.find('<')) != std::string_view::npos;) {
        rest.remove_prefix(at);
        if (rest.starts_with("<!--")) {
            skipPast("-->");
        } else if (rest.starts_with("<![CDATA[")) {
            skipPast("]]>");
        } else if (rest.starts_with("</array") || rest.starts_with("</dict")) {
            --depth;
            rest.remove_prefix(1);
        } else if (rest.starts_with("<array") || rest.starts_with("<dict")) {
            size_t close = rest.find('>');
            if (close == std::string_view::npos) break;
            if (rest[close - 1] != '/' && ++depth > kMaximumDepth) return "The property list nests too deeply";
            rest.remove_prefix(close + 1);
        } else {
            rest.remove_prefix(1);
        }
    }
    return nullptr;
}

// The node's object as libplist writes the node alone in binary form: its marker and up to 8 bytes after
// it (none when it cannot be written). That form shows what libplist's getters lose: a date's exact
// seconds, and whether an integer is unsigned.
std::vector<uint8_t> binaryObject(plist_t node) {
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(node, &bytes, &length);
    std::unique_ptr<char, decltype(&std::free)> owner(bytes, &std::free);
    BinaryPropertyList list;
    if (!bytes || !list.open(reinterpret_cast<const uint8_t*>(bytes), length)) return {};
    size_t at = list.offset(list.top());
    if (at == 0) return {};
    const uint8_t* object = list.bytes() + at;
    return std::vector<uint8_t>(object, object + (list.fits(at, 9, 1) ? 9 : 1));
}

// A date's exact seconds since 2001: libplist keeps them as a double but its getter truncates them to
// whole microseconds (and loses the sign of a fraction before 2001).
std::optional<double> exactDate(plist_t node) {
    std::vector<uint8_t> object = binaryObject(node);
    if (object.size() < 9 || object[0] != kDateMarker) return std::nullopt;
    return doubleAt(object.data() + 1);
}

// An integer: libplist gives its 64 bits and keeps apart, without a getter, a value read as unsigned
// (written in 16 bytes in binary, or as digits above the signed range in XML) from a negative one.
Ref<NSNumber> integer(plist_t node) {
    uint64_t value = 0;
    plist_get_uint_val(node, &value);
    if (value > static_cast<uint64_t>(INT64_MAX)) {
        std::vector<uint8_t> object = binaryObject(node);
        if (!object.empty() && object[0] == kSixteenByteIntegerMarker) {
            return NSNumber::numberWithUnsignedLongLong(value);
        }
    }
    return NSNumber::numberWithLongLong(static_cast<long long>(value));
}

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
        case PLIST_UINT: return integer(node);
        case PLIST_REAL: {
            double value = 0;
            plist_get_real_val(node, &value);
            return NSNumber::numberWithDouble(value);
        }
        case PLIST_STRING: {
            // Read with its length: the getter that copies the text aborts on an embedded NUL.
            uint64_t length = 0;
            const char* text = plist_get_string_ptr(node, &length);
            std::string_view value = text ? std::string_view(text, length) : std::string_view();
            if (value.find('\0') != std::string_view::npos) return nullptr;
            // Both check the text is UTF-8 and copy it once.
            if (mutableLeaves) return NSMutableString::stringWithUTF8String(value);
            return NSString::stringWithUTF8String(value);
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
            std::optional<double> seconds = exactDate(node);
            if (!seconds) return nullptr;
            return NSDate::dateWithTimeIntervalSinceReferenceDate(*seconds);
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
    // XML is read straight into objects when the direct reader takes it; everything else (binary lists,
    // and XML that reader leaves alone) goes through libplist.
    if (data && data->length() <= UINT32_MAX && !plist_is_binary(reinterpret_cast<const char*>(data->bytes()),
                                                                   static_cast<uint32_t>(data->length()))) {
        if (Id object = readXMLPropertyListDirectly(data->view(), options)) {
            if (format) *format = NSPropertyListXMLFormat_v1_0;
            return object;
        }
    }
    return readPropertyListThroughLibplist(data, options, format, error);
}

Id readPropertyListThroughLibplist(const Ref<NSData>& data, NSPropertyListMutabilityOptions options,
                                   NSPropertyListFormat* format, Ref<NSError>* error) {
    if (!data || data->length() == 0 || data->length() > UINT32_MAX) {
        if (error) *error = corruptError("No property list in the data");
        return nullptr;
    }
    const char* bytes = reinterpret_cast<const char*>(data->bytes());
    const auto length = static_cast<uint32_t>(data->length());
    bool binary = plist_is_binary(bytes, length);
    if (const char* problem = binary ? binaryListProblem(data->bytes(), length) : xmlListProblem(bytes, length)) {
        if (error) *error = corruptError(problem);
        return nullptr;
    }
    plist_t root = nullptr;
    plist_from_memory(bytes, length, &root);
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
    if (format) *format = binary ? NSPropertyListBinaryFormat_v1_0 : NSPropertyListXMLFormat_v1_0;
    return object;
}

Id NSPropertyListSerialization::propertyListWithContentsOfFile(const Ref<NSString>& path,
                                                               NSPropertyListMutabilityOptions options) {
    Ref<NSData> data = NSData::dataWithContentsOfFile(path);
    if (!data) return nullptr;
    return propertyListWithData(data, options, nullptr, nullptr);
}
