/*
 * Turns a configuration value into a bar button item: an item passes through, a dictionary is read
 * once to choose the constructor and then once more for each optional property, and any other
 * value leaves no converted value. The constructor is chosen by which key is present, not by
 * whether its entry converts, so a "customView" that yields no view still wins over "image" and
 * "title". Properties are applied after construction, so a "style" entry overrides the plain style
 * the constructors are given.
 */
#include "Kestrel/Dictionary/ValueConverter/KDictionaryUIBarButtonItemValueConverter.h"

#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSValue.h"
#include "Platform/UIKit/UIBarButtonItem.h"
#include "Platform/UIKit/UIGeometry.h"
#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UIView.h"

K_DEFINE_CLASS(KDictionaryUIBarButtonItemValueConverter)

void KDictionaryUIBarButtonItemValueConverter::convertValue() {
    const Id& value = this->value();
    // An existing item is returned untouched; none of the dictionary entries below apply to it.
    if (value && value->isKindOf<UIBarButtonItem>()) return setConvertedValue(value);
    auto description = as<NSDictionary>(value);
    if (!description) return;

    // The first of the four kinds that the description names makes the item.
    Ref<UIBarButtonItem> item;
    if (Id entry = description->objectForKey("customView")) {
        item = UIBarButtonItem::itemWithCustomView(convertValueToValueOfType<UIView>(entry, KDictionaryValueTypeUIView));
    } else if (Id entry = description->objectForKey("barButtonSystemItem")) {
        // The integer is cast to the system-item enumeration without a range check.
        item = UIBarButtonItem::itemWithBarButtonSystemItem(static_cast<UIBarButtonSystemItem>(integerValueOf(entry)),
                                                            nullptr, SEL());
    } else if (Id entry = description->objectForKey("image")) {
        item = UIBarButtonItem::itemWithImage(convertValueToValueOfType<UIImage>(entry, KDictionaryValueTypeUIImage),
                                              UIBarButtonItemStylePlain, nullptr, SEL());
    } else {
        item = UIBarButtonItem::itemWithTitle(as<NSString>(description->objectForKey("title")),
                                              UIBarButtonItemStylePlain, nullptr, SEL());
    }

    if (Id entry = description->objectForKey("style")) {
        item->setStyle(static_cast<UIBarButtonItemStyle>(integerValueOf(entry)));
    }
    if (Id entry = description->objectForKey("width")) item->setWidth(floatValueOf(entry));
    // The target is stored as the raw entry, with no conversion.
    if (Id entry = description->objectForKey("target")) item->setTarget(entry);
    if (Id entry = description->objectForKey("action")) {
        auto selector = convertValueToValueOfType<NSValue>(entry, KDictionaryValueTypeSEL);
        // Both checks are needed: the conversion can give nil, and a value holding an empty
        // selector leaves the item's action as it was.
        if (selector && selector->selectorValue()) item->setAction(selector->selectorValue());
    }
    if (Id entry = description->objectForKey("enabled")) item->setEnabled(boolValueOf(entry));
    if (Id entry = description->objectForKey("tag")) item->setTag(integerValueOf(entry));
    // Insets are read from their text only: another value has no insets to give.
    if (auto text = as<NSString>(description->objectForKey("imageInsets"))) {
        item->setImageInsets(UIEdgeInsetsFromString(text));
    }
    // An empty dictionary still reaches this point through the title branch, giving an untitled
    // plain item.
    setConvertedValue(item);
}
