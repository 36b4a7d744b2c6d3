/*
 * Declares a character set as one predicate over code points. Factories give named or custom sets,
 * invertedSet negates one, and both membership tests call the same predicate.
 */
#pragma once
// Sets of Unicode characters, as used for trimming and splitting text.

#include <functional>

#include "Platform/Foundation/NSObject.h"

class NSCharacterSet : public NSObject {
    K_CLASS(NSCharacterSet, NSObject)
    using Predicate = std::function<bool(char32_t)>;

    static Ref<NSCharacterSet> whitespaceCharacterSet();
    static Ref<NSCharacterSet> whitespaceAndNewlineCharacterSet();
    static Ref<NSCharacterSet> newlineCharacterSet();
    static Ref<NSCharacterSet> decimalDigitCharacterSet();
    static Ref<NSCharacterSet> letterCharacterSet();
    static Ref<NSCharacterSet> alphanumericCharacterSet();
    static Ref<NSCharacterSet> uppercaseLetterCharacterSet();
    static Ref<NSCharacterSet> lowercaseLetterCharacterSet();
    static Ref<NSCharacterSet> punctuationCharacterSet();
    static Ref<NSCharacterSet> characterSetWithCharactersInString(const Ref<NSString>& characters);
    static Ref<NSCharacterSet> characterSetWithPredicate(Predicate predicate);

    Ref<NSCharacterSet> invertedSet() const;
    // The unichar is converted to char32_t, so both tests consult the same predicate with no
    // separate path.
    bool characterIsMember(unichar character) const { return predicate_(character); }
    bool longCharacterIsMember(char32_t character) const { return predicate_(character); }

protected:
    NSCharacterSet() = default;

private:
    // Set by characterSetWithPredicate when the set is made, and not changed afterwards.
    Predicate predicate_;
};
