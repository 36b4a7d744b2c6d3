// Reading JSON: the encoding of the bytes, a strict parser, and the objects built from its events.
#include "Platform/Foundation/NSJSONSerialization.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSJSONSerializationPrivate.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"

namespace {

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

// What the objects take, by one count for the reader as it builds and for a tree already built.
namespace cost {

// An allocation of n bytes as the C library's allocator takes it: with its header of 8 bytes, in whole
// 16 bytes, at least 32. The sanitizers count only the bytes asked for.
constexpr size_t allocation(size_t n) { return std::max<size_t>(32, (n + 8 + 15) / 16 * 16); }
// An object made by make<T>: one allocation of the object beside its shared count.
template <class T>
constexpr size_t object() {
    return allocation(sizeof(T) + 2 * sizeof(void*));
}
// A container's storage beyond its slots: the allocations of its slots and its index.
constexpr size_t kContainerStorage = 2 * allocation(0);
// What a dictionary's index takes as soon as it holds an entry: its smallest table of buckets, which the
// first entry makes whole (the standard library's policy, the same for every unordered map, tells its size).
size_t smallestIndex() {
    static const size_t bytes = [] {
        std::unordered_map<size_t, size_t> probe;
        probe.emplace(0, 0);
        return allocation(probe.bucket_count() * sizeof(void*));
    }();
    return bytes;
}
constexpr size_t kArray = object<NSMutableArray>() + kContainerStorage;
constexpr size_t kDictionary = object<NSMutableDictionary>() + kContainerStorage;
// A slot of an array, and an entry of a dictionary with its node and buckets in the index, at twice their
// number as the storage grows.
constexpr size_t kArraySlot = 2 * sizeof(Id);
constexpr size_t kDictionaryEntry = 2 * sizeof(NSDictionary::Entry) +
                                    allocation(sizeof(NSHashing::Index::value_type) + 2 * sizeof(void*)) +
                                    2 * sizeof(void*);
constexpr size_t kNumber = object<NSNumber>();

// A text's object and its bytes where they do not fit in the object itself.
size_t text(const std::string& bytes) {
    static const size_t inPlace = std::string().capacity();
    return object<NSMutableString>() + (bytes.capacity() > inPlace ? allocation(bytes.capacity() + 1) : 0);
}

// Any other value of a tree: numbers, null, dates and data.
size_t leaf(const NSObject& value) {
    if (auto* string = value.stringStorage()) return text(*string);
    if (auto* data = dynamic_cast<const NSData*>(&value)) return object<NSMutableData>() + allocation(data->length());
    if (value.isKindOf<NSDate>()) return object<NSDate>();
    return std::max(kNumber, object<NSNull>());
}

}  // namespace cost

// Builds objects straight from the parser's events, and counts what they take.
class Builder {
public:
    Builder(NSJSONReadingOptions options, size_t memoryLimit, ResourceBudget* budget)
        : mutableContainers_(options & NSJSONReadingMutableContainers),
          mutableLeaves_(options & NSJSONReadingMutableLeaves),
          memoryLimit_(memoryLimit),
          budget_(budget) {}

    Id result;
    std::string error;
    size_t bytes() const { return bytes_; }
    bool refused() const { return refused_; }
    // What the objects built hold of the budget.
    ResourceBudget::Charge& charge() { return charge_; }

