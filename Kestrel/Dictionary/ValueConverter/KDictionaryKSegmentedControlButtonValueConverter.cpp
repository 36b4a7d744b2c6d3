/*
 * Turns a value into a segmented control button. An existing button passes through, and a
 * dictionary makes a new button and applies only the entries it contains. Anything else sets no
 * converted value.
 */
#include "Kestrel/Dictionary/ValueConverter/KDictionaryKSegmentedControlButtonValueConverter.h"

#include "Kestrel/View/Misc/KSegmentedControlButton.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIImage.h"

K_DEFINE_CLASS(KDictionaryKSegmentedControlButtonValueConverter)

void KDictionaryKSegmentedControlButtonValueConverter::convertValue() {
    const Id& value = this->value();
    if (value && value->isKindOf<KSegmentedControlButton>()) return setConvertedValue(value);
    auto description = as<NSDictionary>(value);
    if (!description) return;

    Ref<KSegmentedControlButton> button = KSegmentedControlButton::button();
    if (Id entry = description->objectForKey("title")) button->setTitle(as<NSString>(entry));
    if (Id entry = description->objectForKey("image")) {
        // Goes through the image converter, so any form that converter reads is accepted; one that
        // converts to nil sets a nil image.
        button->setImage(convertValueToValueOfType<UIImage>(entry, KDictionaryValueTypeUIImage));
    }
    // Read with boolValueOf, so text and numbers both serve as the flag.
    if (Id entry = description->objectForKey("enabled")) button->setEnabled(boolValueOf(entry));
    if (Id entry = description->objectForKey("tintColor")) {
        button->setTintColor(convertValueToValueOfType<UIColor>(entry, KDictionaryValueTypeUIColor));
    }
    setConvertedValue(button);
}
