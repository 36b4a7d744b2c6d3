#include "Kestrel/Dictionary/ValueConverter/KDictionaryTextAttributesNSDictionaryValueConverter.h"

K_DEFINE_CLASS(KDictionaryTextAttributesNSDictionaryValueConverter)

Ref<NSDictionary> KDictionaryTextAttributesNSDictionaryValueConverter::attributeConversions() const {
    return nsdict({
        {NSFontAttributeName, KDictionaryValueTypeUIFont},
        {NSForegroundColorAttributeName, KDictionaryValueTypeUIColor},
        {NSBackgroundColorAttributeName, KDictionaryValueTypeUIColor},
        {NSLigatureAttributeName, KDictionaryValueTypeNSNumber},
        {NSKernAttributeName, KDictionaryValueTypeNSNumber},
        {NSStrikethroughStyleAttributeName, KDictionaryValueTypeNSNumber},
        {NSUnderlineStyleAttributeName, KDictionaryValueTypeNSNumber},
        {NSStrokeColorAttributeName, KDictionaryValueTypeUIColor},
        {NSStrokeWidthAttributeName, KDictionaryValueTypeNSNumber},
        {NSTextEffectAttributeName, KDictionaryValueTypeNSString},
        {NSLinkAttributeName, KDictionaryValueTypeNSURL},
        {NSBaselineOffsetAttributeName, KDictionaryValueTypeNSNumber},
        {NSUnderlineColorAttributeName, KDictionaryValueTypeUIColor},
        {NSStrikethroughColorAttributeName, KDictionaryValueTypeUIColor},
        {NSObliquenessAttributeName, KDictionaryValueTypeNSNumber},
        {NSExpansionAttributeName, KDictionaryValueTypeNSNumber},
        {NSVerticalGlyphFormAttributeName, KDictionaryValueTypeNSNumber},
    });
}

void KDictionaryTextAttributesNSDictionaryValueConverter::convertValue() {
    auto dictionary = as<NSDictionary>(value());
    if (!dictionary) return;
    auto attributes = NSMutableDictionary::dictionary();
    Ref<NSDictionary> conversions = attributeConversions();
    for (const auto& [name, type] : *conversions) {
        Id entry = dictionary->objectForKey(name);
        if (!entry) continue;
        if (Id converted = convertValueToValueOfType(entry, as<NSString>(type))) attributes->setObjectForKey(converted, name);
    }
    setConvertedValue(NSDictionary::dictionaryWithDictionary(attributes));
}
