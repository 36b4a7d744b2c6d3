#include "Platform/Foundation/XMLPropertyListReader.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSStringUTF.h"

// The reader takes the well-formed shapes of XML property lists: an XML declaration, a DOCTYPE without
// an internal subset, comments and processing instructions, an optional <plist> root, the elements of
// the format in their full and empty forms, and in their text the five named entities, character
// references and CDATA sections. Whatever it takes, it reads as libplist 2.2 does (the general path),
// quirks included: a <date/> is the reference date, 30 February is 2 March, line ends stay as they are.
// What libplist might read differently, or refuse, and what the general path's checks ahead of libplist
// refuse (a NUL anywhere, more than 512 open containers, text that is not UTF-8), it leaves alone.

namespace {

// More open containers than this and the general path refuses the list.
constexpr size_t kMaximumDepth = 512;

bool isXMLSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string_view withoutLeadingSpace(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && isXMLSpace(text[i])) ++i;
    return text.substr(i);
}

bool allSpace(std::string_view text) {
    for (char c : text) {
        if (!isXMLSpace(c)) return false;
    }
    return true;
}

enum class Element : uint8_t { Plist, Dict, Array, Key, String, Integer, Real, True, False, Data, Date, Unknown };

// The names of the elements, in the order of Element.
constexpr std::string_view kElementNames[] = {"plist", "dict", "array", "key",  "string", "integer",
                                              "real",  "true", "false", "data", "date"};

Element elementNamed(std::string_view name) {
    for (size_t i = 0; i < std::size(kElementNames); ++i) {
        if (kElementNames[i] == name) return static_cast<Element>(i);
    }
    return Element::Unknown;
}

std::string_view nameOf(Element element) { return kElementNames[static_cast<size_t>(element)]; }

// ---------------------------------------------------------------------------------------------------
// The values of leaves, from their text.

// libplist skips white space, takes a sign, reads the rest with strtoull in base 0 and negates the
// unsigned value for '-'; a value above the signed range that is not negated is unsigned. Taken
// here: decimal digits without a leading zero (octal to strtoull) and within 64 bits (strtoull
// saturates), then white space only. No text at all is 0.
Ref<NSNumber> readInteger(std::string_view text) {
    text = withoutLeadingSpace(text);
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    size_t first = i;
    uint64_t magnitude = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        auto digit = static_cast<uint64_t>(text[i] - '0');
        if (magnitude > (UINT64_MAX - digit) / 10) return nullptr;
        magnitude = magnitude * 10 + digit;
    }
    if (i == first) return text.empty() ? NSNumber::numberWithLongLong(0) : nullptr;
    if (i - first > 1 && text[first] == '0') return nullptr;
    if (!allSpace(text.substr(i))) return nullptr;
    if (negative) return NSNumber::numberWithLongLong(static_cast<long long>(0 - magnitude));
    return NSNumber::numberWithUnsignedLongLong(magnitude);
}

// libplist reads a real with atof after white space. Taken here: a decimal number with an optional
// sign, fraction and exponent, then white space only, which from_chars rounds as strtod does; not
// taken: hexadecimal, infinities, NaN and values beyond a double's range. No text at all is 0.
bool readReal(std::string_view text, double& value) {
    text = withoutLeadingSpace(text);
    if (text.empty()) {
        value = 0;
        return true;
    }
    size_t start = text[0] == '+' ? 1 : 0;  // from_chars takes '-' only
    size_t i = start;
    if (start == 0 && text[i] == '-') ++i;
    size_t digits = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) ++digits;
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && isDigit(text[i]); ++i) ++digits;
    }
    if (digits == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
        size_t exponent = i;
        while (i < text.size() && isDigit(text[i])) ++i;
        if (i == exponent) return false;
    }
    if (!allSpace(text.substr(i))) return false;
    const char* end = text.data() + i;
    auto [stop, error] = std::from_chars(text.data() + start, end, value);
    return error == std::errc() && stop == end;
}

int sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Base64 in groups of four, white space anywhere, '=' padding only at the end of the last group.
// libplist also skips other characters, drops an incomplete group and reads on after padding; such
// text is not taken.
bool readBase64(std::string_view text, std::vector<uint8_t>& bytes) {
    bytes.reserve(text.size() / 4 * 3);
    int group[4] = {0, 0, 0, 0};
    int count = 0, padding = 0;
    bool ended = false;
    for (char c : text) {
        if (isXMLSpace(c)) continue;
        if (ended) return false;
        if (c == '=') {
            if (count < 2) return false;
            ++padding;
            group[count++] = 0;
        } else {
            int value = sextet(c);
            if (value < 0 || padding > 0) return false;
            group[count++] = value;
        }
        if (count == 4) {
            bytes.push_back(static_cast<uint8_t>(group[0] << 2 | group[1] >> 4));
            if (padding < 2) bytes.push_back(static_cast<uint8_t>(group[1] << 4 | group[2] >> 2));
            if (padding < 1) bytes.push_back(static_cast<uint8_t>(group[2] << 6 | group[3]));
            count = 0;
            ended = padding > 0;
        }
    }
    return count == 0;
}

// Days from 1970-01-01 to the date of the proleptic Gregorian calendar.
int64_t daysFromCivil(int64_t year, int64_t month, int64_t day) {
    year -= month <= 2;
    int64_t era = (year >= 0 ? year : year - 399) / 400;
    int64_t yearOfEra = year - era * 400;
    int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// The date of the proleptic Gregorian calendar that is the days from 1970-01-01 (daysFromCivil's inverse).
void civilFromDays(int64_t days, int64_t& year, int64_t& month, int64_t& day) {
    days += 719468;
    int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    int64_t dayOfEra = days - era * 146097;
    int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    year = yearOfEra + era * 400 + (month <= 2);
}

constexpr int64_t kReferenceDateSince1970 = 978307200;

// libplist reads 11 to 31 characters after white space with strptime("%Y-%m-%dT%H:%M:%SZ"), adds
// the fields up as they stand (so 30 February is 2 March) and keeps whole seconds since 2001. Taken
// here: that form with every field at its full width and in its range, then white space only.
bool readDate(std::string_view text, double& sinceReferenceDate) {
    text = withoutLeadingSpace(text);
    if (text.size() < 20 || text.size() > 31 || !allSpace(text.substr(20))) return false;
    auto field = [&](size_t at, size_t width, int64_t lowest, int64_t highest, int64_t& out) {
        out = 0;
        for (size_t i = at; i < at + width; ++i) {
            if (!isDigit(text[i])) return false;
            out = out * 10 + (text[i] - '0');
        }
        return out >= lowest && out <= highest;
    };
    int64_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':' || text[19] != 'Z') {
        return false;
    }
    if (!field(0, 4, 0, 9999, year) || !field(5, 2, 1, 12, month) || !field(8, 2, 1, 31, day) ||
        !field(11, 2, 0, 23, hour) || !field(14, 2, 0, 59, minute) || !field(17, 2, 0, 59, second)) {
        return false;
    }
    int64_t seconds = (daysFromCivil(year, month, 1) + day - 1) * 86400 + hour * 3600 + minute * 60 + second;
    sinceReferenceDate = static_cast<double>(seconds - kReferenceDateSince1970);
    return true;
}

