#include "Platform/Foundation/NSStringFormat.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSStringUTF.h"

namespace {

std::string describe(const NSObject* object) {
    if (!object) return "(null)";
    return object->description()->utf8();
}

void pad(std::string& out, const std::string& text, int width, bool left) {
    int missing = width - static_cast<int>(text.size());
    if (missing > 0 && !left) out.append(missing, ' ');
    out += text;
    if (missing > 0 && left) out.append(missing, ' ');
}

}  // namespace

std::string NSFormatToString(std::string_view format, std::span<const NSFormatArgument> arguments) {
    std::string out;
    out.reserve(format.size() + 16 * arguments.size());
    size_t next = 0;
    size_t i = 0;
    while (i < format.size()) {
        char c = format[i];
        if (c != '%') {
            size_t end = format.find('%', i);
            if (end == std::string_view::npos) end = format.size();
            out.append(format.substr(i, end - i));
            i = end;
            continue;
        }
        size_t start = i++;
        if (i >= format.size()) break;
        if (format[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // Positional argument "%N$".
        size_t digits = i;
        while (digits < format.size() && std::isdigit(static_cast<unsigned char>(format[digits]))) ++digits;
        if (digits > i && digits < format.size() && format[digits] == '$') {
            next = std::stoul(std::string(format.substr(i, digits - i))) - 1;
            i = digits + 1;
        }
        std::string flags;
        while (i < format.size() && std::strchr("-+ #0'", format[i])) flags += format[i++];
        std::string width;
        if (i < format.size() && format[i] == '*') {
            const NSFormatArgument* a = next < arguments.size() ? &arguments[next++] : nullptr;
            width = std::to_string(a ? (a->kind == NSFormatArgument::Kind::Unsigned ? (long long)a->u : a->i) : 0);
            ++i;
        }
        while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i]))) width += format[i++];
        std::string precision;
        bool hasPrecision = false;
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
        if (i >= format.size()) {
            out.append(format.substr(start));
            break;
        }
        char conversion = format[i++];
        const NSFormatArgument* a = next < arguments.size() ? &arguments[next++] : nullptr;
        int widthValue = width.empty() ? 0 : std::stoi(width);
        bool left = flags.find('-') != std::string::npos;
        std::string spec = "%" + flags + width + (hasPrecision ? "." + precision : "");
        char buffer[512];
        using K = NSFormatArgument::Kind;
        auto asSigned = [&]() -> long long {
            if (!a) return 0;
            switch (a->kind) {
                case K::Signed: return a->i;
                case K::Unsigned: return static_cast<long long>(a->u);
                case K::Floating: return std::isfinite(a->d) ? static_cast<long long>(a->d) : 0;
                case K::Text: return NSString::longLongValueOf(a->text);
                default: return 0;
            }
        };
        auto asUnsigned = [&]() -> unsigned long long {
            if (a && a->kind == K::Unsigned) return a->u;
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
        auto asText = [&]() -> std::string {
            if (!a) return "(null)";
            switch (a->kind) {
                case K::Text: return a->nullText ? "(null)" : std::string(a->text);
                case K::Object: return describe(a->object);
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
                std::snprintf(buffer, sizeof buffer, (spec + "lld").c_str(), asSigned());
                out += buffer;
                break;
            case 'u':
            case 'x':
            case 'X':
            case 'o':
                std::snprintf(buffer, sizeof buffer, (spec + "ll" + conversion).c_str(), asUnsigned());
                out += buffer;
                break;
            case 'f':
            case 'F':
            case 'e':
            case 'E':
            case 'g':
            case 'G':
            case 'a':
            case 'A':
                std::snprintf(buffer, sizeof buffer, (spec + conversion).c_str(), asDouble());
                out += buffer;
                break;
            case 'c':
            case 'C': {
                char32_t cp = static_cast<char32_t>(asUnsigned());
                std::string text = conversion == 'c' ? std::string(1, static_cast<char>(cp))
                                                     : NSStringUTF::fromCodePoint(cp);
                pad(out, text, widthValue, left);
                break;
            }
            case 's':
            case '@': {
                std::string text = asText();
                if (hasPrecision && conversion == 's') {
                    size_t n = precision.empty() ? 0 : std::stoul(precision);
                    if (text.size() > n) text.resize(n);
                }
                pad(out, text, widthValue, left);
                break;
            }
            case 'p':
                std::snprintf(buffer, sizeof buffer, "%p", a && a->kind == K::Pointer ? a->pointer
                                                          : a && a->kind == K::Object ? static_cast<const void*>(a->object)
                                                                                      : nullptr);
                pad(out, buffer, widthValue, left);
                break;
            default:
                out.append(format.substr(start, i - start));
                break;
        }
    }
    return out;
}
