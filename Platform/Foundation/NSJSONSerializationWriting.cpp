// Writing JSON: the text of arrays, dictionaries, strings, numbers and NSNull, compact or pretty-printed.
#include "Platform/Foundation/NSJSONSerialization.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSJSONSerializationPrivate.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"

namespace {

void appendEscaped(std::string& out, const std::string& text) {
    out += '"';
    for (char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '/': out += "\\/"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char buffer[8];
                    std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                    out += buffer;
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

// Appends the text of a tree to out by recursion. The first failure sets error and makes every
// enclosing write return false; out then holds partial text, which dataWithJSONObject does not
// use.
class Writer {
public:
    explicit Writer(NSJSONWritingOptions options)
        : pretty_(options & NSJSONWritingPrettyPrinted), sorted_(options & NSJSONWritingSortedKeys) {}
    std::string out;
    std::string error;

    bool write(const Id& object, size_t depth) {
        // depth counts the containers above the object, with the root at 0; a value at depth 512
        // is still written, one at 513 fails.
        if (depth > kNSJSONMaximumDepth) return fail("The object nests deeper than 512 levels");
        if (!object) return fail("nil cannot be written as JSON");
        // NSNull is tested before the other kinds, so it always writes as null.
        if (dynamic_cast<const NSNull*>(object.get())) {
            out += "null";
        } else if (auto number = as<NSNumber>(object)) {
            writeNumber(*number);
            // writeNumber reports a failure only through error.
            if (!error.empty()) return false;
        } else if (auto text = as<NSString>(object)) {
            appendEscaped(out, text->utf8());
        } else if (auto array = as<NSArray>(object)) {
            out += '[';
            bool first = true;
            for (const Id& element : *array) {
                if (!first) out += ',';
                first = false;
                // Pretty output starts each element on its own line, one level deeper; compact
                // output adds nothing.
                newline(depth + 1);
                if (!write(element, depth + 1)) return false;
            }
            // An empty container stays "[]" on one line, even when pretty-printed.
            if (!first) newline(depth);
            out += ']';
        } else if (auto dictionary = as<NSDictionary>(object)) {
            std::vector<const NSDictionary::Entry*> entries;
            for (const auto& entry : *dictionary) {
                // All keys are checked before any entry of this dictionary is written.
                if (!entry.first->stringStorage()) return fail("JSON keys must be strings");
                entries.push_back(&entry);
            }
            if (sorted_) {
                // Keys compare as std::string, by their UTF-8 bytes, so "B" comes before "a";
                // without sorting, entries keep the dictionary's order of iteration.
                std::stable_sort(entries.begin(), entries.end(), [](auto* a, auto* b) {
                    return *a->first->stringStorage() < *b->first->stringStorage();
                });
            }
            out += '{';
            bool first = true;
            for (const auto* entry : entries) {
                if (!first) out += ',';
                first = false;
                newline(depth + 1);
                appendEscaped(out, *entry->first->stringStorage());
                out += pretty_ ? " : " : ":";
                if (!write(entry->second, depth + 1)) return false;
            }
            if (!first) newline(depth);
            out += '}';
        } else {
            // Any other class, such as NSDate or NSData, fails with its class name in the message.
            return fail("Invalid type in JSON write (" + object->getClass()->name() + ")");
        }
        return true;
    }

private:
    bool fail(std::string text) {
        error = std::move(text);
        return false;
    }
    void newline(size_t depth) {
        if (!pretty_) return;
        out += '\n';
        // Two spaces of indentation per level.
        out.append(depth * 2, ' ');
    }
    void writeNumber(const NSNumber& number) {
        char buffer[64];
        // Booleans are tested first so they write as true and false rather than 1 and 0.
        if (number.isBoolean()) {
            out += number.boolValue() ? "true" : "false";
        } else if (number.kind() == NSNumber::Kind::UInt) {
            out += std::to_string(number.unsignedLongLongValue());
        } else if (!number.isFloatingPoint()) {
            out += std::to_string(number.longLongValue());
        } else if (!std::isfinite(number.doubleValue())) {
            fail("Invalid number value (NaN or infinity) in JSON write");
        } else if (number.kind() == NSNumber::Kind::Float) {
            // A float is written by its own shortest form, so 0.1f writes "0.1" rather than the
            // digits of its double value.
            auto r = std::to_chars(buffer, buffer + sizeof buffer, number.floatValue());
            out.append(buffer, r.ptr);
        } else if (number.doubleValue() == 0 && std::signbit(number.doubleValue())) {
            out += "-0.0";  // "-0" would read back as the integer 0
        } else {
            // The shortest form that reads back to the same double; a whole value such as 2.0
            // writes as "2".
            auto r = std::to_chars(buffer, buffer + sizeof buffer, number.doubleValue());
            out.append(buffer, r.ptr);
        }
    }
    bool pretty_;
    bool sorted_;
};

}  // namespace

Ref<NSData> NSJSONSerialization::dataWithJSONObject(const Id& object, NSJSONWritingOptions options, Ref<NSError>* error) {
    auto fail = [&](const std::string& text) -> Ref<NSData> {
        if (error) {
            *error = NSError::errorWithDomain(NSCocoaErrorDomain, NSPropertyListWriteInvalidError,
                                              NSError::userInfoWithDescription(NSString::fromUTF8(text)));
        }
        return nullptr;
    };
    // Without FragmentsAllowed the root must be an array or a dictionary, and a nil root fails
    // here; with the option, a nil root fails in write instead.
    if (!(options & NSJSONWritingFragmentsAllowed) && !(object && (object->isKindOf<NSArray>() ||
                                                                   object->isKindOf<NSDictionary>()))) {
        return fail("Invalid top-level type in JSON write");
    }
    Writer writer(options);
    if (!writer.write(object, 0)) return fail(writer.error);
    // The bytes are UTF-8 with no trailing newline.
    return NSData::dataWithBytes(writer.out.data(), writer.out.size());
}

bool NSJSONSerialization::isValidJSONObject(const Id& object) {
    // Validity is decided by a full write with no options, so fragments are invalid; the text is
    // built and thrown away.
    return dataWithJSONObject(object, NSJSONWritingOptions(0), nullptr) != nullptr;
}
