#pragma once
// Colours: a colour itself; an image as a pattern colour; a number 0xRRGGBBAA; "0x" and eight
// hexadecimal digits (other lengths raise for "hexString"); "{r, g, b, a}(RGBA)" and "{h, s, b, a}(HSBA)"
// with four components from 0 to 1 (fewer, or one that is not a finite number, give nil); a name N of
// the class method N + "Color" ("red").

#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"

class KDictionaryUIColorValueConverter : public KDictionaryValueConverter {
    K_CLASS(KDictionaryUIColorValueConverter, KDictionaryValueConverter)

protected:
    KDictionaryUIColorValueConverter() = default;
    void convertValue() override;
};
