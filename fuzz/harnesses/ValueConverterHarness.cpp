// The dictionary value converter over texts and property-list values: the first byte picks the type,
// the second whether the rest is a text or a property list.
#include <array>

#include "fuzz/FuzzHarnesses.h"
#include "fuzz/harnesses/FuzzValues.h"
#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"
#include "Kestrel/Misc/KException.h"
#include "Platform/Foundation/Foundation.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIFont.h"
#include "Platform/UIKit/UIImage.h"

namespace {

constexpr const char* kName = "value_converter";

struct Type {
    const Ref<NSString>* name;
    // What a result of the type is; nullptr where results of several classes are right.
    bool (*isResult)(const Id& result);
};

template <class T>
bool isA(const Id& result) {
    return result->isKindOf<T>();
}

// Numbers are value objects on the platform, and a value object is its own point, size, rectangle or
// selector value.
bool isValueObject(const Id& result) { return result->isKindOf<NSValue>() || result->isKindOf<NSNumber>(); }

const std::array<Type, 35> kTypes = {{
    {&KDictionaryValueTypeCLHeading, nullptr},
    {&KDictionaryValueTypeCLLocation, nullptr},
    {&KDictionaryValueTypeCLRegion, nullptr},
    {&KDictionaryValueTypeNSArray, isA<NSArray>},
    {&KDictionaryValueTypeNSDate, isA<NSDate>},
    {&KDictionaryValueTypeNSDictionary, isA<NSDictionary>},
    {&KDictionaryValueTypeNSError, isA<NSError>},
    {&KDictionaryValueTypeNSNumber, isA<NSNumber>},
    {&KDictionaryValueTypeNSSet, isA<NSSet>},
    {&KDictionaryValueTypeNSString, isA<NSString>},
    {&KDictionaryValueTypeNSTimeZone, isA<NSTimeZone>},
    {&KDictionaryValueTypeNSOperationQueue, isA<NSOperationQueue>},
    {&KDictionaryValueTypeNSURL, isA<NSURL>},
    {&KDictionaryValueTypeClass, nullptr},  // a class for a text, anything else as it is
    {&KDictionaryValueTypeSEL, isValueObject},
    {&KDictionaryValueTypeAVAudioPlayer, nullptr},
    {&KDictionaryValueTypeAVAudioRecorder, nullptr},
    {&KDictionaryValueTypeTextAttributesNSDictionary, isA<NSDictionary>},
    {&KDictionaryValueTypeHTTPDownloadCache, nullptr},
    {&KDictionaryValueTypeHTTPRequest, nullptr},
    {&KDictionaryValueTypeHTTPRequestQueue, nullptr},
    {&KDictionaryValueTypeUIBarButtonItem, nullptr},
    {&KDictionaryValueTypeUIColor, isA<UIColor>},
    {&KDictionaryValueTypeUIFont, isA<UIFont>},
    {&KDictionaryValueTypeUIImage, isA<UIImage>},
    {&KDictionaryValueTypeUILabel, nullptr},
    {&KDictionaryValueTypeUIView, nullptr},
    {&KDictionaryValueTypeKSegmentedControlButton, nullptr},
    {&KDictionaryValueTypeCGPoint, isValueObject},
    {&KDictionaryValueTypeCGRect, isValueObject},
    {&KDictionaryValueTypeCGSize, isValueObject},
    {&KDictionaryValueTypeUIBezierPath, nullptr},
    {&KDictionaryValueTypeKAnimation, nullptr},
    {&KDictionaryValueTypeKAlertController, nullptr},
    {&KDictionaryValueTypeUILocalNotification, nullptr},
}};

}  // namespace

int fuzzValueConverter(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const Type& type = kTypes[data[0] % kTypes.size()];
    Id value;
    if (data[1] % 2 == 0) {
        value = NSString::stringWithBytes(data + 2, size - 2, NSUTF8StringEncoding);
    } else {
        value = NSPropertyListSerialization::propertyListWithData(NSData::dataWithBytes(data + 2, size - 2),
                                                                 NSPropertyListImmutable, nullptr, nullptr);
    }
    if (!value) return 0;
    Id result;
    try {
        result = KDictionaryValueConverter::convertValueToValueOfType(value, *type.name);
    } catch (const KInvalidArgumentException& e) {
        // The one conversion of outside text that raises by design: a colour "0x..." whose digits are
        // not eight.
        bool designed = *type.name == KDictionaryValueTypeUIColor && e.reasonText().find("argument hexString") != std::string::npos;
        if (!designed) throw;
        return 0;
    }
    if (!result) return 0;
    FUZZ_CHECK(!type.isResult || type.isResult(result), kName,
               (*type.name)->utf8() + " of " + fuzzText(value) + " gave " + fuzzText(result));
    // Results are shown in log lines and sent in queries: every one has a text.
    result->description();
    return 0;
}
