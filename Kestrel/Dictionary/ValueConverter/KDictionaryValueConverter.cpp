/*
 * Maps a type name to a converter class and runs it. The dispatch finds the name in a fixed table
 * by text, makes an instance of the named class through the class records, gives it the value and
 * reads its result. The first dispatch registers the converter classes once. Each converter holds
 * its input and caches a non-nil result until an unequal input replaces it, while subclasses
 * supply convertValue and store their result with setConvertedValue. Shared helpers read numbers,
 * flags, JSON text and alternative dictionary keys for the subclasses.
 */
#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"

#include <mutex>

#include "Kestrel/Misc/KException.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSJSONSerialization.h"
#include "Platform/Foundation/NSString.h"

// Each name's text is its own identifier, and the dispatch compares text with isEqual, so any
// other string with the same characters selects the same type.
const Ref<NSString> KDictionaryValueTypeCLHeading = ns("KDictionaryValueTypeCLHeading");
const Ref<NSString> KDictionaryValueTypeCLLocation = ns("KDictionaryValueTypeCLLocation");
const Ref<NSString> KDictionaryValueTypeCLRegion = ns("KDictionaryValueTypeCLRegion");
const Ref<NSString> KDictionaryValueTypeNSArray = ns("KDictionaryValueTypeNSArray");
const Ref<NSString> KDictionaryValueTypeNSDate = ns("KDictionaryValueTypeNSDate");
const Ref<NSString> KDictionaryValueTypeNSDictionary = ns("KDictionaryValueTypeNSDictionary");
const Ref<NSString> KDictionaryValueTypeNSError = ns("KDictionaryValueTypeNSError");
const Ref<NSString> KDictionaryValueTypeNSNumber = ns("KDictionaryValueTypeNSNumber");
const Ref<NSString> KDictionaryValueTypeNSSet = ns("KDictionaryValueTypeNSSet");
const Ref<NSString> KDictionaryValueTypeNSString = ns("KDictionaryValueTypeNSString");
const Ref<NSString> KDictionaryValueTypeNSTimeZone = ns("KDictionaryValueTypeNSTimeZone");
const Ref<NSString> KDictionaryValueTypeNSOperationQueue = ns("KDictionaryValueTypeNSOperationQueue");
const Ref<NSString> KDictionaryValueTypeNSURL = ns("KDictionaryValueTypeNSURL");
const Ref<NSString> KDictionaryValueTypeClass = ns("KDictionaryValueTypeClass");
const Ref<NSString> KDictionaryValueTypeSEL = ns("KDictionaryValueTypeSEL");
const Ref<NSString> KDictionaryValueTypeAVAudioPlayer = ns("KDictionaryValueTypeAVAudioPlayer");
const Ref<NSString> KDictionaryValueTypeAVAudioRecorder = ns("KDictionaryValueTypeAVAudioRecorder");
const Ref<NSString> KDictionaryValueTypeTextAttributesNSDictionary = ns("KDictionaryValueTypeTextAttributesNSDictionary");
const Ref<NSString> KDictionaryValueTypeHTTPDownloadCache = ns("KDictionaryValueTypeHTTPDownloadCache");
const Ref<NSString> KDictionaryValueTypeHTTPRequest = ns("KDictionaryValueTypeHTTPRequest");
const Ref<NSString> KDictionaryValueTypeHTTPRequestQueue = ns("KDictionaryValueTypeHTTPRequestQueue");
const Ref<NSString> KDictionaryValueTypeUIBarButtonItem = ns("KDictionaryValueTypeUIBarButtonItem");
const Ref<NSString> KDictionaryValueTypeUIColor = ns("KDictionaryValueTypeUIColor");
const Ref<NSString> KDictionaryValueTypeUIFont = ns("KDictionaryValueTypeUIFont");
const Ref<NSString> KDictionaryValueTypeUIImage = ns("KDictionaryValueTypeUIImage");
const Ref<NSString> KDictionaryValueTypeUILabel = ns("KDictionaryValueTypeUILabel");
const Ref<NSString> KDictionaryValueTypeUIView = ns("KDictionaryValueTypeUIView");
const Ref<NSString> KDictionaryValueTypeKSegmentedControlButton = ns("KDictionaryValueTypeKSegmentedControlButton");
const Ref<NSString> KDictionaryValueTypeCGPoint = ns("KDictionaryValueTypeCGPoint");
const Ref<NSString> KDictionaryValueTypeCGRect = ns("KDictionaryValueTypeCGRect");
const Ref<NSString> KDictionaryValueTypeCGSize = ns("KDictionaryValueTypeCGSize");
const Ref<NSString> KDictionaryValueTypeUIBezierPath = ns("KDictionaryValueTypeUIBezierPath");
const Ref<NSString> KDictionaryValueTypeKAnimation = ns("KDictionaryValueTypeKAnimation");
const Ref<NSString> KDictionaryValueTypeKAlertController = ns("KDictionaryValueTypeKAlertController");
const Ref<NSString> KDictionaryValueTypeUILocalNotification = ns("KDictionaryValueTypeUILocalNotification");

