/*
 * Converts a dictionary of text attributes by sending each known attribute's value through the
 * converter for its type. The attribute keys defined here are used both to look up input entries
 * and to key the output. attributeConversions supplies the key-to-type table, and convertValue
 * walks it.
 */
#include "Kestrel/Dictionary/ValueConverter/KDictionaryTextAttributesNSDictionaryValueConverter.h"

#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSString.h"

// Each of these keys is looked up in the input dictionary and written to the output under the same
// key.
const Ref<NSString> NSFontAttributeName = ns("NSFont");
const Ref<NSString> NSForegroundColorAttributeName = ns("NSColor");
const Ref<NSString> NSBackgroundColorAttributeName = ns("NSBackgroundColor");
const Ref<NSString> NSLigatureAttributeName = ns("NSLigature");
const Ref<NSString> NSKernAttributeName = ns("NSKern");
const Ref<NSString> NSStrikethroughStyleAttributeName = ns("NSStrikethrough");
const Ref<NSString> NSUnderlineStyleAttributeName = ns("NSUnderline");
const Ref<NSString> NSStrokeColorAttributeName = ns("NSStrokeColor");
const Ref<NSString> NSStrokeWidthAttributeName = ns("NSStrokeWidth");
const Ref<NSString> NSTextEffectAttributeName = ns("NSTextEffect");
const Ref<NSString> NSLinkAttributeName = ns("NSLink");
const Ref<NSString> NSBaselineOffsetAttributeName = ns("NSBaselineOffset");
const Ref<NSString> NSUnderlineColorAttributeName = ns("NSUnderlineColor");
const Ref<NSString> NSStrikethroughColorAttributeName = ns("NSStrikethroughColor");
const Ref<NSString> NSObliquenessAttributeName = ns("NSObliqueness");
const Ref<NSString> NSExpansionAttributeName = ns("NSExpansion");
const Ref<NSString> NSVerticalGlyphFormAttributeName = ns("CTVerticalForms");

K_DEFINE_CLASS(KDictionaryTextAttributesNSDictionaryValueConverter)

Ref<NSDictionary> KDictionaryTextAttributesNSDictionaryValueConverter::attributeConversions() const {
    // Builds a fresh table on each call, mapping each attribute key to the value type its entry is
    // converted through.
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
    // A value that is not a dictionary sets no converted value.
    auto dictionary = as<NSDictionary>(value());
    if (!dictionary) return;
    auto attributes = NSMutableDictionary::dictionary();
    Ref<NSDictionary> conversions = attributeConversions();
    // The loop walks the table rather than the input, so input keys outside the table are dropped.
    for (const auto& [name, type] : *conversions) {
        Id entry = dictionary->objectForKey(name);
        if (!entry) continue;
        // An entry that converts to nil is left out rather than stored.
        if (Id converted = convertValueToValueOfType(entry, as<NSString>(type))) attributes->setObjectForKey(converted, name);
    }
    // Gives an empty dictionary, not nil, when no known attribute survives.
    setConvertedValue(NSDictionary::dictionaryWithDictionary(attributes));
}
