/*
 * Registers UIControl's five properties under their names, each tied to its getter and setter, so
 * that they can be read and written by name.
 */
#include "Platform/Foundation/NSProperty.h"
#include "Platform/UIKit/UIControl.h"
#include "Platform/UIKit/UIKitProperties.h"

void UIControlDeclareProperties() {
    // The table is static, so it outlives this call.
    static const NSDeclaredProperty table[] = {
        K_PROPERTY(UIControl, "enabled", isEnabled, setEnabled),
        K_PROPERTY(UIControl, "selected", isSelected, setSelected),
        K_PROPERTY(UIControl, "highlighted", isHighlighted, setHighlighted),
        K_PROPERTY(UIControl, "contentVerticalAlignment", contentVerticalAlignment, setContentVerticalAlignment),
        K_PROPERTY(UIControl, "contentHorizontalAlignment", contentHorizontalAlignment, setContentHorizontalAlignment),
    };
    NSClassSetDeclaredProperties(UIControl::classObject(), table);
}
