// The text and number converters to autoresizing masks: flag names joined by "|" and "&".
#include "Kestrel/Value/Converter/KValueConvertersFromTextPrivate.h"

#include <string>
#include <string_view>

#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"

using kvalue_text::trimmed;

// The number converter takes the number's unsigned integer value as the mask, unchecked against
// the flag bits; the text converter parses names and operators below.
K_DEFINE_VALUE_CONVERTER(KValueConverterNSStringToUIViewAutoresizing, KValueTypeNSString, KValueTypeUIViewAutoresizing)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSNumberToUIViewAutoresizing, KValueTypeNSNumber, KValueTypeUIViewAutoresizing)

namespace {
// The autoresizing flag names and their masks.
struct MaskName {
    std::string_view name;
    NSUInteger mask;
};
// Names match exactly and with case, with no short forms; each flag is one bit and None is 0, so
// "UIViewAutoresizingNone|UIViewAutoresizingFlexibleWidth" gives 0 | 2 = 2.
constexpr MaskName kMaskNames[] = {
    {"UIViewAutoresizingNone", 0},
    {"UIViewAutoresizingFlexibleLeftMargin", 1},
    {"UIViewAutoresizingFlexibleWidth", 2},
    {"UIViewAutoresizingFlexibleRightMargin", 4},
    {"UIViewAutoresizingFlexibleTopMargin", 8},
    {"UIViewAutoresizingFlexibleHeight", 16},
    {"UIViewAutoresizingFlexibleBottomMargin", 32},
};
}  // namespace

// A linear search of the table; mask is written only on a match, so on false it keeps the caller's
// value.
bool KValueConverterNSStringToUIViewAutoresizing::maskValueWithString(const Ref<NSString>& name, NSUInteger* mask) {
    for (const MaskName& entry : kMaskNames) {
        if (name->isEqualToString(entry.name)) {
            *mask = entry.mask;
            return true;
        }
    }
    return false;
}

// value and other arrive by copy, so the caller can pass the address of its own running value as
// result.
bool KValueConverterNSStringToUIViewAutoresizing::maskValueByApplyingOperationToValueAndValue(
    const Ref<NSString>& operation, NSUInteger value, NSUInteger other, NSUInteger* result) {
    if (operation->isEqualToString("|")) {
        *result = value | other;
    } else if (operation->isEqualToString("&")) {
        *result = value & other;
    } else {
        return false;
    }
    return true;
}

Id KValueConverterNSStringToUIViewAutoresizing::convertValue(const Id& input) {
    auto text = as<NSString>(input);
    if (!text) return nullptr;
    // Operands and operators, left to right, without precedence.
    const std::string& utf8 = text->utf8();
    auto piece = [&](size_t from, size_t to) { return trimmed(NSString::stringWithUTF8String(utf8.substr(from, to - from))); };
    NSUInteger value = 0;
    Ref<NSString> pendingOperator;
    size_t start = 0;
    // Runs one past the end so the last operand is read; each "|" or "&" ends an operand, and no
    // precedence applies: with the full names, "FlexibleWidth|FlexibleHeight&FlexibleHeight" gives
    // (2 | 16) & 16 = 16, where C precedence would give 18.
    for (size_t i = 0; i <= utf8.size(); ++i) {
        if (i < utf8.size() && utf8[i] != '|' && utf8[i] != '&') continue;
        // Operands are trimmed, so spaces around operators are allowed; an empty operand, from an
        // empty text or a trailing "|", matches no name, so it is logged and nil returned.
        Ref<NSString> operand = piece(start, i);
        NSUInteger mask = 0;
        if (!maskValueWithString(operand, &mask)) {
            NSLog("%@ is invalid", operand);
            return nullptr;
        }
        if (!pendingOperator) {
            value = mask;
        } else if (!maskValueByApplyingOperationToValueAndValue(pendingOperator, value, mask, &value)) {
            NSLog("%@ is invalid", pendingOperator);
            return nullptr;
        }
        // The operator is held until the next operand is read, then combines the running value
        // with that operand.
        if (i < utf8.size()) pendingOperator = NSString::stringWithUTF8String(std::string_view(&utf8[i], 1));
        start = i + 1;
    }
    return NSNumber::numberWithUnsignedInteger(value);
}

Id KValueConverterNSNumberToUIViewAutoresizing::convertValue(const Id& input) {
    auto number = as<NSNumber>(input);
    return number ? NSNumber::numberWithUnsignedInteger(number->unsignedIntegerValue()) : nullptr;
}
