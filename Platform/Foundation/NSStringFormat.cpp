/*
 * Runs the printf-like format engine. NSFormatAppendList walks the format once, copying plain
 * text, and for each conversion takes the next NSFormatArgument (or the one named by %N$). It
 * turns that argument into the kind the conversion needs and writes it into an
 * NSDescription::Text. Numeric conversions are rebuilt as a printf spec with a long long or double
 * value and rendered through snprintf, while %c, %C, %s and %p are padded by pad, as are %@ values
 * given a width. Objects and %@ text go through appendBounded, which limits each of them by the
 * description maximums while the whole text keeps its own limit.
 */
#include "Platform/Foundation/NSStringFormat.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "Platform/Foundation/NSDescription.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSStringUTF.h"

namespace {

// Width counts bytes, not characters; text is right-aligned unless '-' was given. For example,
// width 5 with "ab" gives "   ab".
void pad(NSDescription::Text& out, std::string_view text, int width, bool left) {
    int missing = width - static_cast<int>(text.size());
    std::string spaces(missing > 0 ? static_cast<size_t>(missing) : 0, ' ');
    if (!left) out.append(spaces);
    out.append(text);
    if (left) out.append(spaces);
}

// A description, or text given to %@, within the bound of one description; other arguments are written
// as their text.
void appendBounded(NSDescription::Text& out, const NSFormatArgument* argument, const std::string& text) {
    // The bound lasts only for this one append, so each %@ gets its own share of length and depth.
    NSDescription::Text::Bound bound(out, NSLogDescriptionMaximumLength, NSLogDescriptionMaximumDepth);
    if (argument && argument->kind == NSFormatArgument::Kind::Object) {
        // Object arguments, nil ones included, are written by appendObject.
        NSDescription::appendObject(out, argument->object);
    } else if (argument && argument->kind == NSFormatArgument::Kind::Text && !argument->nullText) {
        out.append(argument->text);
    } else {
        // Every other kind writes the text that asText built.
        out.append(text);
    }
}

}  // namespace

std::string NSFormatToString(std::string_view format, std::span<const NSFormatArgument> arguments,
                             size_t maximumLength) {
    // The total length is the caller's; the depth is the description maximum.
    NSDescription::Text out(maximumLength, NSLogDescriptionMaximumDepth);
    NSFormatAppendList(out, format, arguments);
    return out.take();
}