// Appends character data with its references replaced: &amp; &lt; &gt; &apos; &quot;, &#N; and &#xH;
// of at most 8 characters between '&' and ';' (libplist's limit) for a code point other than U+0000
// and the surrogates. libplist takes other spellings too (any name beginning "amp", "lt", ..., signs
// and "0x" in a number) and keeps a '&' that ends the text; such text is not taken.
bool appendWithReferences(std::string_view run, std::string& out) {
    size_t i = 0;
    while (i < run.size()) {
        size_t ampersand = run.find('&', i);
        if (ampersand == std::string_view::npos) {
            out.append(run.substr(i));
            return true;
        }
        out.append(run.substr(i, ampersand - i));
        size_t semicolon = run.find(';', ampersand + 1);
        if (semicolon == std::string_view::npos) return false;
        std::string_view name = run.substr(ampersand + 1, semicolon - ampersand - 1);
        if (name == "amp") {
            out += '&';
        } else if (name == "lt") {
            out += '<';
        } else if (name == "gt") {
            out += '>';
        } else if (name == "apos") {
            out += '\'';
        } else if (name == "quot") {
            out += '"';
        } else if (name.size() >= 2 && name.size() <= 8 && name[0] == '#') {
            bool hexadecimal = name[1] == 'x' || name[1] == 'X';
            size_t k = hexadecimal ? 2 : 1;
            if (k == name.size()) return false;
            uint32_t code = 0;
            for (; k < name.size(); ++k) {
                char c = name[k];
                uint32_t digit;
                if (isDigit(c)) {
                    digit = static_cast<uint32_t>(c - '0');
                } else if (hexadecimal && c >= 'a' && c <= 'f') {
                    digit = static_cast<uint32_t>(c - 'a' + 10);
                } else if (hexadecimal && c >= 'A' && c <= 'F') {
                    digit = static_cast<uint32_t>(c - 'A' + 10);
                } else {
                    return false;
                }
                code = code * (hexadecimal ? 16 : 10) + digit;
            }
            if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
            out += NSStringUTF::fromCodePoint(code);
        } else {
            return false;
        }
        i = semicolon + 1;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------
// The reader.

class Reader {
public:
    Reader(std::string_view text, NSPropertyListMutabilityOptions options)
        : at_(text.data()),
          end_(text.data() + text.size()),
          mutableContainers_(options != NSPropertyListImmutable),
          mutableLeaves_(options == NSPropertyListMutableContainersAndLeaves) {}

    Id read() {
        if (!skipMarkup(true)) return nullptr;
        Tag tag;
        if (!startTag(tag)) return nullptr;
        bool plist = tag.element == Element::Plist;
        if (plist && (tag.empty || !skipMarkup(false) || !startTag(tag))) return nullptr;
        Id root = value(tag);
        if (!root || !skipMarkup(false)) return nullptr;
        if (plist && !(endTag("plist") && skipMarkup(false))) return nullptr;
        return at_ == end_ ? root : nullptr;
    }

private:
    struct Tag {
        Element element = Element::Unknown;
        bool empty = false;
    };
    // A container being filled: a dictionary (with the key that waits for its value) or an array.
    struct Open {
        Ref<NSMutableDictionary> dictionary;
        Ref<NSMutableArray> array;
        Ref<NSString> key;
    };

    bool startsWith(std::string_view text) const {
        return static_cast<size_t>(end_ - at_) >= text.size() && std::memcmp(at_, text.data(), text.size()) == 0;
    }

    // Skips white space, comments and processing instructions, and when `prolog` a DOCTYPE, up to the
    // next other markup or the end; false at text that is not markup, or at markup that does not end.
    bool skipMarkup(bool prolog) {
        for (;;) {
            while (at_ < end_ && isXMLSpace(*at_)) ++at_;
            if (at_ == end_) return true;
            if (*at_ != '<') return false;
            if (startsWith("<!--")) {
                if (!skipComment()) return false;
            } else if (startsWith("<?")) {
                if (!skipProcessingInstruction()) return false;
            } else if (prolog && startsWith("<!DOCTYPE")) {
                if (!skipDoctype()) return false;
            } else {
                return true;
            }
        }
    }

    // At "<!--": past the "-->" that follows. A comment opening "<!-->" or "<!--->" is not taken: the
    // nesting check ahead of libplist would end it there, libplist does not.
    bool skipComment() {
        std::string_view rest(at_ + 4, static_cast<size_t>(end_ - at_ - 4));
        if (rest.starts_with(">") || rest.starts_with("->")) return false;
        size_t close = rest.find("-->");
        if (close == std::string_view::npos) return false;
        at_ = rest.data() + close + 3;
        return true;
    }

    // Whether the double-quoted text that begins at `quote` ends, holding no '<' or '>' (which the
    // nesting check ahead of libplist would take for markup); `quote` is left at its closing quote.
    bool skipQuoted(const char*& quote) const {
        for (const char* p = quote + 1; p < end_; ++p) {
            if (*p == '"') {
                quote = p;
                return true;
            }
            if (*p == '<' || *p == '>') return false;
        }
        return false;
    }

    // At "<?": past the "?>" that ends it, as libplist finds it (from the '?', passing over
    // double-quoted text).
    bool skipProcessingInstruction() {
        for (const char* p = at_ + 1; p + 1 < end_; ++p) {
            if (p[0] == '?' && p[1] == '>') {
                at_ = p + 2;
                return true;
            }
            if (*p == '<' || (*p == '"' && !skipQuoted(p))) return false;
        }
        return false;
    }

    // At "<!DOCTYPE": past its '>', passing over double-quoted text. An internal subset ('[') is not
    // taken: it could declare entities.
    bool skipDoctype() {
        for (const char* p = at_ + 9; p < end_; ++p) {
            if (*p == '>') {
                at_ = p + 1;
                return true;
            }
            if (*p == '<' || *p == '[' || (*p == '"' && !skipQuoted(p))) return false;
        }
        return false;
    }

    // At '<': a start tag of an element of the format, "<name>" or "<name/>", or with attributes (which
    // libplist passes over up to the '>', and which end the empty form when their last character is '/').
    bool startTag(Tag& tag) {
        const char* p = at_ + 1;
        const char* name = p;
        while (p < end_ && isLetter(*p)) ++p;
        if (p == end_) return false;
        tag.element = elementNamed(std::string_view(name, static_cast<size_t>(p - name)));
        if (tag.element == Element::Unknown) return false;
        if (*p == '>') {
            tag.empty = false;
        } else if (*p == '/') {
            if (++p == end_ || *p != '>') return false;
            tag.empty = true;
        } else if (isXMLSpace(*p)) {
            while (p < end_ && *p != '>') {
                if (*p == '<' || (*p == '"' && !skipQuoted(p))) return false;
                ++p;
            }
            if (p == end_) return false;
            tag.empty = p[-1] == '/';
        } else {
            return false;
        }
        at_ = p + 1;
        return true;
    }

    // At "</": the end tag of `name`, with white space before its '>'.
    bool endTag(std::string_view name) {
        if (!startsWith("</")) return false;
        const char* p = at_ + 2;
        if (static_cast<size_t>(end_ - p) < name.size() || std::memcmp(p, name.data(), name.size()) != 0) return false;
        p += name.size();
        while (p < end_ && isXMLSpace(*p)) ++p;
        if (p == end_ || *p != '>') return false;
        at_ = p + 1;
        return true;
    }

    // The text of a leaf up to its end tag: character data (with references replaced when `references`),
    // comments left out and CDATA sections as they stand, as libplist joins them. `marked` tells whether
    // there was a comment or a CDATA section. The text lies in the input or in scratch_.
    bool content(std::string_view name, bool references, std::string_view& text, bool& marked) {
        marked = false;
        std::string_view single;
        bool joined = false;
        auto append = [&](std::string_view run, bool replace) {
            if (run.empty()) return true;
            if (!joined && single.empty() && !(replace && std::memchr(run.data(), '&', run.size()))) {
                single = run;
                return true;
            }
            if (!joined) {
                scratch_.assign(single);
                joined = true;
            }
            if (!replace) {
                scratch_.append(run);
                return true;
            }
            return appendWithReferences(run, scratch_);
        };
        for (;;) {
            const auto* open = static_cast<const char*>(std::memchr(at_, '<', static_cast<size_t>(end_ - at_)));
            if (!open) return false;
            if (!append(std::string_view(at_, static_cast<size_t>(open - at_)), references)) return false;
            at_ = open;
            if (startsWith("</")) {
                if (!endTag(name)) return false;
                break;
            }
            if (startsWith("<!--")) {
                if (!skipComment()) return false;
            } else if (startsWith("<![CDATA[")) {
                std::string_view rest(at_ + 9, static_cast<size_t>(end_ - at_ - 9));
                size_t close = rest.find("]]>");
                if (close == std::string_view::npos) return false;
                if (!append(rest.substr(0, close), false)) return false;
                at_ = rest.data() + close + 3;
            } else {
                return false;
            }
            marked = true;
        }
        text = joined ? std::string_view(scratch_) : single;
        return true;
    }

    Ref<NSString> string(std::string_view text, bool mutableText) const {
        if (mutableText) return NSMutableString::stringWithUTF8String(text);
        return NSString::stringWithUTF8String(text);
    }

    // The value of a leaf whose start tag was just read.
    Id leaf(const Tag& tag) {
        std::string_view text;
        bool marked = false;
        if (!tag.empty && !content(nameOf(tag.element), tag.element == Element::String, text, marked)) return nullptr;
        switch (tag.element) {
            case Element::String:
                return string(text, mutableLeaves_);
            case Element::True:
            case Element::False:
                if (!allSpace(text)) return nullptr;
                return NSNumber::numberWithBool(tag.element == Element::True);
            case Element::Integer: return readInteger(text);
            case Element::Real: {
                double value = 0;
                if (!readReal(text, value)) return nullptr;
                return NSNumber::numberWithDouble(value);
            }
            case Element::Data: {
                // libplist decodes only the first piece of text that a comment or CDATA section splits.
                std::vector<uint8_t> bytes;
                if (marked || !readBase64(text, bytes)) return nullptr;
                if (mutableLeaves_) return NSMutableData::dataWithBytes(bytes.data(), bytes.size());
                return NSData::dataWithVector(std::move(bytes));
            }
            case Element::Date: {
                // libplist makes "<date/>" the reference date itself.
                double seconds = 0;
                if (!tag.empty && (marked || !readDate(text, seconds))) return nullptr;
                return NSDate::dateWithTimeIntervalSinceReferenceDate(seconds);
            }
            default:
                return nullptr;
        }
    }

    Id finish(const Open& open) const {
        Id container = open.dictionary ? Id(open.dictionary) : Id(open.array);
        return mutableContainers_ ? container : container->copy();
    }

    // The value whose start tag was just read, containers with all they hold.
    Id value(Tag tag) {
        std::vector<Open> open;
        for (;;) {
            Id item;
            bool container = tag.element == Element::Dict || tag.element == Element::Array;
            if (container) {
                if (!tag.empty && open.size() == kMaximumDepth) return nullptr;
                Open opened;
                if (tag.element == Element::Dict) {
                    opened.dictionary = NSMutableDictionary::dictionary();
                } else {
                    opened.array = NSMutableArray::array();
                }
                if (tag.empty) {
                    item = finish(opened);
                } else {
                    open.push_back(std::move(opened));
                }
            } else {
                item = leaf(tag);
                if (!item) return nullptr;
            }
            // Hands the item to its container and closes the containers whose end tags follow, up to
            // the next start tag.
            for (;;) {
                if (item) {
                    if (open.empty()) return item;
                    Open& top = open.back();
                    if (top.dictionary) {
                        top.dictionary->setObjectForKey(item, top.key);
                        top.key = nullptr;
                    } else {
                        top.array->addObject(item);
                    }
                }
                if (!skipMarkup(false)) return nullptr;
                if (!startsWith("</")) break;
                Open& top = open.back();
                if (!endTag(top.dictionary ? "dict" : "array")) return nullptr;
                item = finish(top);
                open.pop_back();
            }
            if (!startTag(tag)) return nullptr;
            Open& top = open.back();
            if (top.dictionary) {
                // libplist takes "<key/>" for a string, a second key for the first one's value, and
                // drops a key that its dictionary's end tag follows; none of these is taken here.
                std::string_view text;
                bool marked = false;
                if (tag.element != Element::Key || tag.empty || !content("key", true, text, marked)) return nullptr;
                top.key = string(text, false);
                if (!top.key || !skipMarkup(false) || !startTag(tag)) return nullptr;
            }
            if (tag.element == Element::Key || tag.element == Element::Plist) return nullptr;
        }
    }

    const char* at_;
    const char* end_;
    bool mutableContainers_;
    bool mutableLeaves_;
    std::string scratch_;  // text joined from several pieces or with references replaced
};

}  // namespace

Id readXMLPropertyListDirectly(std::string_view text, NSPropertyListMutabilityOptions options) {
    // libplist reads nothing shorter than 8 bytes, and the general path refuses a NUL anywhere.
    if (text.size() < 8 || std::memchr(text.data(), 0, text.size())) return nullptr;
    return Reader(text, options).read();
}

bool readXMLPropertyListDate(std::string_view text, double& sinceReferenceDate) {
    return readDate(text, sinceReferenceDate);
}

bool formatXMLPropertyListDate(double sinceReferenceDate, std::string& text) {
    // The seconds of 0000-01-01T00:00:00Z and of 10000-01-01T00:00:00Z since 1970.
    constexpr double kFirst = -62167219200.0, kEnd = 253402300800.0;
    double since1970 = std::floor(sinceReferenceDate) + static_cast<double>(kReferenceDateSince1970);
    if (!(since1970 >= kFirst && since1970 < kEnd)) return false;
    auto seconds = static_cast<int64_t>(since1970);
    int64_t days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
    int64_t inDay = seconds - days * 86400;
    int64_t year = 0, month = 0, day = 0;
    civilFromDays(days, year, month, day);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02dZ", static_cast<int>(year),
                  static_cast<int>(month), static_cast<int>(day), static_cast<int>(inDay / 3600),
                  static_cast<int>(inDay / 60 % 60), static_cast<int>(inDay % 60));
    text = buffer;
    return true;
}
