/*
 * Registers UITextField's named properties, so its settings can be read and written by name as
 * well as through the member functions. Each entry pairs a quoted name with the getter and setter
 * it maps to, including the keyboard settings the field gets from UITextInputTraits. Going through
 * the setters means a property set by name triggers the same redraw or relayout as a direct call.
 * Nothing is registered until UITextFieldDeclareProperties runs.
 */
#include "Platform/Foundation/NSProperty.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIFont.h"
#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UIKitProperties.h"
#include "Platform/UIKit/UITextField.h"

// Must run before UITextField's properties can be found by name.
void UITextFieldDeclareProperties() {
    // Static, so the table is built once on the first call and stays alive after this function
    // returns.
    static const NSDeclaredProperty table[] = {
        K_PROPERTY(UITextField, "text", text, setText),
        K_PROPERTY(UITextField, "textColor", textColor, setTextColor),
        K_PROPERTY(UITextField, "font", font, setFont),
        K_PROPERTY(UITextField, "textAlignment", textAlignment, setTextAlignment),
        K_PROPERTY(UITextField, "borderStyle", borderStyle, setBorderStyle),
        K_PROPERTY(UITextField, "placeholder", placeholder, setPlaceholder),
        K_PROPERTY(UITextField, "clearsOnBeginEditing", clearsOnBeginEditing, setClearsOnBeginEditing),
        K_PROPERTY(UITextField, "adjustsFontSizeToFitWidth", adjustsFontSizeToFitWidth, setAdjustsFontSizeToFitWidth),
        K_PROPERTY(UITextField, "minimumFontSize", minimumFontSize, setMinimumFontSize),
        K_PROPERTY(UITextField, "background", background, setBackground),
        K_PROPERTY(UITextField, "disabledBackground", disabledBackground, setDisabledBackground),
        K_PROPERTY(UITextField, "clearButtonMode", clearButtonMode, setClearButtonMode),
        K_PROPERTY(UITextField, "leftView", leftView, setLeftView),
        K_PROPERTY(UITextField, "leftViewMode", leftViewMode, setLeftViewMode),
        K_PROPERTY(UITextField, "rightView", rightView, setRightView),
        K_PROPERTY(UITextField, "rightViewMode", rightViewMode, setRightViewMode),
        K_PROPERTY(UITextField, "inputView", inputView, setInputView),
        K_PROPERTY(UITextField, "inputAccessoryView", inputAccessoryView, setInputAccessoryView),
        // The keyboard settings the field adopts.
        K_PROPERTY(UITextField, "autocapitalizationType", autocapitalizationType, setAutocapitalizationType),
        K_PROPERTY(UITextField, "autocorrectionType", autocorrectionType, setAutocorrectionType),
        K_PROPERTY(UITextField, "spellCheckingType", spellCheckingType, setSpellCheckingType),
        K_PROPERTY(UITextField, "keyboardType", keyboardType, setKeyboardType),
        K_PROPERTY(UITextField, "keyboardAppearance", keyboardAppearance, setKeyboardAppearance),
        K_PROPERTY(UITextField, "returnKeyType", returnKeyType, setReturnKeyType),
        K_PROPERTY(UITextField, "enablesReturnKeyAutomatically", enablesReturnKeyAutomatically,
                   setEnablesReturnKeyAutomatically),
        K_PROPERTY(UITextField, "secureTextEntry", isSecureTextEntry, setSecureTextEntry),
    };
    // Attaches the table to UITextField's class object; only "secureTextEntry" uses a getter whose
    // name differs from its property name.
    NSClassSetDeclaredProperties(UITextField::classObject(), table);
}
