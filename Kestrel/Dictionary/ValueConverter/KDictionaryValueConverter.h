#pragma once
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSValue.h"

// The dictionary value converter: turns a value read from a property list (a string, a number, a date,
// data, an array or a dictionary), or an object already made, into an object of a named type. The type
// is one of the 35 names below; the dispatch compares names by text and makes the converter class of
// the type ("KDictionary" + type + "ValueConverter"), which reads `value` and stores its result.
//
// Rules every converter follows: a value already of the result class (subclasses too) is the result
// itself; a value of a kind the converter does not take, and nil, give nil; nested values go through
// convertValueToValueOfType again; dictionary entries are read by exact key; numbers and flags are read
// as the platform reads a number or a numeric string (intValueOf and the others below); points, sizes,
// rectangles and selectors come back boxed in NSValue.


// The type names, in dispatch order. Each holds its own name.
extern const Ref<NSString> KDictionaryValueTypeCLHeading;
extern const Ref<NSString> KDictionaryValueTypeCLLocation;
extern const Ref<NSString> KDictionaryValueTypeCLRegion;
extern const Ref<NSString> KDictionaryValueTypeNSArray;
extern const Ref<NSString> KDictionaryValueTypeNSDate;
extern const Ref<NSString> KDictionaryValueTypeNSDictionary;
extern const Ref<NSString> KDictionaryValueTypeNSError;
extern const Ref<NSString> KDictionaryValueTypeNSNumber;
extern const Ref<NSString> KDictionaryValueTypeNSSet;
extern const Ref<NSString> KDictionaryValueTypeNSString;
extern const Ref<NSString> KDictionaryValueTypeNSTimeZone;
extern const Ref<NSString> KDictionaryValueTypeNSOperationQueue;
extern const Ref<NSString> KDictionaryValueTypeNSURL;
extern const Ref<NSString> KDictionaryValueTypeClass;
extern const Ref<NSString> KDictionaryValueTypeSEL;
extern const Ref<NSString> KDictionaryValueTypeAVAudioPlayer;
extern const Ref<NSString> KDictionaryValueTypeAVAudioRecorder;
extern const Ref<NSString> KDictionaryValueTypeTextAttributesNSDictionary;
extern const Ref<NSString> KDictionaryValueTypeHTTPDownloadCache;
extern const Ref<NSString> KDictionaryValueTypeHTTPRequest;
extern const Ref<NSString> KDictionaryValueTypeHTTPRequestQueue;
extern const Ref<NSString> KDictionaryValueTypeUIBarButtonItem;
extern const Ref<NSString> KDictionaryValueTypeUIColor;
extern const Ref<NSString> KDictionaryValueTypeUIFont;
extern const Ref<NSString> KDictionaryValueTypeUIImage;
extern const Ref<NSString> KDictionaryValueTypeUILabel;
extern const Ref<NSString> KDictionaryValueTypeUIView;
extern const Ref<NSString> KDictionaryValueTypeKSegmentedControlButton;
extern const Ref<NSString> KDictionaryValueTypeCGPoint;
extern const Ref<NSString> KDictionaryValueTypeCGRect;
extern const Ref<NSString> KDictionaryValueTypeCGSize;
extern const Ref<NSString> KDictionaryValueTypeUIBezierPath;
extern const Ref<NSString> KDictionaryValueTypeKAnimation;
extern const Ref<NSString> KDictionaryValueTypeKAlertController;
extern const Ref<NSString> KDictionaryValueTypeUILocalNotification;

class KDictionaryValueConverter : public NSObject {
    K_CLASS(KDictionaryValueConverter, NSObject)

    // The entry point: a fresh converter of the type converts the value; nil when it does not fit. A
    // type name that is none of the 35 raises KInvalidArgumentException for "convertedValueType".
    static Id convertValueToValueOfType(const Id& value, const Ref<NSString>& type);
    template <class T>
    static Ref<T> convertValueToValueOfType(const Id& value, const Ref<NSString>& type) {
        return as<T>(convertValueToValueOfType(value, type));
    }
    // A new converter of the type, holding the value. nil for a known type whose converter family is not
    // part of this build.
    static Ref<KDictionaryValueConverter> newConverterForConvertedValueTypeWithValue(const Ref<NSString>& type,
                                                                                   const Id& value);
    // The type under which objects of the class convert (arrays, dates, dictionaries, errors, numbers,
    // sets, strings, time zones, operation queues, URLs, locations and audio players); nil for others.
    static Ref<NSString> convertedValueTypeForClass(const Class& cls);

    void initWithValue(const Id& value);
    const Id& value() const { return value_; }
    // A value that is not equal to the one held replaces it and drops the cached result.
    void setValue(const Id& value);
    // The cached result; converts first while none is cached (so a nil result converts again).
    Id convertedValue();

protected:
    KDictionaryValueConverter() = default;
    // Reads value() and stores the result with setConvertedValue. Every converter overrides it; the base
    // raises "AbstractMethodException".
    virtual void convertValue();
    void setConvertedValue(const Id& result) { convertedValue_ = result; }

    // The platform's readings of an entry as a number: a number's own value, a string's leading numeric
    // part; anything else 0 (NO).
    static int intValueOf(const Id& object);
    static NSInteger integerValueOf(const Id& object);
    static unsigned unsignedIntValueOf(const Id& object);
    static float floatValueOf(const Id& object);
    static double doubleValueOf(const Id& object);
    static bool boolValueOf(const Id& object);
    // The object parsed from JSON text ("[...]" or "{...}"), handed to the reader as UTF-32 big-endian
    // bytes; nil when the reader refuses it.
    static Id JSONObjectWithText(const Ref<NSString>& text);
    // The first of the keys that the dictionary has an entry for; nil when it has none.
    static Id firstEntry(const Ref<NSDictionary>& dictionary, std::initializer_list<const char*> keys);
    // NSValue objects, and numbers, which are value objects on the platform.
    static bool isValueObject(const Id& object) {
        return object && (object->isKindOf<NSValue>() || object->isKindOf<NSNumber>());
    }
    static bool isJSONArrayText(const Ref<NSString>& text) { return text->hasPrefix("[") && text->hasSuffix("]"); }
    static bool isJSONDictionaryText(const Ref<NSString>& text) { return text->hasPrefix("{") && text->hasSuffix("}"); }

private:
    Id value_;
    Id convertedValue_;
};

// Makes the records of the converter classes, so that the dispatch finds them by name. Called by the
// dispatch on first use; each converter family adds its classes here.
void registerDictionaryValueConverterClasses();