    // Booleans and null are shared objects, but counted as numbers: the count stays one for every tree.
    bool null() { return add(NSNull::null(), cost::kNumber); }
    bool boolean(bool value) { return add(NSNumber::numberWithBool(value), cost::kNumber); }
    bool integer(long long value) { return add(NSNumber::numberWithLongLong(value), cost::kNumber); }
    bool unsignedInteger(unsigned long long value) {
        return add(NSNumber::numberWithUnsignedLongLong(value), cost::kNumber);
    }
    bool real(double value) { return add(NSNumber::numberWithDouble(value), cost::kNumber); }
    bool string(std::string& value) {
        size_t bytes = cost::text(value);
        if (mutableLeaves_) return add(NSMutableString::stringWithUTF8String(value), bytes);
        return add(NSString::fromUTF8(std::move(value)), bytes);
    }
    bool startObject() { return open(NSMutableDictionary::dictionary(), cost::kDictionary); }
    bool key(std::string& value) {
        if (!take(cost::text(value))) return false;
        keys_.back() = NSString::fromUTF8(std::move(value));
        return true;
    }
    bool startArray() { return open(NSMutableArray::array(), cost::kArray); }
    bool end() { return close(); }
    bool fail(const std::string& text) {
        if (error.empty()) error = text;
        return false;
    }

private:
    // Counts what the next object takes, and charges it to the budget before it is built; refuses the
    // document once that passes the limit or what is left of the budget.
    bool take(size_t bytes) {
        bytes_ += bytes;
        if (bytes_ > memoryLimit_) {
            refused_ = true;
            return fail("JSON takes more than " + std::to_string(memoryLimit_) + " bytes of memory");
        }
        if (budget_ && !budget_->chargeMore(charge_, bytes)) {
            refused_ = true;
            return fail("JSON takes more than the " + std::to_string(charge_.bytes() + budget_->available()) +
                        " bytes of memory left of " + budget_->name());
        }
        return true;
    }
    bool add(const Id& value, size_t bytes) {
        if (!value) return fail("a string is not valid UTF-8");
        if (++values_ > kNSJSONMaximumValues) return fail("JSON holds more than 1048576 values");
        if (stack_.empty()) {
            result = value;
            return take(bytes);
        }
        if (auto* array = dynamic_cast<NSMutableArray*>(stack_.back().get())) {
            if (!take(bytes + cost::kArraySlot)) return false;
            array->addObject(value);
        } else {
            auto* dictionary = static_cast<NSMutableDictionary*>(stack_.back().get());
            if (!take(bytes + cost::kDictionaryEntry + (dictionary->count() ? 0 : cost::smallestIndex()))) return false;
            dictionary->setObjectForKey(value, keys_.back());
        }
        return true;
    }
    bool open(const Id& container, size_t bytes) {
        if (stack_.size() >= kNSJSONMaximumDepth) return fail("JSON nests deeper than 512 levels");
        if (!take(bytes)) return false;
        stack_.push_back(container);
        keys_.emplace_back();
        return true;
    }
    bool close() {
        Id container = stack_.back();
        stack_.pop_back();
        keys_.pop_back();
        // The container itself was counted when it opened.
        return add(mutableContainers_ ? container : container->copy(), 0);
    }

    bool mutableContainers_;
    bool mutableLeaves_;
    size_t memoryLimit_;
    std::vector<Id> stack_;
    std::vector<Ref<NSString>> keys_;
    size_t values_ = 0;
    size_t bytes_ = 0;
    bool refused_ = false;
    ResourceBudget* budget_;
    ResourceBudget::Charge charge_;
};

// A strict reader of RFC 8259 text (already valid UTF-8) that hands each value to the builder: no
// comments, no trailing commas, nothing but white space after the value. Non-negative integers are
// read as unsigned and negative ones as signed 64-bit numbers; integers beyond those ranges and numbers
// with a fraction or an exponent as doubles; a number beyond a double's range is an error.
class Parser {
public:
    Parser(std::string_view text, Builder& builder) : text_(text), builder_(builder) {}

