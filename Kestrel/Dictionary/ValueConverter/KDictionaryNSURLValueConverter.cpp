#include "Kestrel/Dictionary/ValueConverter/KDictionaryNSURLValueConverter.h"

void KDictionaryNSURLValueConverter::convertValue() {
    const Id& value = this->value();
    if (value && value->isKindOf<NSURL>()) return setConvertedValue(value);
    auto text = as<NSString>(value);
    if (!text || text->length() == 0) return;
    if (text->hasPrefix("/")) return setConvertedValue(NSURL::fileURLWithPath(text));
    if (!text->hasPrefix("~/")) setConvertedValue(NSURL::URLWithString(text));
}