K_DEFINE_CLASS(KDictionaryValueConverter)

namespace {

// Holds a reference to one of the global names rather than a copy, and the converter's class name
// as text, which is resolved only when the row matches.
struct Row {
    const Ref<NSString>& type;
    const char* converterClass;
};

// The 35 types in dispatch order with the class of each one's converter.
const std::vector<Row>& dispatchTable() {
    // Built once, on the first call, and kept for the program's life; each name appears in exactly
    // one row, so the scan order never changes which row matches.
    static const std::vector<Row> rows = {
        {KDictionaryValueTypeCLHeading, "KDictionaryCLHeadingValueConverter"},
        {KDictionaryValueTypeCLLocation, "KDictionaryCLLocationValueConverter"},
        {KDictionaryValueTypeCLRegion, "KDictionaryCLRegionValueConverter"},
        {KDictionaryValueTypeNSArray, "KDictionaryNSArrayValueConverter"},
        {KDictionaryValueTypeNSDate, "KDictionaryNSDateValueConverter"},
        {KDictionaryValueTypeNSDictionary, "KDictionaryNSDictionaryValueConverter"},
        {KDictionaryValueTypeNSError, "KDictionaryNSErrorValueConverter"},
        {KDictionaryValueTypeNSNumber, "KDictionaryNSNumberValueConverter"},
        {KDictionaryValueTypeNSSet, "KDictionaryNSSetValueConverter"},
        {KDictionaryValueTypeNSString, "KDictionaryNSStringValueConverter"},
        {KDictionaryValueTypeNSTimeZone, "KDictionaryNSTimeZoneValueConverter"},
        {KDictionaryValueTypeNSOperationQueue, "KDictionaryNSOperationQueueValueConverter"},
        {KDictionaryValueTypeNSURL, "KDictionaryNSURLValueConverter"},
        {KDictionaryValueTypeClass, "KDictionaryClassValueConverter"},
        {KDictionaryValueTypeSEL, "KDictionarySELValueConverter"},
        {KDictionaryValueTypeAVAudioPlayer, "KDictionaryAVAudioPlayerValueConverter"},
        {KDictionaryValueTypeAVAudioRecorder, "KDictionaryAVAudioRecorderValueConverter"},
        {KDictionaryValueTypeTextAttributesNSDictionary, "KDictionaryTextAttributesNSDictionaryValueConverter"},
        {KDictionaryValueTypeHTTPDownloadCache, "KDictionaryHTTPDownloadCacheValueConverter"},
        {KDictionaryValueTypeHTTPRequest, "KDictionaryHTTPRequestValueConverter"},
        {KDictionaryValueTypeHTTPRequestQueue, "KDictionaryHTTPRequestQueueValueConverter"},
        {KDictionaryValueTypeUIBarButtonItem, "KDictionaryUIBarButtonItemValueConverter"},
        {KDictionaryValueTypeUIColor, "KDictionaryUIColorValueConverter"},
        {KDictionaryValueTypeUIFont, "KDictionaryUIFontValueConverter"},
        {KDictionaryValueTypeUIImage, "KDictionaryUIImageValueConverter"},
        {KDictionaryValueTypeUILabel, "KDictionaryUILabelValueConverter"},
        {KDictionaryValueTypeUIView, "KDictionaryUIViewValueConverter"},
        {KDictionaryValueTypeKSegmentedControlButton, "KDictionaryKSegmentedControlButtonValueConverter"},
        {KDictionaryValueTypeCGPoint, "KDictionaryCGPointValueConverter"},
        {KDictionaryValueTypeCGRect, "KDictionaryCGRectValueConverter"},
        {KDictionaryValueTypeCGSize, "KDictionaryCGSizeValueConverter"},
        {KDictionaryValueTypeUIBezierPath, "KDictionaryUIBezierPathValueConverter"},
        {KDictionaryValueTypeKAnimation, "KDictionaryKAnimationValueConverter"},
        {KDictionaryValueTypeKAlertController, "KDictionaryKAlertControllerValueConverter"},
        {KDictionaryValueTypeUILocalNotification, "KDictionaryUILocalNotificationValueConverter"},
    };
    return rows;
}

}  // namespace

