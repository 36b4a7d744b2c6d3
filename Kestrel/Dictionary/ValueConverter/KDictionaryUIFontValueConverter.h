#pragma once
// Fonts: a font itself; a number as the system font of that size; a font name at the system font
// size; a dictionary with "name" ("system" with "bold" or "italic", or a font name) and "size".

#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"

class KDictionaryUIFontValueConverter : public KDictionaryValueConverter {
    K_CLASS(KDictionaryUIFontValueConverter, KDictionaryValueConverter)

protected:
    KDictionaryUIFontValueConverter() = default;
    void convertValue() override;
};
