// The typed value system over texts and property-list values: the first byte picks the output type, the
// second whether the rest is a text or a property list.
#include <array>

#include "fuzz/FuzzHarnesses.h"
#include "fuzz/harnesses/FuzzValues.h"
#include "Kestrel/Animation/KAnimation.h"
#include "Kestrel/Misc/KException.h"
#include "Kestrel/Value/KValueConverter.h"
#include "Kestrel/View/Misc/KBorderedView.h"
#include "Kestrel/View/Misc/KInformationModalView.h"
#include "Kestrel/View/Misc/KTypingAnimatedTextView.h"
#include "Platform/Foundation/Foundation.h"
#include "Platform/QuartzCore/CALayer.h"
#include "Platform/UIKit/UIKit.h"

namespace {

constexpr const char* kTypedValueName = "typed_value";

// The output types: structures and scalars by their value type, objects by their class.
const std::array<Ref<KValueType> (*)(), 10> kValueTypes = {
    [] { return Ref<KValueType>(KValueTypeCGPoint::valueType()); },
    [] { return Ref<KValueType>(KValueTypeCGSize::valueType()); },
    [] { return Ref<KValueType>(KValueTypeCGRect::valueType()); },
    [] { return Ref<KValueType>(KValueTypeUIEdgeInsets::valueType()); },
    [] { return Ref<KValueType>(KValueTypeUIOffset::valueType()); },
    [] { return Ref<KValueType>(KValueTypeCGAffineTransform::valueType()); },
    [] { return Ref<KValueType>(KValueTypeCATransform3D::valueType()); },
    [] { return Ref<KValueType>(KValueTypeUIViewAutoresizing::valueType()); },
    [] { return Ref<KValueType>(KValueTypeClass::valueType()); },
    [] { return Ref<KValueType>(KValueTypeSEL::valueType()); },
};
const std::array<const Class& (*)(), 17> kClasses = {
    UIColor::classObject,        UIFont::classObject,        UIImage::classObject,
    NSURL::classObject,          NSArray::classObject,       NSDictionary::classObject,
    CALayer::classObject,        KAnimation::classObject,    UIView::classObject,
    UIButton::classObject,       UILabel::classObject,       UITextField::classObject,
    UIImageView::classObject,    UIActivityIndicatorView::classObject, KBorderedView::classObject,
    KInformationModalView::classObject,
    KTypingAnimatedTextView::classObject,
};

}  // namespace

int fuzzTypedValue(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    Id value = fuzzTextOrPropertyList(data, size);
    if (!value) return 0;
    size_t pick = data[0] % (kValueTypes.size() + kClasses.size());
    Class outputClass = pick < kValueTypes.size() ? nullptr : kClasses[pick - kValueTypes.size()]();
    Id result;
    try {
        result = outputClass ? KValueConverter_convertNSObjectWithOutputValueClass(value, outputClass)
                             : KValueConverter_convertNSObjectWithOutputValueType(value, kValueTypes[pick]());
    } catch (const KInvalidArgumentException& e) {
        // A colour "0x..." whose digits are not eight, and options an animation does not take, by design.
        FUZZ_CHECK(e.reasonText().find("hexString") != std::string::npos || outputClass == KAnimation::classObject() ||
                       outputClass == KBorderedView::classObject(),
                   kTypedValueName, fuzzText(value) + " raised " + e.reasonText());
        return 0;
    } catch (const NSException& e) {
        // An animation description without a class, or with one that is no animation, by design.
        FUZZ_CHECK(outputClass == KAnimation::classObject() &&
                       (e.reasonText() == "You must specify a class" || e.reasonText() == "You must specify a valid class"),
                   kTypedValueName, fuzzText(value) + " raised " + e.reasonText());
        return 0;
    }
    if (!result) return 0;
    if (outputClass) {
        FUZZ_CHECK(result->isKindOfClass(outputClass), kTypedValueName,
                   outputClass->name() + " of " + fuzzText(value) + " gave " + fuzzText(result));
    } else {
        FUZZ_CHECK(result->isKindOf<NSValue>() || result->isKindOf<NSNumber>() || result->isKindOf<NSClass>(), kTypedValueName,
                   "a value of " + fuzzText(value) + " gave " + fuzzText(result));
    }
    result->description();
    return 0;
}
