// The configuration's typed getters: numbers read the way the platform reads them, and objects made by
// the dictionary value converter from the value at a key path. A merged value that the converter raises
// for is logged and the shipped value read instead, so that no setting from outside can end the program
// through its getter.
#include "Kestrel/AppFramework/Config/KAFConfig.h"

#include "Kestrel/Animation/KAnimation.h"
#include "Kestrel/AppFramework/Log/KAFLog.h"
#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"
#include "Kestrel/View/Misc/KSegmentedControlButton.h"
#include "Platform/AVFoundation/AVAudioPlayer.h"
#include "Platform/AVFoundation/AVAudioRecorder.h"
#include "Platform/CoreLocation/CLHeading.h"
#include "Platform/CoreLocation/CLLocation.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSOperationQueue.h"
#include "Platform/Foundation/NSSet.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSTimeZone.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/Foundation/NSValue.h"
#include "Platform/Network/HTTPRequest.h"
#include "Platform/Network/HTTPRequestQueue.h"
#include "Platform/System/GeometryTypes.h"
#include "Platform/UIKit/UIBarButtonItem.h"
#include "Platform/UIKit/UIBezierPath.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIFont.h"
#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UIView.h"

namespace {
// The value as a number the way the platform reads it: numbers as they are, strings by their text.
template <class R>
R numberValue(const Id& value, R (NSNumber::*fromNumber)() const, R (NSString::*fromString)() const) {
    // A nil setting gives the zero of R, so a missing key reads as false, 0 or 0.0 and never
    // raises.
    if (!value) return R{};
    // A number is read by its own accessor, so 1.9 at the path gives 1 through intValue and 1.9
    // through doubleValue.
    if (auto* number = as<NSNumber>(value.get())) return (number->*fromNumber)();
    // A string goes through the string's own conversion of the same kind, so a text value such as
    // "2.5" still reaches floatForKeyPath as a number.
    if (auto* string = as<NSString>(value.get())) return (string->*fromString)();
    // Any other kind of value, such as an array or a dictionary, also gives the zero of R instead
    // of raising.
    return R{};
}
}  // namespace

// The number getters skip the value converter, so the fallback to the shipped value below never
// applies to them; a merged value they cannot read simply gives zero.
bool KAFConfig::BOOLForKeyPath(const Ref<NSString>& keyPath) {
    return numberValue(settingForKeyPath(keyPath), &NSNumber::boolValue, &NSString::boolValue);
}

int KAFConfig::intForKeyPath(const Ref<NSString>& keyPath) {
    return numberValue(settingForKeyPath(keyPath), &NSNumber::intValue, &NSString::intValue);
}

float KAFConfig::floatForKeyPath(const Ref<NSString>& keyPath) {
    return numberValue(settingForKeyPath(keyPath), &NSNumber::floatValue, &NSString::floatValue);
}

double KAFConfig::doubleForKeyPath(const Ref<NSString>& keyPath) {
    return numberValue(settingForKeyPath(keyPath), &NSNumber::doubleValue, &NSString::doubleValue);
}

// Builds a converter for the type name and value, and returns its converted object. Raised
// std::exceptions are handled by the rule in the catch block: settings read outside a merge, or
// values the merge left as shipped, raise. A merged value that fails is logged and swapped for the
// shipped one.
Id KAFConfig::convertValueToValueOfType(const Id& value, const Ref<NSString>& typeName,
                                        const Ref<NSString>& keyPath) {
    // A type name that is none of the converter's is the caller's mistake: that raises as ever.
    Ref<KDictionaryValueConverter> converter =
        KDictionaryValueConverter::newConverterForConvertedValueTypeWithValue(typeName, value);
    // When no converter is made, the getter gives nil and does not raise.
    if (!converter) return nullptr;
    // Only exceptions derived from std::exception are caught here; anything else passes straight
    // through.
    try {
        return converter->convertedValue();
    } catch (const std::exception&) {
        // The shipped configuration's own value is the program's mistake: it raises. One that a merge
        // brought (a class the program lacks, an option of the wrong kind, a sound that is not there, ...)
        // gives way to the shipped value at the path.
        if (!merged_ || readingShipped_ || !keyPath) throw;
        // The value at the same key path in the configuration as shipped, kept by
        // fileDictionaryAccessor before any write or merge.
        Id shipped = shippedObjectForKeyPath(keyPath);
        // When the failing value equals the shipped one, the merge did not bring it, so it is the
        // shipped configuration's own mistake and raises. Two nil values do not count as equal
        // here.
        if (shipped && value && shipped->isEqual(value)) throw;
        // The message names the type and key path that failed, under the "configuration" tag, so
        // the bad merged setting can be found without the program ending.
        KAFLogMessage(this,
                      NSString::stringWithFormat("/%@/%s the merged setting at %@ makes no %@; the shipped value is "
                                                 "read",
                                                 className(), "objectOfValueType:forKeyPath:", keyPath, typeName),
                      nsarray({"configuration"}), ns(3));
        // A key path the shipped configuration lacks gives nil, so a setting that only a merge
        // added reads as absent once it fails.
        if (!shipped) return nullptr;
        // This second conversion is outside the try, so a shipped value that fails to convert
        // raises, as any shipped mistake does.
        return KDictionaryValueConverter::newConverterForConvertedValueTypeWithValue(typeName, shipped)->convertedValue();
    }
}