// Makes a fresh converter on every call, so nothing is cached across calls; an unknown type raises
// inside the dispatch, and a nil converter gives nil.
Id KDictionaryValueConverter::convertValueToValueOfType(const Id& value, const Ref<NSString>& type) {
    Ref<KDictionaryValueConverter> converter = newConverterForConvertedValueTypeWithValue(type, value);
    return converter ? converter->convertedValue() : nullptr;
}

Ref<KDictionaryValueConverter> KDictionaryValueConverter::newConverterForConvertedValueTypeWithValue(
    const Ref<NSString>& type, const Id& value) {
    // std::call_once runs the registration exactly once even when several threads dispatch for the
    // first time together, and every later caller waits until it has finished.
    static std::once_flag registered;
    std::call_once(registered, registerDictionaryValueConverterClasses);
    for (const Row& row : dispatchTable()) {
        // A linear scan over the 35 rows; the first row whose name equals the type decides.
        if (!row.type->isEqual(type)) continue;
        // A converter class without a class record yields nil here, and the dispatch then returns
        // nil instead of raising.
        Class cls = NSClassFromString(row.converterClass);
        // as<> gives nil when the named class is not a KDictionaryValueConverter, so initWithValue
        // runs only on a real converter.
        auto converter = cls ? as<KDictionaryValueConverter>(cls->alloc()) : nullptr;
        if (converter) converter->initWithValue(value);
        return converter;
    }
    // Reached only when no row matched; the exception names the argument "convertedValueType" and
    // carries the unknown type.
    KInvalidArgumentException::exceptionWithArgumentName("convertedValueType", type, classObject().get(),
                                                         "newConverterForConvertedValueType:withValue:", nullptr)
        .raise();
}

// Classes are checked in list order, and the first class that cls is or inherits from gives the
// type. For example, NSMutableArray maps to KDictionaryValueTypeNSArray. Names with no class
// record are skipped.
Ref<NSString> KDictionaryValueConverter::convertedValueTypeForClass(const Class& cls) {
    if (!cls) return nullptr;
    // Only fifteen of the dispatch types have a class here; Class, SEL, the geometry, HTTP and
    // UIKit types and the rest never come from this lookup.
    static const std::pair<const char*, const Ref<NSString>*> classes[] = {
        {"CLHeading", &KDictionaryValueTypeCLHeading},   {"CLLocation", &KDictionaryValueTypeCLLocation},
        {"CLRegion", &KDictionaryValueTypeCLRegion},     {"NSArray", &KDictionaryValueTypeNSArray},
        {"NSDate", &KDictionaryValueTypeNSDate},         {"NSDictionary", &KDictionaryValueTypeNSDictionary},
        {"NSError", &KDictionaryValueTypeNSError},       {"NSNumber", &KDictionaryValueTypeNSNumber},
        {"NSSet", &KDictionaryValueTypeNSSet},           {"NSString", &KDictionaryValueTypeNSString},
        {"NSTimeZone", &KDictionaryValueTypeNSTimeZone}, {"NSOperationQueue", &KDictionaryValueTypeNSOperationQueue},
        {"NSURL", &KDictionaryValueTypeNSURL},           {"AVAudioPlayer", &KDictionaryValueTypeAVAudioPlayer},
        {"AVAudioRecorder", &KDictionaryValueTypeAVAudioRecorder},
    };
    for (const auto& [name, type] : classes) {
        Class candidate = NSClassFromString(name);
        if (candidate && cls->isSubclassOfClass(candidate)) return *type;
    }
    return nullptr;
}

