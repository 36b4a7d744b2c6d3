#pragma once
// Segmented control buttons: a button itself; a dictionary makes a new button and applies the entries
// present: "title", "image" (through the image converter), "enabled" and "tintColor".

#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"

class KDictionaryKSegmentedControlButtonValueConverter : public KDictionaryValueConverter {
    K_CLASS(KDictionaryKSegmentedControlButtonValueConverter, KDictionaryValueConverter)

protected:
    KDictionaryKSegmentedControlButtonValueConverter() = default;
    void convertValue() override;
};