// Each typed getter casts the converted object with as<>, so an object of another class comes back
// nil rather than raising. A missing key also gives nil unless the converter raises.
Ref<UIColor> KAFConfig::UIColorForKeyPath(const Ref<NSString>& keyPath) {
    return as<UIColor>(objectOfValueTypeForKeyPath(KDictionaryValueTypeUIColor, keyPath));
}

Ref<UIFont> KAFConfig::UIFontForKeyPath(const Ref<NSString>& keyPath) {
    return as<UIFont>(objectOfValueTypeForKeyPath(KDictionaryValueTypeUIFont, keyPath));
}

Ref<UIImage> KAFConfig::UIImageForKeyPath(const Ref<NSString>& keyPath) {
    return as<UIImage>(objectOfValueTypeForKeyPath(KDictionaryValueTypeUIImage, keyPath));
}

Ref<CLLocation> KAFConfig::CLLocationForKeyPath(const Ref<NSString>& keyPath) {
    return as<CLLocation>(objectOfValueTypeForKeyPath(KDictionaryValueTypeCLLocation, keyPath));
}

Ref<CLHeading> KAFConfig::CLHeadingForKeyPath(const Ref<NSString>& keyPath) {
    return as<CLHeading>(objectOfValueTypeForKeyPath(KDictionaryValueTypeCLHeading, keyPath));
}

Ref<AVAudioPlayer> KAFConfig::AVAudioPlayerForKeyPath(const Ref<NSString>& keyPath) {
    return as<AVAudioPlayer>(objectOfValueTypeForKeyPath(KDictionaryValueTypeAVAudioPlayer, keyPath));
}

// Like the other object getters, it inherits the shipped fallback: a merged recorder setting that
// fails to convert yields the shipped recorder, or nil if none ships.
Ref<AVAudioRecorder> KAFConfig::AVAudioRecorderForKeyPath(const Ref<NSString>& keyPath) {
    return as<AVAudioRecorder>(objectOfValueTypeForKeyPath(KDictionaryValueTypeAVAudioRecorder, keyPath));
}

Ref<NSTimeZone> KAFConfig::NSTimeZoneForKeyPath(const Ref<NSString>& keyPath) {
    return as<NSTimeZone>(objectOfValueTypeForKeyPath(KDictionaryValueTypeNSTimeZone, keyPath));
}

Ref<NSError> KAFConfig::NSErrorForKeyPath(const Ref<NSString>& keyPath) {
    return as<NSError>(objectOfValueTypeForKeyPath(KDictionaryValueTypeNSError, keyPath));
}

Ref<NSDictionary> KAFConfig::textAttributesNSDictionaryForKeyPath(const Ref<NSString>& keyPath) {
    return as<NSDictionary>(objectOfValueTypeForKeyPath(KDictionaryValueTypeTextAttributesNSDictionary, keyPath));
}

Ref<KSegmentedControlButton> KAFConfig::KSegmentedControlButtonForKeyPath(const Ref<NSString>& keyPath) {
    return as<KSegmentedControlButton>(objectOfValueTypeForKeyPath(KDictionaryValueTypeKSegmentedControlButton, keyPath));
}

Ref<UIBarButtonItem> KAFConfig::UIBarButtonItemForKeyPath(const Ref<NSString>& keyPath) {
    return as<UIBarButtonItem>(objectOfValueTypeForKeyPath(KDictionaryValueTypeUIBarButtonItem, keyPath));
}

Ref<UIView> KAFConfig::UIViewForKeyPath(const Ref<NSString>& keyPath) {
    return as<UIView>(objectOfValueTypeForKeyPath(KDictionaryValueTypeUIView, keyPath));
}

Ref<UIBezierPath> KAFConfig::UIBezierPathForKeyPath(const Ref<NSString>& keyPath) {
    return as<UIBezierPath>(objectOfValueTypeForKeyPath(KDictionaryValueTypeUIBezierPath, keyPath));
}

Ref<KAnimation> KAFConfig::KAnimationForKeyPath(const Ref<NSString>& keyPath) {
    return as<KAnimation>(objectOfValueTypeForKeyPath(KDictionaryValueTypeKAnimation, keyPath));
}