// Stores the value without touching the cache, so any previous result stays in place; the dispatch
// calls it only on a new converter, whose cache is empty.
void KDictionaryValueConverter::initWithValue(const Id& value) { value_ = value; }

void KDictionaryValueConverter::setValue(const Id& value) {
    // The same object, or a non-nil value equal to the one held, keeps the cached result, so
    // setting an equal copy of a dictionary does not convert again. Setting nil over a non-nil
    // value falls through and clears the cache.
    if (value == value_ || (value && value->isEqual(value_))) return;
    value_ = value;
    convertedValue_ = nullptr;
}

Id KDictionaryValueConverter::convertedValue() {
    if (!convertedValue_) convertValue();
    return convertedValue_;
}

void KDictionaryValueConverter::convertValue() {
    // A subclass that does not override fails on its first convertedValue call, and the message
    // names the concrete class through className().
    throw NSException(ns("AbstractMethodException"),
                      NSString::stringWithFormat("Please override KDictionaryValueConverter-_convertValue in %@",
                                                 className()));
}

namespace {
// A number's reading, or a string's reading of its leading numeric part; 0 for any other object.
template <class R, class N, class S>
R numberReading(const Id& object, N numberReading, S stringReading) {
    // NSNumber is tried before NSString; the reader is a member-function pointer applied to the
    // cast object, and its result is cast to R.
    if (auto number = as<NSNumber>(object)) return static_cast<R>(((*number).*numberReading)());
    if (auto string = as<NSString>(object)) return static_cast<R>(((*string).*stringReading)());
    // R{} is 0, 0.0 or false, so nil and objects of other kinds read as zero.
    return R{};
}
}  // namespace

int KDictionaryValueConverter::intValueOf(const Id& object) {
    return numberReading<int>(object, &NSNumber::intValue, &NSString::intValue);
}

NSInteger KDictionaryValueConverter::integerValueOf(const Id& object) {
    return numberReading<NSInteger>(object, &NSNumber::integerValue, &NSString::integerValue);
}

unsigned KDictionaryValueConverter::unsignedIntValueOf(const Id& object) {
    // A string is read as a long long and then narrowed to unsigned by the static_cast, so values
    // outside the unsigned range wrap.
    return numberReading<unsigned>(object, &NSNumber::unsignedIntValue, &NSString::longLongValue);
}

float KDictionaryValueConverter::floatValueOf(const Id& object) {
    return numberReading<float>(object, &NSNumber::floatValue, &NSString::floatValue);
}

double KDictionaryValueConverter::doubleValueOf(const Id& object) {
    return numberReading<double>(object, &NSNumber::doubleValue, &NSString::doubleValue);
}

bool KDictionaryValueConverter::boolValueOf(const Id& object) {
    return numberReading<bool>(object, &NSNumber::boolValue, &NSString::boolValue);
}

// Keys are tried in the order given, so earlier keys take priority: with keys {"a", "b"} and only
// "b" present, the entry for "b" comes back. The dictionary is used through -> with no nil check.
Id KDictionaryValueConverter::firstEntry(const Ref<NSDictionary>& dictionary, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        if (Id entry = dictionary->objectForKey(key)) return entry;
    }
    return nullptr;
}

Id KDictionaryValueConverter::JSONObjectWithText(const Ref<NSString>& text) {
    // Text that is not JSON gives nil rather than stopping the program: configuration merged from the
    // server reaches this reader.
    Ref<NSData> bytes = text ? text->dataUsingEncoding(NSUTF32BigEndianStringEncoding) : nullptr;
    // A nil text, or one that yields no bytes, gives nil without calling the reader.
    return bytes ? NSJSONSerialization::JSONObjectWithData(bytes) : nullptr;
}
