// The records of every converter class, so that the dispatch finds each one by its name.

#include "Kestrel/Dictionary/ValueConverter/KDictionaryAVAudioPlayerValueConverter.h"
#include "Kestrel/Dictionary/ValueConverter/KDictionaryAVAudioRecorderValueConverter.h"
#include "Kestrel/Dictionary/ValueConverter/KDictionaryCGPointValueConverter.h"
#include "Kestrel/Dictionary/ValueConverter/KDictionaryCGRectValueConverter.h"
#include "Kestrel/Dictionary/ValueConverter/KDictionaryCGSizeValueConverter.h"
#include "Kestrel/Dictionary/ValueConverter/KDictionaryCLHeadingValueConverter.h"
#include "Kestrel/Dictionary/ValueConverter/KDictionaryCLLocationValueConverter.h"
#include "Kestrel/Dictionary/ValueConverter/KDictionaryCLRegionValueConverter.h"
#include "Kestrel/Dictionary/ValueConverter/KDictionaryClassValueConverter.h"
#include "Kestrel/Dictionary/ValueConverter/KDictionaryHTTPDownloadCacheValueConverter.h"
#include "Kestrel/Dictionary/ValueConverter/KDictionaryHTTPRequestQueueValueConverter.h"
#include "Kestrel/Dictionary/ValueConverter/KDictionaryHTTPRequestValueConverter.h"
#include "Kestrel/Dictionary/ValueConverter/KDictionaryKAlertControllerValueConverter.h"
#include "Kestrel/Dictionary/ValueConverter/KDictionaryKAnimationValueConverter.h"
#include "Kestrel/Dictionary/ValueConverter/KDictionaryKSegmentedControlButtonValueConverter.h"
#include "Kestrel/Dictionary/ValueConverter/KDictionaryNSArrayValueConverter.h"
#include "Kestrel/Dictionary/ValueConverter/KDictionaryNSDateValueConverter.h"
#include "Kestrel/Dictionary/ValueConverter/KDictionaryNSDictionaryValueConverter.h"
#include "Kestrel/Dictionary/ValueConverter/KDictionaryNSErrorValueConverter.h"
#include "Kestrel/Dictionary/ValueConverter/KDictionaryNSNumberValueConverter.h"
#include "Kestrel/Dictionary/ValueConverter/KDictionaryNSOperationQueueValueConverter.h"
#include "Kestrel/Dictionary/ValueConverter/KDictionaryNSSetValueConverter.h"
#include "Kestrel/Dictionary/ValueConverter/KDictionaryNSStringValueConverter.h"
#include "Kestrel/Dictionary/ValueConverter/KDictionaryNSTimeZoneValueConverter.h"
#include "Kestrel/Dictionary/ValueConverter/KDictionaryNSURLValueConverter.h"
#include "Kestrel/Dictionary/ValueConverter/KDictionarySELValueConverter.h"
#include "Kestrel/Dictionary/ValueConverter/KDictionaryTextAttributesNSDictionaryValueConverter.h"
#include "Kestrel/Dictionary/ValueConverter/KDictionaryUIBarButtonItemValueConverter.h"
#include "Kestrel/Dictionary/ValueConverter/KDictionaryUIColorValueConverter.h"
#include "Kestrel/Dictionary/ValueConverter/KDictionaryUIFontValueConverter.h"
#include "Kestrel/Dictionary/ValueConverter/KDictionaryUIImageValueConverter.h"
#include "Kestrel/Dictionary/ValueConverter/KDictionaryUILabelValueConverter.h"
#include "Kestrel/Dictionary/ValueConverter/KDictionaryUILocalNotificationValueConverter.h"
#include "Kestrel/Dictionary/ValueConverter/KDictionaryUIViewValueConverter.h"
#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"
#include "Platform/AVFoundation/AVFoundationClasses.h"
#include "Platform/CoreLocation/CoreLocationClasses.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/UIKit/UILocalNotification.h"

// Runs once, through std::call_once in newConverterForConvertedValueTypeWithValue, before that
// dispatch's first class lookup by name. Each registerClasses call makes records for its type
// arguments so that NSClassFromString can find them by name. A dispatch row whose converter class
// gets no record here makes the dispatch return nil for that type, not a converter and not an
// exception.
void registerDictionaryValueConverterClasses() {
    // The base class is registered in the same call as the converters for Foundation objects,
    // classes, selectors, points, sizes, rectangles, operation queues, colors, fonts, images and
    // text attributes.
    registerClasses<KDictionaryValueConverter, KDictionaryNSArrayValueConverter, KDictionaryNSDateValueConverter,
                    KDictionaryNSDictionaryValueConverter, KDictionaryNSErrorValueConverter,
                    KDictionaryNSNumberValueConverter, KDictionaryNSSetValueConverter,
                    KDictionaryNSStringValueConverter, KDictionaryNSTimeZoneValueConverter,
                    KDictionaryNSURLValueConverter, KDictionaryClassValueConverter, KDictionarySELValueConverter,
                    KDictionaryCGPointValueConverter, KDictionaryCGRectValueConverter,
                    KDictionaryCGSizeValueConverter, KDictionaryNSOperationQueueValueConverter,
                    KDictionaryUIColorValueConverter, KDictionaryUIFontValueConverter, KDictionaryUIImageValueConverter,
                    KDictionaryTextAttributesNSDictionaryValueConverter>();
    registerClasses<KDictionaryUILabelValueConverter, KDictionaryUIViewValueConverter,
                    KDictionaryUIBarButtonItemValueConverter, KDictionaryKSegmentedControlButtonValueConverter,
                    KDictionaryKAnimationValueConverter, KDictionaryKAlertControllerValueConverter>();
    // The location, audio and local-notification converters, and the classes they name.
    registerClasses<KDictionaryCLHeadingValueConverter, KDictionaryCLLocationValueConverter,
                    KDictionaryCLRegionValueConverter, KDictionaryAVAudioPlayerValueConverter,
                    KDictionaryAVAudioRecorderValueConverter, KDictionaryUILocalNotificationValueConverter,
                    UILocalNotification>();
    // convertedValueTypeForClass looks up "CLHeading", "CLLocation" and "CLRegion" by name with
    // NSClassFromString and skips any name that has no class record at that moment.
    registerCoreLocationClasses();
    // The same lookup holds for "AVAudioPlayer" and "AVAudioRecorder" in
    // convertedValueTypeForClass.
    registerAVFoundationClasses();
    // The three HTTP rows of the dispatch table resolve only after this line has run, which the
    // call_once in the dispatch ensures before its first lookup.
    registerClasses<KDictionaryHTTPRequestValueConverter, KDictionaryHTTPRequestQueueValueConverter,
                    KDictionaryHTTPDownloadCacheValueConverter>();
}
