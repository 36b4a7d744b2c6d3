/*
 * Passes through only a value that is already a view, subclasses included; any other value, nil
 * too, leaves the result nil.
 */
#include "Kestrel/Dictionary/ValueConverter/KDictionaryUIViewValueConverter.h"

#include "Platform/UIKit/UIView.h"

K_DEFINE_CLASS(KDictionaryUIViewValueConverter)

void KDictionaryUIViewValueConverter::convertValue() {
    const Id& value = this->value();
    if (value && value->isKindOf<UIView>()) setConvertedValue(value);
}
