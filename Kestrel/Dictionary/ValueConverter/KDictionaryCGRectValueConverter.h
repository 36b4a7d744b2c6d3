#pragma once
// Rectangles: any NSValue (numbers too) itself; a dictionary with "origin" and "size" dictionaries, or
// with "x"/"originX", "y"/"originY", "width"/"w"/"sizeWidth", "height"/"h"/"sizeHeight"; an array
// of two arrays [x, y] and [width, height], or a flat array of four numbers; brace text.

#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"

class KDictionaryCGRectValueConverter : public KDictionaryValueConverter {
    K_CLASS(KDictionaryCGRectValueConverter, KDictionaryValueConverter)

protected:
    KDictionaryCGRectValueConverter() = default;
    void convertValue() override;
};
