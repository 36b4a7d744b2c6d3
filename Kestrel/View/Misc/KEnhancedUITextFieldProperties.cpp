/*
 * Declares the caret colour as a named property bound to its getter and setter, so it can be read
 * or set by that name.
 */
#include "Kestrel/View/Misc/KEnhancedUITextField.h"
#include "Kestrel/View/Misc/KViewProperties.h"
#include "Platform/Foundation/NSProperty.h"
#include "Platform/UIKit/UIColor.h"

void KEnhancedUITextFieldDeclareProperties() {
    static const NSDeclaredProperty table[] = {
        K_PROPERTY(KEnhancedUITextField, "__insertionPointColor", insertionPointColor, setInsertionPointColor),
    };
    NSClassSetDeclaredProperties(KEnhancedUITextField::classObject(), table);
}
