#include "Platform/Foundation/NSJSONSerialization.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <vector>

#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"

namespace {

constexpr size_t kMaximumDepth = 512;

Ref<NSError> jsonError(const std::string& detail) {
    auto info = NSMutableDictionary::dictionary();
    info->setObjectForKey(ns("The data couldn’t be read because it isn’t in the correct format."),
                          NSLocalizedDescriptionKey);
    info->setObjectForKey(NSString::fromUTF8(detail), NSDebugDescriptionErrorKey);
    return NSError::errorWithDomain(NSCocoaErrorDomain, NSPropertyListReadCorruptError, info);
}

// RFC 4627 section 3: the pattern of zero bytes among the first four tells the encoding.
NSStringEncoding detectEncoding(const uint8_t* p, size_t n, size_t& bomLength) {
    bomLength = 0;
    if (n >= 4 && p[0] == 0 && p[1] == 0 && p[2] == 0xFE && p[3] == 0xFF) return bomLength = 4, NSUTF32BigEndianStringEncoding;
    if (n >= 4 && p[0] == 0xFF && p[1] == 0xFE && p[2] == 0 && p[3] == 0) return bomLength = 4, NSUTF32LittleEndianStringEncoding;
    if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) return bomLength = 3, NSUTF8StringEncoding;
    if (n >= 2 && p[0] == 0xFE && p[1] == 0xFF) return bomLength = 2, NSUTF16BigEndianStringEncoding;
    if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE) return bomLength = 2, NSUTF16LittleEndianStringEncoding;
    if (n >= 4) {
        if (p[0] == 0 && p[1] == 0 && p[2] == 0) return NSUTF32BigEndianStringEncoding;
        if (p[1] == 0 && p[2] == 0 && p[3] == 0) return NSUTF32LittleEndianStringEncoding;
        if (p[0] == 0 && p[2] == 0) return NSUTF16BigEndianStringEncoding;
        if (p[1] == 0 && p[3] == 0) return NSUTF16LittleEndianStringEncoding;
    } else if (n >= 2) {
        if (p[0] == 0) return NSUTF16BigEndianStringEncoding;
        if (p[1] == 0) return NSUTF16LittleEndianStringEncoding;
    }
    return NSUTF8StringEncoding;
}

// Builds objects straight from the parser's events.
class Builder : public nlohmann::json_sax<nlohmann::json> {
public:
    explicit Builder(NSJSONReadingOptions options)
        : mutableContainers_(options & NSJSONReadingMutableContainers), mutableLeaves_(options & NSJSONReadingMutableLeaves) {}

    Id result;
    std::string error;

    bool null() override { return add(NSNull::null()); }
    bool boolean(bool value) override { return add(NSNumber::numberWithBool(value)); }
    bool number_integer(number_integer_t value) override { return add(NSNumber::numberWithLongLong(value)); }
    bool number_unsigned(number_unsigned_t value) override {
        return add(NSNumber::numberWithUnsignedLongLong(value));
    }
    bool number_float(number_float_t value, const string_t&) override { return add(NSNumber::numberWithDouble(value)); }
    bool string(string_t& value) override {
        if (mutableLeaves_) return add(NSMutableString::stringWithUTF8String(value));
        return add(NSString::fromUTF8(std::move(value)));
    }
    bool binary(binary_t&) override { return fail("binary values are not JSON"); }
    bool start_object(std::size_t) override { return open(NSMutableDictionary::dictionary()); }
    bool key(string_t& value) override {
        keys_.back() = NSString::fromUTF8(std::move(value));
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(NSMutableArray::array()); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
        return fail(e.what());
    }

private:
    bool fail(const std::string& text) {
        error = text;
        return false;
    }
    bool add(const Id& value) {
        if (!value) return fail("a string is not valid UTF-8");
        if (stack_.empty()) {
            result = value;
            return true;
        }
        if (auto* array = dynamic_cast<NSMutableArray*>(stack_.back().get())) {
            array->addObject(value);
        } else {
            static_cast<NSMutableDictionary*>(stack_.back().get())->setObjectForKey(value, keys_.back());
        }
        return true;
    }
    bool open(const Id& container) {
        if (stack_.size() >= kMaximumDepth) return fail("JSON nests deeper than 512 levels");
        stack_.push_back(container);
        keys_.emplace_back();
        return true;
    }
    bool close() {
        Id container = stack_.back();
        stack_.pop_back();
        keys_.pop_back();
        return add(mutableContainers_ ? container : container->copy());
    }

    bool mutableContainers_;
    bool mutableLeaves_;
    std::vector<Id> stack_;
    std::vector<Ref<NSString>> keys_;
};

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

class Writer {
public:
    explicit Writer(NSJSONWritingOptions options)
        : pretty_(options & NSJSONWritingPrettyPrinted), sorted_(options & NSJSONWritingSortedKeys) {}
    std::string out;
    std::string error;

