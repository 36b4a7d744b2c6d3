/*
 * Builds character sets as membership predicates over Unicode code points. Each named set is
 * created on its first call, kept in a function-local static and returned as the same object
 * afterwards. Custom sets wrap a caller's function or a copy of a string's code points. Inversion
 * wraps an existing predicate in a negation.
 */
#include "Platform/Foundation/NSCharacterSet.h"

#include <cwctype>
#include <string>

#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSStringUTF.h"

K_DEFINE_CLASS(NSCharacterSet)

Ref<NSCharacterSet> NSCharacterSet::characterSetWithPredicate(Predicate predicate) {
    auto set = make<NSCharacterSet>();
    set->predicate_ = std::move(predicate);
    return set;
}

Ref<NSCharacterSet> NSCharacterSet::whitespaceCharacterSet() {
    static auto set = characterSetWithPredicate([](char32_t c) {
        // Covers space, tab and a fixed list of Unicode space characters; line breaks are left to
        // newlineCharacterSet.
        return c == ' ' || c == '\t' || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
               c == 0x205F || c == 0x3000;
    });
    return set;
}

Ref<NSCharacterSet> NSCharacterSet::newlineCharacterSet() {
    static auto set = characterSetWithPredicate([](char32_t c) {
        // 0x0A through 0x0D covers line feed, vertical tab, form feed and carriage return.
        return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
    });
    return set;
}

Ref<NSCharacterSet> NSCharacterSet::whitespaceAndNewlineCharacterSet() {
    static auto set = characterSetWithPredicate([](char32_t c) {
        // Asks the other two sets at each test, so it matches exactly their union.
        return whitespaceCharacterSet()->longCharacterIsMember(c) || newlineCharacterSet()->longCharacterIsMember(c);
    });
    return set;
}

Ref<NSCharacterSet> NSCharacterSet::decimalDigitCharacterSet() {
    static auto set = characterSetWithPredicate([](char32_t c) { return c >= '0' && c <= '9'; });
    return set;
}

Ref<NSCharacterSet> NSCharacterSet::letterCharacterSet() {
    // The iswalpha-style classifiers follow the current C locale's character classes, so these
    // sets can answer differently after setlocale.
    static auto set = characterSetWithPredicate([](char32_t c) { return std::iswalpha(static_cast<wint_t>(c)) != 0; });
    return set;
}

Ref<NSCharacterSet> NSCharacterSet::alphanumericCharacterSet() {
    static auto set = characterSetWithPredicate([](char32_t c) { return std::iswalnum(static_cast<wint_t>(c)) != 0; });
    return set;
}

Ref<NSCharacterSet> NSCharacterSet::uppercaseLetterCharacterSet() {
    static auto set = characterSetWithPredicate([](char32_t c) { return std::iswupper(static_cast<wint_t>(c)) != 0; });
    return set;
}

Ref<NSCharacterSet> NSCharacterSet::lowercaseLetterCharacterSet() {
    static auto set = characterSetWithPredicate([](char32_t c) { return std::iswlower(static_cast<wint_t>(c)) != 0; });
    return set;
}

Ref<NSCharacterSet> NSCharacterSet::punctuationCharacterSet() {
    static auto set = characterSetWithPredicate([](char32_t c) { return std::iswpunct(static_cast<wint_t>(c)) != 0; });
    return set;
}

Ref<NSCharacterSet> NSCharacterSet::characterSetWithCharactersInString(const Ref<NSString>& characters) {
    std::u32string members;
    if (characters) {
        size_t i = 0;
        // Decodes the UTF-8 text one code point at a time, with decode advancing i. A null string
        // leaves members empty, giving a set that matches nothing.
        const std::string& s = characters->utf8();
        while (i < s.size()) members += NSStringUTF::decode(s, i);
    }
    return characterSetWithPredicate(
        [members](char32_t c) { return members.find(c) != std::u32string::npos; });
}

Ref<NSCharacterSet> NSCharacterSet::invertedSet() const {
    // Copies the predicate rather than capturing this, so the inverted set keeps working after
    // this set is released.
    Predicate inner = predicate_;
    return characterSetWithPredicate([inner](char32_t c) { return !inner(c); });
}