    bool parse() {
        if (!value()) return false;
        skipSpace();
        return at_ == text_.size() || fail("unexpected text after the value");
    }

private:
    bool fail(const char* what) {
        return builder_.fail("syntax error at byte " + std::to_string(at_) + ": " + what);
    }
    void skipSpace() {
        while (at_ < text_.size()) {
            char c = text_[at_];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
            ++at_;
        }
    }
    bool literal(std::string_view word) {
        if (text_.substr(at_, word.size()) != word) return fail("invalid literal");
        at_ += word.size();
        return true;
    }
    // Depth is bounded by the builder, which refuses to open more than kNSJSONMaximumDepth containers.
    bool value() {
        skipSpace();
        if (at_ == text_.size()) return fail("unexpected end of input");
        switch (text_[at_]) {
            case '{': return object();
            case '[': return array();
            case '"': {
                std::string text;
                return readString(text) && builder_.string(text);
            }
            case 't': return literal("true") && builder_.boolean(true);
            case 'f': return literal("false") && builder_.boolean(false);
            case 'n': return literal("null") && builder_.null();
            default: return number();
        }
    }
    bool object() {
        ++at_;
        if (!builder_.startObject()) return false;
        skipSpace();
        if (at_ < text_.size() && text_[at_] == '}') {
            ++at_;
            return builder_.end();
        }
        while (true) {
            skipSpace();
            if (at_ == text_.size() || text_[at_] != '"') return fail("expected a string as key");
            std::string key;
            if (!readString(key)) return false;
            if (!builder_.key(key)) return false;
            skipSpace();
            if (at_ == text_.size() || text_[at_] != ':') return fail("expected ':' after a key");
            ++at_;
            if (!value()) return false;
            skipSpace();
            if (at_ < text_.size() && text_[at_] == ',') {
                ++at_;
                continue;
            }
            if (at_ < text_.size() && text_[at_] == '}') {
                ++at_;
                return builder_.end();
            }
            return fail("expected ',' or '}'");
        }
    }
    bool array() {
        ++at_;
        if (!builder_.startArray()) return false;
        skipSpace();
        if (at_ < text_.size() && text_[at_] == ']') {
            ++at_;
            return builder_.end();
        }
        while (true) {
            if (!value()) return false;
            skipSpace();
            if (at_ < text_.size() && text_[at_] == ',') {
                ++at_;
                continue;
            }
            if (at_ < text_.size() && text_[at_] == ']') {
                ++at_;
                return builder_.end();
            }
            return fail("expected ',' or ']'");
        }
    }
    bool hexQuad(unsigned& unit) {
        if (text_.size() - at_ < 4) return fail("incomplete \\u escape");
        unit = 0;
        for (int i = 0; i < 4; ++i) {
            char c = text_[at_++];
            unit <<= 4;
            if (c >= '0' && c <= '9') unit |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f') unit |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') unit |= static_cast<unsigned>(c - 'A' + 10);
            else return fail("invalid \\u escape");
        }
        return true;
    }
    static void appendUTF8(std::string& out, unsigned code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | code >> 6);
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | code >> 12);
            out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | code >> 18);
            out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    bool readString(std::string& out) {
        ++at_;  // the opening quote
        while (true) {
            size_t run = at_;
            while (run < text_.size() && text_[run] != '"' && text_[run] != '\\' &&
                   static_cast<unsigned char>(text_[run]) >= 0x20) {
                ++run;
            }
            out.append(text_.data() + at_, run - at_);
            at_ = run;
            if (at_ == text_.size()) return fail("unterminated string");
            char c = text_[at_++];
            if (c == '"') return true;
            if (c != '\\') return fail("control character in a string");
            if (at_ == text_.size()) return fail("unterminated string");
            switch (text_[at_++]) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    unsigned code = 0;
                    if (!hexQuad(code)) return false;
                    if (code >= 0xDC00 && code <= 0xDFFF) return fail("a low surrogate without a high one");
                    if (code >= 0xD800 && code <= 0xDBFF) {
                        unsigned low = 0;
                        if (text_.substr(at_, 2) != "\\u") return fail("a high surrogate without a low one");
                        at_ += 2;
                        if (!hexQuad(low)) return false;
                        if (low < 0xDC00 || low > 0xDFFF) return fail("a high surrogate without a low one");
                        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    }
                    appendUTF8(out, code);
                    break;
                }
                default: return fail("invalid escape");
            }
        }
    }
    bool digits() {
        size_t start = at_;
        while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
        return at_ > start;
    }
    bool number() {
        size_t start = at_;
        bool negative = text_[at_] == '-';
        if (negative) ++at_;
        if (at_ == text_.size() || text_[at_] < '0' || text_[at_] > '9') return fail("invalid value");
        if (text_[at_] == '0') ++at_;
        else digits();
        bool integral = true;
        if (at_ < text_.size() && text_[at_] == '.') {
            ++at_;
            integral = false;
            if (!digits()) return fail("expected digits after '.'");
        }
        if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
            ++at_;
            integral = false;
            if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
            if (!digits()) return fail("expected digits in the exponent");
        }
        const char* first = text_.data() + start;
        const char* last = text_.data() + at_;
        if (integral) {
            if (negative) {
                long long value = 0;
                if (std::from_chars(first, last, value).ec == std::errc()) return builder_.integer(value);
            } else {
                unsigned long long value = 0;
                if (std::from_chars(first, last, value).ec == std::errc()) return builder_.unsignedInteger(value);
            }
        }
        double value = 0;
        auto [end, ec] = std::from_chars(first, last, value);
        // A number too small for a double reads as zero; one too large is refused.
        if (ec == std::errc::result_out_of_range) value = std::strtod(std::string(first, last).c_str(), nullptr);
        else if (ec != std::errc() || end != last) return fail("invalid number");
        if (!std::isfinite(value)) return fail("number out of range");
        return builder_.real(value);
    }

    std::string_view text_;
    size_t at_ = 0;
    Builder& builder_;
};

}  // namespace

