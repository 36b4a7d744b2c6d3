/*
 * Holds keyboard settings for text inputs as plain fields, each behind a getter and setter pair. A
 * control gains them by inheriting from UITextInputTraits, as UITextField does, and UITextField's
 * property table exposes them by name. The setters store any value as given, and nothing here
 * checks or reacts to a change. Capitalisation starts at sentences; every other setting starts at
 * its default or off.
 */
#pragma once
// The keyboard settings of text inputs. There is no keyboard here; the settings are kept for the
// platform's interface.

#include "Platform/Foundation/NSObject.h"

enum UITextAutocapitalizationType : NSInteger {
    UITextAutocapitalizationTypeNone = 0,
    UITextAutocapitalizationTypeWords = 1,
    UITextAutocapitalizationTypeSentences = 2,
    UITextAutocapitalizationTypeAllCharacters = 3,
};
enum UITextAutocorrectionType : NSInteger {
    UITextAutocorrectionTypeDefault = 0,
    UITextAutocorrectionTypeNo = 1,
    UITextAutocorrectionTypeYes = 2,
};
enum UITextSpellCheckingType : NSInteger {
    UITextSpellCheckingTypeDefault = 0,
    UITextSpellCheckingTypeNo = 1,
    UITextSpellCheckingTypeYes = 2,
};
// These three types define only a default value, so the settings can be stored and passed on.
enum UIKeyboardType : NSInteger { UIKeyboardTypeDefault = 0 };
enum UIKeyboardAppearance : NSInteger { UIKeyboardAppearanceDefault = 0 };
enum UIReturnKeyType : NSInteger { UIReturnKeyDefault = 0 };

class UITextInputTraits {
public:
    // Lets an object be destroyed through a UITextInputTraits pointer.
    virtual ~UITextInputTraits() = default;
    UITextAutocapitalizationType autocapitalizationType() const { return autocapitalization_; }
    void setAutocapitalizationType(UITextAutocapitalizationType t) { autocapitalization_ = t; }
    UITextAutocorrectionType autocorrectionType() const { return autocorrection_; }
    void setAutocorrectionType(UITextAutocorrectionType t) { autocorrection_ = t; }
    UITextSpellCheckingType spellCheckingType() const { return spellChecking_; }
    void setSpellCheckingType(UITextSpellCheckingType t) { spellChecking_ = t; }
    UIKeyboardType keyboardType() const { return keyboardType_; }
    void setKeyboardType(UIKeyboardType t) { keyboardType_ = t; }
    UIKeyboardAppearance keyboardAppearance() const { return keyboardAppearance_; }
    void setKeyboardAppearance(UIKeyboardAppearance a) { keyboardAppearance_ = a; }
    UIReturnKeyType returnKeyType() const { return returnKeyType_; }
    void setReturnKeyType(UIReturnKeyType t) { returnKeyType_ = t; }
    bool enablesReturnKeyAutomatically() const { return enablesReturnKey_; }
    void setEnablesReturnKeyAutomatically(bool v) { enablesReturnKey_ = v; }
    bool isSecureTextEntry() const { return secure_; }
    void setSecureTextEntry(bool v) { secure_ = v; }

private:
    // The only setting whose starting value is not the enum's zero value.
    UITextAutocapitalizationType autocapitalization_ = UITextAutocapitalizationTypeSentences;
    UITextAutocorrectionType autocorrection_ = UITextAutocorrectionTypeDefault;
    UITextSpellCheckingType spellChecking_ = UITextSpellCheckingTypeDefault;
    UIKeyboardType keyboardType_ = UIKeyboardTypeDefault;
    UIKeyboardAppearance keyboardAppearance_ = UIKeyboardAppearanceDefault;
    UIReturnKeyType returnKeyType_ = UIReturnKeyDefault;
    // Both flags start false.
    bool enablesReturnKey_ = false;
    bool secure_ = false;
};
