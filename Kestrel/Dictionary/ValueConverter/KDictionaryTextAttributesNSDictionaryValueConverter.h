#pragma once
// Text attributes: a new dictionary of the entries whose names attributeConversions lists, each
// converted through its type; other entries are dropped.

#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"

// The platform's text-attribute names, whose texts configurations use as keys.
extern const Ref<NSString> NSFontAttributeName;
extern const Ref<NSString> NSForegroundColorAttributeName;
extern const Ref<NSString> NSBackgroundColorAttributeName;
extern const Ref<NSString> NSLigatureAttributeName;
extern const Ref<NSString> NSKernAttributeName;
extern const Ref<NSString> NSStrikethroughStyleAttributeName;
extern const Ref<NSString> NSUnderlineStyleAttributeName;
extern const Ref<NSString> NSStrokeColorAttributeName;
extern const Ref<NSString> NSStrokeWidthAttributeName;
extern const Ref<NSString> NSTextEffectAttributeName;
extern const Ref<NSString> NSLinkAttributeName;
extern const Ref<NSString> NSBaselineOffsetAttributeName;
extern const Ref<NSString> NSUnderlineColorAttributeName;
extern const Ref<NSString> NSStrikethroughColorAttributeName;
extern const Ref<NSString> NSObliquenessAttributeName;
extern const Ref<NSString> NSExpansionAttributeName;
extern const Ref<NSString> NSVerticalGlyphFormAttributeName;

class KDictionaryTextAttributesNSDictionaryValueConverter : public KDictionaryValueConverter {
    K_CLASS(KDictionaryTextAttributesNSDictionaryValueConverter, KDictionaryValueConverter)

    // A new table from attribute name to the type its value converts through.
    Ref<NSDictionary> attributeConversions() const;

protected:
    KDictionaryTextAttributesNSDictionaryValueConverter() = default;
    void convertValue() override;
};