Id NSJSONSerialization::JSONObjectWithData(const Ref<NSData>& data, NSJSONReadingOptions options, Ref<NSError>* error,
                                            NSJSONReadingMemory* memory) {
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
    Builder builder(options, memory ? memory->limit : SIZE_MAX, memory ? memory->budget : nullptr);
    bool ok = Parser(text->utf8(), builder).parse();
    if (memory) {
        memory->bytes = builder.bytes();
        memory->refused = builder.refused();
    }
    if (!ok || !builder.result) return fail(builder.error.empty() ? "Invalid JSON." : builder.error);
    if (!(options & NSJSONReadingAllowFragments) && !builder.result->isKindOf<NSArray>() &&
        !builder.result->isKindOf<NSDictionary>()) {
        return fail("JSON text did not start with array or object and option to allow fragments not set.");
    }
    if (memory) memory->charge = std::move(builder.charge());
    return builder.result;
}

ResourceBudget& NSJSONSerialization::serverAnswersMemoryBudget() {
    // Never destroyed: an answer kept by an object that outlives the program's static objects still gives its
    // charge back.
    static auto* budget = new ResourceBudget("the server's answers' memory", kNSJSONServerAnswersMemoryBudget);
    return *budget;
}

size_t NSJSONSerialization::memoryCostOfObject(const Id& object) {
    // Walked with a list of its own rather than by recursion: a tree may nest as deep as it was made.
    size_t bytes = 0;
    std::vector<const NSObject*> pending;
    if (object) pending.push_back(object.get());
    while (!pending.empty()) {
        const NSObject* value = pending.back();
        pending.pop_back();
        if (auto* array = dynamic_cast<const NSArray*>(value)) {
            bytes += cost::kArray + array->count() * cost::kArraySlot;
            for (const Id& element : *array) pending.push_back(element.get());
        } else if (auto* dictionary = dynamic_cast<const NSDictionary*>(value)) {
            bytes += cost::kDictionary + dictionary->count() * cost::kDictionaryEntry +
                     (dictionary->count() ? cost::smallestIndex() : 0);
            for (const auto& [key, element] : *dictionary) {
                pending.push_back(key.get());
                pending.push_back(element.get());
            }
        } else {
            bytes += cost::leaf(*value);
        }
    }
    return bytes;
}
