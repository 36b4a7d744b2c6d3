#pragma once
// Bar button items: an item itself; a dictionary makes an item from the first of "customView" (through
// the view converter), "barButtonSystemItem" (the system item of that number), "image" (plain style)
// and "title" (plain style; none when absent), without target or action, then applies the entries
// present: "style", "width", "target" (as it is), "action" (when it gives a selector), "enabled",
// "tag" and "imageInsets" (text such as {2, 0, -2, 0}; any other value is ignored).

#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"

class KDictionaryUIBarButtonItemValueConverter : public KDictionaryValueConverter {
    K_CLASS(KDictionaryUIBarButtonItemValueConverter, KDictionaryValueConverter)

protected:
    KDictionaryUIBarButtonItemValueConverter() = default;
    void convertValue() override;
};
