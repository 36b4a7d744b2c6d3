#pragma once
// Text attributes: a new dictionary of the entries whose names attributeConversions lists, each
// converted through its type; other entries are dropped.

#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"

// The platform's text-attribute names, whose texts configurations use as keys.
inline const Ref<NSString> NSFontAttributeName = ns("NSFont");
inline const Ref<NSString> NSForegroundColorAttributeName = ns("NSColor");
inline const Ref<NSString> NSBackgroundColorAttributeName = ns("NSBackgroundColor");
inline const Ref<NSString> NSLigatureAttributeName = ns("NSLigature");
inline const Ref<NSString> NSKernAttributeName = ns("NSKern");
inline const Ref<NSString> NSStrikethroughStyleAttributeName = ns("NSStrikethrough");
inline const Ref<NSString> NSUnderlineStyleAttributeName = ns("NSUnderline");
inline const Ref<NSString> NSStrokeColorAttributeName = ns("NSStrokeColor");
inline const Ref<NSString> NSStrokeWidthAttributeName = ns("NSStrokeWidth");
inline const Ref<NSString> NSTextEffectAttributeName = ns("NSTextEffect");
inline const Ref<NSString> NSLinkAttributeName = ns("NSLink");
inline const Ref<NSString> NSBaselineOffsetAttributeName = ns("NSBaselineOffset");
inline const Ref<NSString> NSUnderlineColorAttributeName = ns("NSUnderlineColor");
inline const Ref<NSString> NSStrikethroughColorAttributeName = ns("NSStrikethroughColor");
inline const Ref<NSString> NSObliquenessAttributeName = ns("NSObliqueness");
inline const Ref<NSString> NSExpansionAttributeName = ns("NSExpansion");
inline const Ref<NSString> NSVerticalGlyphFormAttributeName = ns("CTVerticalForms");

class KDictionaryTextAttributesNSDictionaryValueConverter : public KDictionaryValueConverter {
    K_CLASS(KDictionaryTextAttributesNSDictionaryValueConverter, KDictionaryValueConverter)

    // A new table from attribute name to the type its value converts through.
    Ref<NSDictionary> attributeConversions() const;

protected:
    KDictionaryTextAttributesNSDictionaryValueConverter() = default;
    void convertValue() override;
};