void NSFormatAppendList(NSDescription::Text& out, std::string_view format, std::span<const NSFormatArgument> arguments) {
    size_t next = 0;
    size_t i = 0;
    // Once the text is full, the rest of the format is not read: nothing more would be kept.
    while (i < format.size() && !out.isFull()) {
        char c = format[i];
        if (c != '%') {
            // Copies the run of plain text up to the next '%' in one append.
            size_t end = format.find('%', i);
            if (end == std::string_view::npos) end = format.size();
            out.append(format.substr(i, end - i));
            i = end;
            continue;
        }
        size_t start = i++;
        // A lone '%' at the very end is dropped.
        if (i >= format.size()) break;
        if (format[i] == '%') {
            out.append('%');
            ++i;
            continue;
        }
        // Positional argument "%N$".
        size_t digits = i;
        while (digits < format.size() && std::isdigit(static_cast<unsigned char>(format[digits]))) ++digits;
        // Only digits followed by '$' mark a position, which is 1-based. Later conversions without
        // a position carry on after it: with "%2$s %s", the arguments used are at indices 1 and
        // then 2.
        if (digits > i && digits < format.size() && format[digits] == '$') {
            next = std::stoul(std::string(format.substr(i, digits - i))) - 1;
            i = digits + 1;
        }
        std::string flags;
        while (i < format.size() && std::strchr("-+ #0'", format[i])) flags += format[i++];
        std::string width;
        // '*' takes the width from the next argument, reading u for unsigned arguments and i for
        // all others.
        if (i < format.size() && format[i] == '*') {
            const NSFormatArgument* a = next < arguments.size() ? &arguments[next++] : nullptr;
            width = std::to_string(a ? (a->kind == NSFormatArgument::Kind::Unsigned ? (long long)a->u : a->i) : 0);
            ++i;
        }
        while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i]))) width += format[i++];
        std::string precision;
        bool hasPrecision = false;
        // A '.' with no digits leaves precision empty, which printf reads as 0.
        if (i < format.size() && format[i] == '.') {
            hasPrecision = true;
            ++i;
            if (i < format.size() && format[i] == '*') {
                const NSFormatArgument* a = next < arguments.size() ? &arguments[next++] : nullptr;
                precision = std::to_string(a ? a->i : 0);
                ++i;
            }
            while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i]))) precision += format[i++];
        }
        while (i < format.size() && std::strchr("hlqLzjt", format[i])) ++i;
        // An unfinished spec at the end of the format is copied out as it stands.
        if (i >= format.size()) {
            out.append(format.substr(start));
            break;
        }
        char conversion = format[i++];
        // A missing argument leaves a null, which the conversions write as 0 or "(null)".
        const NSFormatArgument* a = next < arguments.size() ? &arguments[next++] : nullptr;
        int widthValue = width.empty() ? 0 : std::stoi(width);
        bool left = flags.find('-') != std::string::npos;
        // The spec is rebuilt without length modifiers; each case adds its own length and
        // conversion.
        std::string spec = "%" + flags + width + (hasPrecision ? "." + precision : "");
        // Any snprintf output longer than 511 bytes is cut to fit the buffer.
        char buffer[512];
        using K = NSFormatArgument::Kind;
        auto asSigned = [&]() -> long long {
            if (!a) return 0;
            switch (a->kind) {
                case K::Signed: return a->i;
                case K::Unsigned: return static_cast<long long>(a->u);
                // Non-finite values become 0, because converting them to an integer is undefined.
                case K::Floating: return std::isfinite(a->d) ? static_cast<long long>(a->d) : 0;
                // Text arguments are read as numbers.
                case K::Text: return NSString::longLongValueOf(a->text);
                default: return 0;
            }
        };
        auto asUnsigned = [&]() -> unsigned long long {
            if (a && a->kind == K::Unsigned) return a->u;
            // Negative values wrap around; for example, -1 with %x gives ffffffffffffffff.
            return static_cast<unsigned long long>(asSigned());
        };
        auto asDouble = [&]() -> double {
            if (!a) return 0;
            switch (a->kind) {
                case K::Floating: return a->d;
                case K::Signed: return static_cast<double>(a->i);
                case K::Unsigned: return static_cast<double>(a->u);
                case K::Text: return NSString::doubleValueOf(a->text);
                default: return 0;
            }
        };
        // The text of an argument that is neither an object nor text, for %s and %@.
        auto asText = [&]() -> std::string {
            if (!a) return "(null)";
            switch (a->kind) {
                // Real text gives an empty result because callers read a->text in place; only null
                // C text becomes "(null)".
                case K::Text: return a->nullText ? "(null)" : std::string();  // the text is read in place
                case K::Object: return std::string();
                case K::Signed: return std::to_string(a->i);
                case K::Unsigned: return std::to_string(a->u);
                case K::Floating: {
                    std::snprintf(buffer, sizeof buffer, "%g", a->d);
                    return buffer;
                }
                case K::Pointer: {
                    std::snprintf(buffer, sizeof buffer, "%p", a->pointer);
                    return buffer;
                }
            }
            return "";
        };
        switch (conversion) {
            case 'd':
            case 'i':
                // All signed conversions print as long long.
                std::snprintf(buffer, sizeof buffer, (spec + "lld").c_str(), asSigned());
                out.append(buffer);
                break;
            case 'u':
            case 'x':
            case 'X':
            case 'o':
                // The conversion letter is appended after "ll", so x, X, o and u keep their own
                // forms.
                std::snprintf(buffer, sizeof buffer, (spec + "ll" + conversion).c_str(), asUnsigned());
                out.append(buffer);
                break;
            case 'f':
            case 'F':
            case 'e':
            case 'E':
            case 'g':
            case 'G':
            case 'a':
            case 'A':
                // Floating conversions keep their letter and take the value as a double.
                std::snprintf(buffer, sizeof buffer, (spec + conversion).c_str(), asDouble());
                out.append(buffer);
                break;
            case 'c':
            case 'C': {
                char32_t cp = static_cast<char32_t>(asUnsigned());
                // %c writes the low byte only, while %C writes the code point as UTF-8; for
                // example, 0xE9 gives two bytes.
                std::string text = conversion == 'c' ? std::string(1, static_cast<char>(cp))
                                                     : NSStringUTF::fromCodePoint(cp);
                pad(out, text, widthValue, left);
                break;
            }
            case 's':
            case '@': {
                // Text given to %s is C text, kept whole; text given to %@ and every description are
                // bounded as one description is.
                size_t cut = conversion == 's' && hasPrecision ? (precision.empty() ? 0 : std::stoul(precision)) : SIZE_MAX;
                bool object = a && a->kind == K::Object;
                // Non-object %s text is written in place, padded and cut, without the description
                // bound.
                if (conversion == 's' && !object) {
                    std::string copied = asText();
                    std::string_view text = a && a->kind == K::Text && !a->nullText ? a->text : std::string_view(copied);
                    pad(out, text.substr(0, cut), widthValue, left);
                } else if (widthValue > 0 || cut != SIZE_MAX) {
                    // Padded or cut: written on its own first, to be measured.
                    NSDescription::Text part = out.part(0);
                    // Written into a separate part first so its length is known before padding;
                    // for %@, this path is taken only when a width is given.
                    appendBounded(part, a, asText());
                    std::string text = part.take();
                    pad(out, std::string_view(text).substr(0, cut), widthValue, left);
                } else {
                    // With no width or cut, the value is written straight into out.
                    appendBounded(out, a, asText());
                }
                break;
            }
            case 'p':
                // Prints a pointer argument or an object's address, and a null pointer for
                // anything else; only the width is applied.
                std::snprintf(buffer, sizeof buffer, "%p", a && a->kind == K::Pointer ? a->pointer
                                                          : a && a->kind == K::Object ? static_cast<const void*>(a->object)
                                                                                      : nullptr);
                pad(out, buffer, widthValue, left);
                break;
            default:
                // An unknown conversion is copied out as written, but it still uses up an
                // argument.
                out.append(format.substr(start, i - start));
                break;
        }
    }
}
