/*
 * Builds a label from a dictionary: an existing label passes through; otherwise a zero-frame label
 * is made and each present key is applied in a fixed order. Colours, the font and the shadow
 * offset are converted through convertValueToValueOfType by their own converters. Absent keys
 * leave the label's defaults in place; a key that is present but does not convert passes nil on.
 */
#include "Kestrel/Dictionary/ValueConverter/KDictionaryUILabelValueConverter.h"

#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSValue.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIFont.h"
#include "Platform/UIKit/UILabel.h"

K_DEFINE_CLASS(KDictionaryUILabelValueConverter)

void KDictionaryUILabelValueConverter::convertValue() {
    const Id& value = this->value();
    if (value && value->isKindOf<UILabel>()) return setConvertedValue(value);
    auto description = as<NSDictionary>(value);
    if (!description) return;

    Ref<UILabel> label = UILabel::labelWithFrame(CGRectZero);
    // One helper serves all four colour entries, so they share the colour converter.
    auto color = [](const Id& entry) { return convertValueToValueOfType<UIColor>(entry, KDictionaryValueTypeUIColor); };
    if (Id entry = description->objectForKey("autoresizingMask")) {
        label->setAutoresizingMask(static_cast<NSUInteger>(integerValueOf(entry)));
    }
    if (Id entry = description->objectForKey("backgroundColor")) label->setBackgroundColor(color(entry));
    // Text is cast, not converted: a number such as 5 gives nil and clears the text.
    if (Id entry = description->objectForKey("text")) label->setText(as<NSString>(entry));
    if (Id entry = description->objectForKey("font")) {
        label->setFont(convertValueToValueOfType<UIFont>(entry, KDictionaryValueTypeUIFont));
    }
    if (Id entry = description->objectForKey("textColor")) label->setTextColor(color(entry));
    if (Id entry = description->objectForKey("shadowColor")) label->setShadowColor(color(entry));
    if (Id entry = description->objectForKey("shadowOffset")) {
        auto size = convertValueToValueOfType<NSValue>(entry, KDictionaryValueTypeCGSize);
        // A size that does not convert sets the zero offset instead of leaving the default offset.
        label->setShadowOffset(size ? size->CGSizeValue() : CGSizeZero);
    }
    if (Id entry = description->objectForKey("textAlignment")) {
        label->setTextAlignment(static_cast<NSTextAlignment>(integerValueOf(entry)));
    }
    if (Id entry = description->objectForKey("lineBreakMode")) {
        label->setLineBreakMode(static_cast<NSLineBreakMode>(integerValueOf(entry)));
    }
    if (Id entry = description->objectForKey("highlightedTextColor")) label->setHighlightedTextColor(color(entry));
    // Flags go through boolValueOf, so numbers and the converter's usual boolean forms are
    // accepted.
    if (Id entry = description->objectForKey("highlighted")) label->setHighlighted(boolValueOf(entry));
    if (Id entry = description->objectForKey("enabled")) label->setEnabled(boolValueOf(entry));
    if (Id entry = description->objectForKey("numberOfLines")) label->setNumberOfLines(integerValueOf(entry));
    if (Id entry = description->objectForKey("adjustsFontSizeToFitWidth")) {
        label->setAdjustsFontSizeToFitWidth(boolValueOf(entry));
    }
    if (Id entry = description->objectForKey("minimumScaleFactor")) label->setMinimumScaleFactor(floatValueOf(entry));
    if (Id entry = description->objectForKey("baselineAdjustment")) {
        label->setBaselineAdjustment(static_cast<UIBaselineAdjustment>(integerValueOf(entry)));
    }
    // The label is stored even when the dictionary holds none of the keys, giving a plain
    // zero-frame label.
    setConvertedValue(label);
}
