/*
 * Builds UILabel's table of declared properties and attaches it to the UILabel class object. Each
 * K_PROPERTY entry pairs a key string with the getter and setter that copying or setting by that
 * key uses. The table is a function-local static, so it is built once and stays alive after the
 * call that hands it over.
 */
#include "Platform/Foundation/NSProperty.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIFont.h"
#include "Platform/UIKit/UIKitProperties.h"
#include "Platform/UIKit/UILabel.h"

void UILabelDeclareProperties() {
    static const NSDeclaredProperty table[] = {
        K_PROPERTY(UILabel, "text", text, setText),
        K_PROPERTY(UILabel, "font", font, setFont),
        K_PROPERTY(UILabel, "textColor", textColor, setTextColor),
        K_PROPERTY(UILabel, "shadowColor", shadowColor, setShadowColor),
        K_PROPERTY(UILabel, "shadowOffset", shadowOffset, setShadowOffset),
        K_PROPERTY(UILabel, "textAlignment", textAlignment, setTextAlignment),
        K_PROPERTY(UILabel, "lineBreakMode", lineBreakMode, setLineBreakMode),
        K_PROPERTY(UILabel, "highlightedTextColor", highlightedTextColor, setHighlightedTextColor),
        K_PROPERTY(UILabel, "highlighted", isHighlighted, setHighlighted),
        // A label answers touches only when asked to: it declares the property again.
        K_PROPERTY(UILabel, "userInteractionEnabled", isUserInteractionEnabled, setUserInteractionEnabled),
        K_PROPERTY(UILabel, "enabled", isEnabled, setEnabled),
        K_PROPERTY(UILabel, "numberOfLines", numberOfLines, setNumberOfLines),
        K_PROPERTY(UILabel, "adjustsFontSizeToFitWidth", adjustsFontSizeToFitWidth, setAdjustsFontSizeToFitWidth),
        K_PROPERTY(UILabel, "minimumScaleFactor", minimumScaleFactor, setMinimumScaleFactor),
        K_PROPERTY(UILabel, "baselineAdjustment", baselineAdjustment, setBaselineAdjustment),
    };
    // The array passed here is static, so it outlives this function and the class object may go on
    // referring to it.
    NSClassSetDeclaredProperties(UILabel::classObject(), table);
}