Ref<HTTPRequest> KAFConfig::HTTPRequestForKeyPath(const Ref<NSString>& keyPath) {
    return as<HTTPRequest>(objectOfValueTypeForKeyPath(KDictionaryValueTypeHTTPRequest, keyPath));
}

Ref<HTTPRequestQueue> KAFConfig::HTTPRequestQueueForKeyPath(const Ref<NSString>& keyPath) {
    return as<HTTPRequestQueue>(objectOfValueTypeForKeyPath(KDictionaryValueTypeHTTPRequestQueue, keyPath));
}

// The one path for every converted getter: settingForKeyPath supplies the value, and the key path
// is passed on so a failed merged value can be looked up in the shipped configuration.
Id KAFConfig::objectOfValueTypeForKeyPath(const Ref<NSString>& typeName, const Ref<NSString>& keyPath) {
    return convertValueToValueOfType(settingForKeyPath(keyPath), typeName, keyPath);
}

// Geometry comes back boxed in an NSValue; a nil or non-NSValue result gives CGPointZero, so a
// missing point and an explicit zero point read alike.
CGPoint KAFConfig::CGPointForKeyPath(const Ref<NSString>& keyPath) {
    auto value = as<NSValue>(objectOfValueTypeForKeyPath(ns("KDictionaryValueTypeCGPoint"), keyPath));
    return value ? value->CGPointValue() : CGPointZero;
}

// As with points, a rectangle that is missing or fails to box gives CGRectZero.
CGRect KAFConfig::CGRectForKeyPath(const Ref<NSString>& keyPath) {
    auto value = as<NSValue>(objectOfValueTypeForKeyPath(ns("KDictionaryValueTypeCGRect"), keyPath));
    return value ? value->CGRectValue() : CGRectZero;
}

CGSize KAFConfig::CGSizeForKeyPath(const Ref<NSString>& keyPath) {
    auto value = as<NSValue>(objectOfValueTypeForKeyPath(ns("KDictionaryValueTypeCGSize"), keyPath));
    return value ? value->CGSizeValue() : CGSizeZero;
}

// The converted object is cast to NSClass; a class name that yields no class gives nil.
Class KAFConfig::classForKeyPath(const Ref<NSString>& keyPath) {
    return as<NSClass>(objectOfValueTypeForKeyPath(ns("KDictionaryValueTypeClass"), keyPath));
}

// Goes through the converter like the other objects, so a value at the path that is not an array
// reaches the caller as nil once cast.
Ref<NSArray> KAFConfig::NSArrayForKeyPath(const Ref<NSString>& keyPath) {
    return as<NSArray>(objectOfValueTypeForKeyPath(ns("KDictionaryValueTypeNSArray"), keyPath));
}

Ref<NSDate> KAFConfig::NSDateForKeyPath(const Ref<NSString>& keyPath) {
    return as<NSDate>(objectOfValueTypeForKeyPath(ns("KDictionaryValueTypeNSDate"), keyPath));
}

Ref<NSDictionary> KAFConfig::NSDictionaryForKeyPath(const Ref<NSString>& keyPath) {
    return as<NSDictionary>(objectOfValueTypeForKeyPath(ns("KDictionaryValueTypeNSDictionary"), keyPath));
}

// Returns the raw setting with no conversion and no type check, so a string stored at the path
// comes back as a string, not an NSNumber.
Id KAFConfig::NSNumberForKeyPath(const Ref<NSString>& keyPath) { return settingForKeyPath(keyPath); }

Ref<NSOperationQueue> KAFConfig::NSOperationQueueForKeyPath(const Ref<NSString>& keyPath) {
    return as<NSOperationQueue>(objectOfValueTypeForKeyPath(ns("KDictionaryValueTypeNSOperationQueue"), keyPath));
}

Ref<NSURL> KAFConfig::NSURLForKeyPath(const Ref<NSString>& keyPath) {
    return as<NSURL>(objectOfValueTypeForKeyPath(ns("KDictionaryValueTypeNSURL"), keyPath));
}

Ref<NSSet> KAFConfig::NSSetForKeyPath(const Ref<NSString>& keyPath) {
    return as<NSSet>(objectOfValueTypeForKeyPath(ns("KDictionaryValueTypeNSSet"), keyPath));
}

// An empty SEL stands for a missing or unconverted selector, so callers test it before use.
SEL KAFConfig::selectorForKeyPath(const Ref<NSString>& keyPath) {
    auto value = as<NSValue>(objectOfValueTypeForKeyPath(ns("KDictionaryValueTypeSEL"), keyPath));
    return value ? value->selectorValue() : SEL();
}
