// The dictionary value converter over texts and property-list values: the first byte picks the type,
// the second whether the rest is a text or a property list.
#include <array>

#include "fuzz/FuzzHarnesses.h"
#include "fuzz/harnesses/FuzzValues.h"
#include "Kestrel/Animation/KAnimation.h"
#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"
#include "Kestrel/Misc/KException.h"
#include "Kestrel/View/AlertController/KAlertAction.h"
#include "Kestrel/View/AlertController/KAlertController.h"
#include "Kestrel/View/Misc/KSegmentedControlButton.h"
#include "Platform/AVFoundation/AVAudioPlayer.h"
#include "Platform/AVFoundation/AVAudioRecorder.h"
#include "Platform/CoreLocation/CLHeading.h"
#include "Platform/CoreLocation/CLLocation.h"
#include "Platform/CoreLocation/CLLocationManager.h"
#include "Platform/Foundation/Foundation.h"
#include "Platform/Network/HTTPDownloadCache.h"
#include "Platform/Network/HTTPRequest.h"
#include "Platform/Network/HTTPRequestQueue.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIBarButtonItem.h"
#include "Platform/UIKit/UIBezierPath.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIFont.h"
#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UILabel.h"
#include "Platform/UIKit/UILocalNotification.h"

namespace {

constexpr const char* kValueConverterName = "value_converter";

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

const std::array<Type, 35> kConverterTypes = {{
    {&KDictionaryValueTypeCLHeading, isA<CLHeading>},
    {&KDictionaryValueTypeCLLocation, isA<CLLocation>},
    {&KDictionaryValueTypeCLRegion, isA<CLRegion>},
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
    {&KDictionaryValueTypeAVAudioPlayer, isA<AVAudioPlayer>},
    {&KDictionaryValueTypeAVAudioRecorder, isA<AVAudioRecorder>},
    {&KDictionaryValueTypeTextAttributesNSDictionary, isA<NSDictionary>},
    {&KDictionaryValueTypeHTTPDownloadCache, isA<HTTPDownloadCache>},
    {&KDictionaryValueTypeHTTPRequest, isA<HTTPRequest>},
    {&KDictionaryValueTypeHTTPRequestQueue, isA<HTTPRequestQueue>},
    {&KDictionaryValueTypeUIBarButtonItem, isA<UIBarButtonItem>},
    {&KDictionaryValueTypeUIColor, isA<UIColor>},
    {&KDictionaryValueTypeUIFont, isA<UIFont>},
    {&KDictionaryValueTypeUIImage, isA<UIImage>},
    {&KDictionaryValueTypeUILabel, isA<UILabel>},
    {&KDictionaryValueTypeUIView, isA<UIView>},
    {&KDictionaryValueTypeKSegmentedControlButton, isA<KSegmentedControlButton>},
    {&KDictionaryValueTypeCGPoint, isValueObject},
    {&KDictionaryValueTypeCGRect, isValueObject},
    {&KDictionaryValueTypeCGSize, isValueObject},
    {&KDictionaryValueTypeUIBezierPath, isA<UIBezierPath>},
    {&KDictionaryValueTypeKAnimation, isA<KAnimation>},
    {&KDictionaryValueTypeKAlertController, isA<KAlertController>},
    {&KDictionaryValueTypeUILocalNotification, isA<UILocalNotification>},
}};

// Exceptions that the converters raise by design for a bad description. A colour "0x..." whose digits are
// not eight; an animation description whose class is not a registered animation class, whose children
// are not animations or whose options the animation does not take (all KInvalidArgumentException).
bool isDesignedError(const Ref<NSString>& type, const KInvalidArgumentException& e) {
    if (type == KDictionaryValueTypeUIColor) return e.reasonText().find("argument hexString") != std::string::npos;
    // An audio player described by neither a file nor data.
    if (type == KDictionaryValueTypeAVAudioPlayer) return e.reasonText() == "Either value.URL or value.data must be set";
    // A path description naming a constructor or a building step that the path does not have.
    if (type == KDictionaryValueTypeUIBezierPath) return fuzzIsBezierPathDescriptionError(e.reasonText());
    return type == KDictionaryValueTypeKAnimation;
}

// Taps every button of the alert as a person would, with the application's URL opener and exit replaced
// so that nothing leaves the process. A URL button that cannot open and is told to fail raises
// KInvalidArgumentException by design; anything else a handler raises is a fault.
void tapEveryButton(const Ref<KAlertController>& alert, const Id& value) {
    Ref<UIApplication> application = UIApplication::sharedApplication();
    application->setOpenURLHook([](const Ref<NSURL>&) { return true; });
    application->setExitHook([](int) {});
    Ref<NSArray> actions = alert->actions();
    for (NSUInteger i = 0; actions && i < actions->count(); ++i) {
        auto action = as<KAlertAction>(actions->objectAtIndex(i));
        if (!action || !action->handler()) continue;
        try {
            action->handler()(action);
        } catch (const KInvalidArgumentException& e) {
            FUZZ_CHECK(e.reasonText().find("buttonDetails.info.URL") != std::string::npos, kValueConverterName,
                       "a button of " + fuzzText(value) + " raised " + e.reasonText());
        }
    }
    // Buttons that quit later leave their delayed quit behind: it never runs here.
    NSRunLoop::currentRunLoop()->cancelPreviousPerformRequests(application.get());
}

}  // namespace

int fuzzValueConverter(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const Type& type = kConverterTypes[data[0] % kConverterTypes.size()];
    Id value = fuzzTextOrPropertyList(data, size);
    if (!value) return 0;
    Id result;
    try {
        result = KDictionaryValueConverter::convertValueToValueOfType(value, *type.name);
    } catch (const KInvalidArgumentException& e) {
        if (!isDesignedError(*type.name, e)) throw;
        return 0;
    } catch (const KErrorException&) {
        // An audio player or recorder that the platform cannot make raises the platform's error by design.
        if (*type.name != KDictionaryValueTypeAVAudioPlayer && *type.name != KDictionaryValueTypeAVAudioRecorder) throw;
        return 0;
    }
    if (!result) return 0;
    FUZZ_CHECK(!type.isResult || type.isResult(result), kValueConverterName,
               (*type.name)->utf8() + " of " + fuzzText(value) + " gave " + fuzzText(result));
    if (auto alert = as<KAlertController>(result)) tapEveryButton(alert, value);
    // Results are shown in log lines and sent in queries: every one has a text.
    result->description();
    return 0;
}
