#pragma once
// A text field with a settable caret colour: blue when made in code, none of its own (the platform's
// tint) when it comes from an interface file, until one is set.

#include "Platform/UIKit/UITextField.h"

class KEnhancedUITextField : public UITextField {
    K_CLASS(KEnhancedUITextField, UITextField)
    static Ref<KEnhancedUITextField> textFieldWithFrame(CGRect frame);
    // Made in code: the caret is the platform's blue.
    void initWithFrame(CGRect frame) override;

    // The caret colour ("__insertionPointColor" and "set__insertionPointColor:" by name).
    Ref<UIColor> insertionPointColor() const { return insertionPointColor_; }
    void setInsertionPointColor(const Ref<UIColor>& color);
    Ref<UIColor> caretColor() const override;

    // Adds the selector names of the caret colour to the class's method table.
    static void registerMethods();

protected:
    KEnhancedUITextField() = default;

private:
    Ref<UIColor> insertionPointColor_;
};
