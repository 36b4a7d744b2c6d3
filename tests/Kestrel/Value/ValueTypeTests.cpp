/*
 * Checks the registries behind KValueConverter. It covers the subtype classes each value type
 * lists, each type's C type encoding, and how a class maps to the value type of its nearest listed
 * ancestor. It also checks that converters exist only for exact pairs of types, that a converter
 * caches its output, and that arrays of a class drop elements that fail. A death test inspects the
 * registries in fresh processes with kit registration switched off, to show they fill themselves
 * on first use. A fixture test covers KAssignPropertiesFromObjectToObject, which copies only
 * properties the source's own class declares.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <tuple>

#include "Kestrel/Misc/KException.h"
#include "Kestrel/Value/KMiscFunctions.h"
#include "Kestrel/Value/KValue.h"
#include "Kestrel/Value/KValueConverter.h"
#include "Kestrel/Value/KValueType.h"
#include "Kestrel/View/Misc/KEnhancedUITextField.h"
#include "Kestrel/View/Misc/KTypingAnimatedTextView.h"
#include "Platform/Foundation/Foundation.h"
#include "Platform/UIKit/UIKit.h"
#include "tests/support/UITestCase.h"

namespace {

// The names of the classes in a set of value-type classes.
std::set<std::string> namesOf(const Ref<NSSet>& classes) {
    // A set compares regardless of the registry's order, so the expectations need no particular
    // order.
    std::set<std::string> names;
    for (const Id& cls : *classes) names.insert(as<NSClass>(cls)->name());
    return names;
}

TEST(TypedValueRegistriesDeathTest, AnswerInFullBeforeTheFirstConversion) {
    // Each check runs in a fresh process of this program, in which nothing has been converted yet and
    // no kit has registered its classes (KESTREL_TEST_UNREGISTERED), so that only the registries' own
    // fill can make them complete.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Set before the death tests so each child process inherits it. The threadsafe style re-runs
    // the program from the start in the child, so each child also begins with nothing converted.
    setenv("KESTREL_TEST_UNREGISTERED", "1", 1);
    // The guard removes the variable when the test ends, even on failure, so later tests in this
    // process see kits registered as usual.
    struct Unset {
        ~Unset() { unsetenv("KESTREL_TEST_UNREGISTERED"); }
    } unset;
    // _Exit ends the child at once with the check's outcome as its exit code, skipping destructors
    // and exit handlers; the parent expects code 0.
    EXPECT_EXIT(std::_Exit(KValueTypeNSObject::subValueTypeClasses()->count() == 27 ? 0 : 1),
                ::testing::ExitedWithCode(0), "");
    // The same check for the converter class list, which must reach its full count on first use.
    EXPECT_EXIT(std::_Exit(KValueConverter::converterClasses()->count() == 45 ? 0 : 1), ::testing::ExitedWithCode(0),
                "");
}

TEST(TypedValueTypes, SubtypesAndEncodings) {
    // Registers the value classes, so the subtype sets below can include the kit's text field
    // type.
    registerValueClasses();
    // A subtype set holds the type's own class and every registered type beneath it, so the
    // UIControl set has four names, itself included.
    EXPECT_EQ(namesOf(KValueTypeUIControl::subValueTypeClasses()),
              (std::set<std::string>{"KValueTypeUIControl", "KValueTypeUIButton", "KValueTypeUITextField",
                                     "KValueTypeKEnhancedUITextField"}));
    EXPECT_EQ(namesOf(KValueTypeNSValue::subValueTypeClasses()),
              (std::set<std::string>{"KValueTypeNSValue", "KValueTypeNSNumber"}));
    // A structure type with no registered subtypes lists only itself.
    EXPECT_EQ(namesOf(KValueTypeCGRect::subValueTypeClasses()), (std::set<std::string>{"KValueTypeCGRect"}));

    // Encodings use the Objective-C type letters. The enum and autoresizing types share the
    // integer encodings. Structures spell out float fields. Object types are written as a
    // structure holding one class.
    const std::pair<Ref<KValueType>, const char*> encodings[] = {
        {KValueTypeInt::valueType(), "i"},
        {KValueTypeEnum::valueType(), "i"},
        {KValueTypeNSUInteger::valueType(), "I"},
        {KValueTypeUIViewAutoresizing::valueType(), "I"},
        {KValueTypeClass::valueType(), "#"},
        {KValueTypeSEL::valueType(), ":"},
        {KValueTypeCGPoint::valueType(), "{CGPoint=ff}"},
        {KValueTypeCGSize::valueType(), "{CGSize=ff}"},
        {KValueTypeCGRect::valueType(), "{CGRect={CGPoint=ff}{CGSize=ff}}"},
        {KValueTypeCGAffineTransform::valueType(), "{CGAffineTransform=ffffff}"},
        {KValueTypeCATransform3D::valueType(), "{CATransform3D=ffffffffffffffff}"},
        {KValueTypeUIEdgeInsets::valueType(), "{UIEdgeInsets=ffff}"},
        {KValueTypeUIOffset::valueType(), "{UIOffset=ff}"},
        {KValueTypeNSObject::valueType(), "{NSObject=#}"},
        {KValueTypeUIColor::valueType(), "{UIColor=#}"},
        {KValueTypeKEnhancedUITextField::valueType(), "{KEnhancedUITextField=#}"},
        {KValueTypeKTypingAnimatedTextView::valueType(), "{KTypingAnimatedTextView=#}"},
    };
    for (const auto& [type, encoding] : encodings) EXPECT_EQ(type->cType()->utf8(), encoding);
    // The base KValueType has no encoding of its own and throws KAbstractMethodException when
    // asked.
    EXPECT_THROW(KValueType::valueTypeOfClass(KValueType::classObject())->cTypeCString(), KAbstractMethodException);

    // One shared instance per class; subtypes by class, not by object class.
    EXPECT_EQ(KValueTypeUIButton::valueType(), KValueTypeUIButton::valueType());
    // The Ref wrappers compare the shared instances by identity, so different type classes give
    // different instances.
    EXPECT_NE(Ref<KValueType>(KValueTypeUIButton::valueType()), Ref<KValueType>(KValueTypeUIView::valueType()));
    // Subtyping follows the type classes: the button type is under the view type and not the
    // reverse, and every type counts as a subtype of itself.
    EXPECT_TRUE(KValueTypeUIButton::valueType()->isSubtypeOfType(KValueTypeUIView::valueType()));
    EXPECT_FALSE(KValueTypeUIView::valueType()->isSubtypeOfType(KValueTypeUIButton::valueType()));
    EXPECT_TRUE(KValueTypeUIView::valueType()->isSubtypeOfType(KValueTypeUIView::valueType()));
    // Structure types have no object class, while object types name theirs.
    EXPECT_EQ(KValueTypeCGRect::valueType()->objectClass(), nullptr);
    EXPECT_EQ(KValueTypeUILabel::valueType()->objectClass(), UILabel::classObject());
}

TEST(TypedValueTypes, TypeOfAClassIsItsNearestListedAncestor) {
    // Each class, the listed class above it that the class tree must put it under (as the platform's does),
    // and its value type: that of the most specific listed ancestor.
    const std::tuple<Class, Class, Ref<KValueType>> cases[] = {
        {KEnhancedUITextField::classObject(), UITextField::classObject(), KValueTypeKEnhancedUITextField::valueType()},
        {UISwitch::classObject(), UIControl::classObject(), KValueTypeUIControl::valueType()},
        {NSMutableDictionary::classObject(), NSDictionary::classObject(), KValueTypeNSDictionary::valueType()},
        {NSMutableString::classObject(), NSString::classObject(), KValueTypeNSString::valueType()},
        {NSNumber::classObject(), NSValue::classObject(), KValueTypeNSNumber::valueType()},
        {NSValue::classObject(), NSObject::classObject(), KValueTypeNSValue::valueType()},
        {UITableView::classObject(), UIView::classObject(), KValueTypeUIView::valueType()},
        {KTypingAnimatedTextView::classObject(), UIView::classObject(), KValueTypeKTypingAnimatedTextView::valueType()},
        {UIViewController::classObject(), UIResponder::classObject(), KValueTypeUIResponder::valueType()},
        {NSSet::classObject(), NSObject::classObject(), KValueTypeNSObject::valueType()},
    };
    // The first check guards the premise, so that a wrong type from the second check is not blamed
    // on a changed class tree. NSSet has no listed type of its own and falls to the NSObject type.
    for (const auto& [cls, base, type] : cases) {
        EXPECT_TRUE(cls->isSubclassOfClass(base)) << cls->name();
        EXPECT_EQ(KValueConverter_valueTypeForClass(cls), type) << cls->name();
    }
    // A null class gives no type.
    EXPECT_EQ(KValueConverter_valueTypeForClass(nullptr), nullptr);
}

TEST(TypedConverterRegistry, ExactPairsOnly) {
    // The same type answers the very object; a pair without a converter answers nil, with no fallback to
    // the base types of either side.
    auto text = ns("text");
    // The same type in and out returns the very object, checked by identity.
    EXPECT_EQ(KValueConverter_convertNSObjectWithOutputValueClass(text, NSString::classObject()), text);
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    EXPECT_EQ(KValueConverter_convert<UIButton>(button), button);
    // There is no converter from a button to a view, even though UIButton is a UIView, so the
    // conversion gives nil.
    EXPECT_EQ(KValueConverter_convert<UIView>(button), nullptr);
    EXPECT_EQ(KValueConverter_newConverter(KValueTypeUIButton::valueType(), KValueTypeUIView::valueType()), nullptr);
    // A number converts as a number: the value converters of its base type do not apply.
    EXPECT_NE(KValueConverter_convert<UIColor>(NSNumber::numberWithUnsignedInt(0xFF0000FFu)), nullptr);
    // Lookup uses the input's own type: NSNumber to UIColor exists while NSValue to UIColor does
    // not, so no lookup climbs to base types.
    EXPECT_EQ(KValueConverter_newConverter(KValueTypeNSValue::valueType(), KValueTypeUIColor::valueType()), nullptr);
    // Nothing to convert, or a class without a type.
    EXPECT_EQ(KValueConverter_convert<UIColor>(nullptr), nullptr);
    // A null output class gives nil.
    EXPECT_EQ(KValueConverter_convertNSObjectWithOutputValueClass(text, nullptr), nullptr);

    // The converter list is ordered, with a fixed count and first entry.
    Ref<NSArray> classes = KValueConverter::converterClasses();
    EXPECT_EQ(classes->count(), 45u);
    EXPECT_EQ(as<NSClass>(classes->firstObject())->name(), "KValueConverterNSStringToCGPoint");
}

TEST(TypedConverterRegistry, ConverterCachesItsOutputUntilTheInputChanges) {
    auto converter = KValueConverter_newConverter(KValueTypeNSString::valueType(), KValueTypeUIColor::valueType());
    ASSERT_NE(converter, nullptr);
    // A fresh converter has no input, so asking for output throws.
    EXPECT_THROW(converter->outputValue(), NSException);
    converter->setInputValue(ns("red"));
    Id red = converter->outputValue();
    EXPECT_TRUE(red->isEqual(UIColor::redColor()));
    converter->setInputValue(ns("red"));  // equal: the cache stays
    // Identity shows that the cached object itself is returned, not a new equal colour.
    EXPECT_EQ(converter->outputValue(), red);
    converter->setInputValue(ns("blue"));
    EXPECT_TRUE(converter->outputValue()->isEqual(UIColor::blueColor()));
    // The base converter class has no conversion and no input type of its own; both throw.
    EXPECT_THROW(make<KValueConverter>()->convertValue(ns("x")), KAbstractMethodException);
    EXPECT_THROW(KValueConverter::inputValueType(), KAbstractMethodException);
}

TEST(TypedConverterRegistry, ArraysOfAClassLeaveOutWhatDoesNotConvert) {
    // The comma text is split and each part converted to UIColor. "chartreuse" fails and is left
    // out, leaving two colours in order.
    auto colors = KValueConverter_convertNSObjectToArrayOfClass(ns("red,0xFF00FF00,chartreuse"), UIColor::classObject());
    ASSERT_NE(colors, nullptr);
    ASSERT_EQ(colors->count(), 2u);
    EXPECT_TRUE(colors->objectAtIndex(0)->isEqual(UIColor::redColor()));
    // Text that yields no array, here text with no comma, gives nil rather than an empty array.
    EXPECT_EQ(KValueConverter_convertNSObjectToArrayOfClass(ns("plain"), UIColor::classObject()), nullptr);
}

class AssignProperties : public UITestCase {};

TEST_F(AssignProperties, CopiesOnlyTheNamedPropertiesTheSourceClassDeclares) {
    registerValueClasses();
    auto from = UILabel::labelWithFrame(CGRectMake(0, 0, 50, 20));
    from->setText(ns("copied"));
    from->setTextColor(UIColor::redColor());
    auto to = UILabel::labelWithFrame(CGRectMake(5, 5, 10, 10));
    to->setText(ns("kept"));

    // Only the listed names are considered: "missing" names no property and is skipped, and frame
    // is skipped because UILabel does not declare it.
    KAssignPropertiesFromObjectToObject(from, to, nsarray({"textColor", "frame", "missing"}));
    EXPECT_EQ(to->text()->utf8(), "kept");
    EXPECT_TRUE(to->textColor()->isEqual(UIColor::redColor()));
    EXPECT_EQ(to->frame(), CGRectMake(5, 5, 10, 10));  // declared by the view, not by the label

    // A null list copies every property the label's class declares, so the text now comes across
    // too.
    KAssignPropertiesFromObjectToObject(from, to, nullptr);
    EXPECT_EQ(to->text()->utf8(), "copied");

    // Onto an object of an unrelated class nothing is copied.
    auto field = UITextField::textFieldWithFrame(CGRectZero);
    field->setText(ns("own"));
    // The target is not a label, so none of the label class's properties are copied.
    KAssignPropertiesFromObjectToObject(from, field, nullptr);
    EXPECT_EQ(field->text()->utf8(), "own");
}

}  // namespace
