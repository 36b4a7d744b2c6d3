#pragma once
// Labels: a label itself; a dictionary makes a new label of the zero frame and applies, in this order,
// the entries present: "autoresizingMask", "backgroundColor", "text", "font", "textColor", "shadowColor",
// "shadowOffset" (the zero size when the entry gives none), "textAlignment", "lineBreakMode",
// "highlightedTextColor", "highlighted", "enabled", "numberOfLines", "adjustsFontSizeToFitWidth",
// "minimumScaleFactor" and "baselineAdjustment". Colours, the font and the size go through their own
// converters; an entry that converts to nothing is applied as nil (the platform's default).

#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"

class KDictionaryUILabelValueConverter : public KDictionaryValueConverter {
    K_CLASS(KDictionaryUILabelValueConverter, KDictionaryValueConverter)

protected:
    KDictionaryUILabelValueConverter() = default;
    void convertValue() override;
};