    bool write(const Id& object, size_t depth) {
        if (depth > kMaximumDepth) return fail("The object nests deeper than 512 levels");
        if (!object) return fail("nil cannot be written as JSON");
        if (dynamic_cast<const NSNull*>(object.get())) {
            out += "null";
        } else if (auto number = as<NSNumber>(object)) {
            writeNumber(*number);
            if (!error.empty()) return false;
        } else if (auto text = as<NSString>(object)) {
            appendEscaped(out, text->utf8());
        } else if (auto array = as<NSArray>(object)) {
            out += '[';
            bool first = true;
            for (const Id& element : *array) {
                if (!first) out += ',';
                first = false;
                newline(depth + 1);
                if (!write(element, depth + 1)) return false;
            }
            if (!first) newline(depth);
            out += ']';
        } else if (auto dictionary = as<NSDictionary>(object)) {
            std::vector<const NSDictionary::Entry*> entries;
            for (const auto& entry : *dictionary) {
                if (!entry.first->stringStorage()) return fail("JSON keys must be strings");
                entries.push_back(&entry);
            }
            if (sorted_) {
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
        out.append(depth * 2, ' ');
    }
    void writeNumber(const NSNumber& number) {
        char buffer[64];
        if (number.isBoolean()) {
            out += number.boolValue() ? "true" : "false";
        } else if (number.kind() == NSNumber::Kind::UInt) {
            out += std::to_string(number.unsignedLongLongValue());
        } else if (!number.isFloatingPoint()) {
            out += std::to_string(number.longLongValue());
        } else if (!std::isfinite(number.doubleValue())) {
            fail("Invalid number value (NaN or infinity) in JSON write");
        } else if (number.kind() == NSNumber::Kind::Float) {
            auto r = std::to_chars(buffer, buffer + sizeof buffer, number.floatValue());
            out.append(buffer, r.ptr);
        } else if (number.doubleValue() == 0 && std::signbit(number.doubleValue())) {
            out += "-0.0";  // "-0" would read back as the integer 0
        } else {
            auto r = std::to_chars(buffer, buffer + sizeof buffer, number.doubleValue());
            out.append(buffer, r.ptr);
        }
    }
    bool pretty_;
    bool sorted_;
};

}  // namespace

Id NSJSONSerialization::JSONObjectWithData(const Ref<NSData>& data, NSJSONReadingOptions options, Ref<NSError>* error) {
    auto fail = [&](const std::string& text) -> Id {
        if (error) *error = jsonError(text);
        return nullptr;
    };
    if (!data || data->length() == 0) return fail("No value.");
    size_t bom = 0;
    NSStringEncoding encoding = detectEncoding(data->bytes(), data->length(), bom);
    Ref<NSString> text = NSString::stringWithBytes(data->bytes() + bom, data->length() - bom, encoding);
    if (!text) return fail("The bytes are not valid text in the encoding found for them.");
    // U+0000 is never part of JSON text (inside a string it is written "\u0000"); the parser would take
    // it for the end of the input and read what comes before it.
    if (text->utf8().find('\0') != std::string::npos) return fail("The JSON text holds the character U+0000.");
    Builder builder(options);
    bool ok = nlohmann::json::sax_parse(text->utf8(), &builder, nlohmann::json::input_format_t::json, true, false);
    if (!ok || !builder.result) return fail(builder.error.empty() ? "Invalid JSON." : builder.error);
    if (!(options & NSJSONReadingAllowFragments) && !builder.result->isKindOf<NSArray>() &&
        !builder.result->isKindOf<NSDictionary>()) {
        return fail("JSON text did not start with array or object and option to allow fragments not set.");
    }
    return builder.result;
}

Ref<NSData> NSJSONSerialization::dataWithJSONObject(const Id& object, NSJSONWritingOptions options, Ref<NSError>* error) {
    auto fail = [&](const std::string& text) -> Ref<NSData> {
        if (error) {
            *error = NSError::errorWithDomain(NSCocoaErrorDomain, NSPropertyListWriteInvalidError,
                                              NSError::userInfoWithDescription(NSString::fromUTF8(text)));
        }
        return nullptr;
    };
    if (!(options & NSJSONWritingFragmentsAllowed) && !(object && (object->isKindOf<NSArray>() ||
                                                                   object->isKindOf<NSDictionary>()))) {
        return fail("Invalid top-level type in JSON write");
    }
    Writer writer(options);
    if (!writer.write(object, 0)) return fail(writer.error);
    return NSData::dataWithBytes(writer.out.data(), writer.out.size());
}

bool NSJSONSerialization::isValidJSONObject(const Id& object) {
    return dataWithJSONObject(object, NSJSONWritingOptions(0), nullptr) != nullptr;
}
