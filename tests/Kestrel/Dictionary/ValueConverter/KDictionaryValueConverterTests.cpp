/*
 * Checks the base converter: choosing a converter class from the text of a type name, returning
 * values that already belong to the result class, caching the converted value, and mapping classes
 * to type names. convert from ConvertedValue.h takes a value and a type name. A subclass such as
 * CountingConverter overrides convertValue, and the base calls it when convertedValue is read and
 * no cached result fits the current value.
 */
#include <gtest/gtest.h>

#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"
#include "Kestrel/Misc/KException.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSSet.h"
#include "Platform/Foundation/NSTimeZone.h"
#include "Platform/Foundation/NSURL.h"
#include "tests/Kestrel/Dictionary/ValueConverter/ConvertedValue.h"

namespace {

using kdictionary_converter_tests::convert;

// The type name is matched by its text, so a mutable string with the same characters works. A
// misspelt name throws an invalid-argument exception whose reason names the argument and the
// selector.
TEST(DictionaryValueConverter, DispatchesByTypeNameText) {
    EXPECT_EQ(convert(ns("system"), KDictionaryValueTypeNSTimeZone), NSTimeZone::systemTimeZone());
    auto typeName = NSMutableString::stringWithUTF8String("KDictionaryValueTypeNSNumber");
    EXPECT_TRUE(convert(ns("2.5"), typeName)->isEqual(ns(2.5)));
    try {
        convert(ns("x"), ns("KDictionaryValueTypeNSNumbr"));
        FAIL() << "no exception";
    } catch (const KInvalidArgumentException& e) {
        EXPECT_NE(e.reasonText().find("convertedValueType"), std::string::npos);
        EXPECT_NE(e.reasonText().find("newConverterForConvertedValueType:withValue:"), std::string::npos);
    }
    // A nil type name throws as well, rather than giving nil.
    EXPECT_THROW(convert(ns("x"), nullptr), KInvalidArgumentException);
}

// Each value already belongs to the result class of its type, so it comes back as the same object.
// For CGRect, CGSize, Class and SEL that class is a value class, so numbers and a rect value pass
// through unchanged.
TEST(DictionaryValueConverter, ValuesOfTheResultClassAreTheResultItself) {
    const std::pair<Id, Ref<NSString>> cases[] = {
        {nsarray({1}), KDictionaryValueTypeNSArray},
        {nsdict({{"a", 1}}), KDictionaryValueTypeNSDictionary},
        {NSSet::setWithObjects({ns(1)}), KDictionaryValueTypeNSSet},
        {ns(3), KDictionaryValueTypeNSNumber},
        {ns("s"), KDictionaryValueTypeNSString},
        {NSDate::date(), KDictionaryValueTypeNSDate},
        {NSTimeZone::timeZoneWithName(ns("UTC")), KDictionaryValueTypeNSTimeZone},
        {NSURL::URLWithString(ns("http://h/")), KDictionaryValueTypeNSURL},
        {NSError::errorWithDomain(ns("d"), 1, nullptr), KDictionaryValueTypeNSError},
        {NSValue::valueWithCGPoint({1, 2}), KDictionaryValueTypeCGPoint},
        {ns(5), KDictionaryValueTypeCGRect},  // numbers are value objects
        {ns(5), KDictionaryValueTypeCGSize},
        {ns(5), KDictionaryValueTypeClass},
        {NSValue::valueWithCGRect({}), KDictionaryValueTypeSEL},
    };
    for (const auto& [value, type] : cases) EXPECT_EQ(convert(value, type), value) << type->utf8();
}

// Counts calls to convertValue, so the test can see when the base reuses its cached result. The
// result is the value when it is text and nil otherwise.
class CountingConverter : public KDictionaryValueConverter {
    K_CLASS(CountingConverter, KDictionaryValueConverter)
    int conversions = 0;

protected:
    CountingConverter() = default;
    void convertValue() override {
        ++conversions;
        setConvertedValue(as<NSString>(value()));
    }
};
K_DEFINE_CLASS(CountingConverter)

TEST(DictionaryValueConverter, CachesTheResultUntilTheValueChanges) {
    auto converter = make<CountingConverter>();
    // initWithValue sets the value, and the first read of convertedValue runs convertValue once.
    converter->initWithValue(ns("a"));
    EXPECT_TRUE(converter->convertedValue()->isEqual(ns("a")));
    // A second read with an unchanged value reuses the cached result.
    converter->convertedValue();
    EXPECT_EQ(converter->conversions, 1);
    converter->setValue(ns("a"));  // equal: the result stays
    converter->convertedValue();
    EXPECT_EQ(converter->conversions, 1);
    converter->setValue(ns(1));  // a nil result converts again at every read
    converter->convertedValue();
    converter->convertedValue();
    // The count of 3 is one conversion for "a" plus one for each of the two reads of the nil
    // result for the number.
    EXPECT_EQ(converter->conversions, 3);

    // The base class has no convertValue of its own, so reading its result throws the
    // abstract-method exception with this name and reason.
    auto base = make<KDictionaryValueConverter>();
    try {
        base->convertedValue();
        FAIL() << "no exception";
    } catch (const NSException& e) {
        EXPECT_EQ(e.nameText(), "AbstractMethodException");
        EXPECT_EQ(e.reasonText(), "Please override KDictionaryValueConverter-_convertValue in KDictionaryValueConverter");
    }
}

// Mutable classes map to the type of their immutable class. A class with no type, or nil, gives
// nil.
TEST(DictionaryValueConverter, TypesOfClassesAndConverterClasses) {
    EXPECT_EQ(KDictionaryValueConverter::convertedValueTypeForClass(NSMutableArray::classObject()), KDictionaryValueTypeNSArray);
    EXPECT_EQ(KDictionaryValueConverter::convertedValueTypeForClass(NSMutableString::classObject()), KDictionaryValueTypeNSString);
    EXPECT_EQ(KDictionaryValueConverter::convertedValueTypeForClass(NSValue::classObject()), nullptr);
    EXPECT_EQ(KDictionaryValueConverter::convertedValueTypeForClass(nullptr), nullptr);
    // The new converter for the array type is the NSArray subclass, and it keeps the value
    // unconverted until the result is read.
    auto converter = KDictionaryValueConverter::newConverterForConvertedValueTypeWithValue(KDictionaryValueTypeNSArray, ns("a,b"));
    EXPECT_EQ(converter->className()->utf8(), "KDictionaryNSArrayValueConverter");
    EXPECT_EQ(converter->value()->description()->utf8(), "a,b");
}

}  // namespace
