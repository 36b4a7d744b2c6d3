#include "Kestrel/Value/Converter/KValueConvertersToViews.h"

#include "Kestrel/Value/Converter/KValueEntries.h"
#include "Kestrel/Value/KMiscFunctions.h"
#include "Kestrel/View/Misc/KBorderedView.h"
#include "Kestrel/View/Misc/KInformationModalView.h"
#include "Kestrel/View/Misc/KTypingAnimatedTextView.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSValue.h"
#include "Platform/QuartzCore/CALayer.h"
#include "Platform/UIKit/UIActivityIndicatorView.h"
#include "Platform/UIKit/UIButton.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UIImageView.h"
#include "Platform/UIKit/UILabel.h"
#include "Platform/UIKit/UIView.h"

K_DEFINE_VALUE_CONVERTER(KValueConverterNSDictionaryToUIView, KValueTypeNSDictionary, KValueTypeUIView)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSDictionaryToUIControl, KValueTypeNSDictionary, KValueTypeUIControl)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSDictionaryToUIButton, KValueTypeNSDictionary, KValueTypeUIButton)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSDictionaryToUITextField, KValueTypeNSDictionary, KValueTypeUITextField)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSDictionaryToKEnhancedUITextField, KValueTypeNSDictionary,
                         KValueTypeKEnhancedUITextField)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSDictionaryToUIImageView, KValueTypeNSDictionary, KValueTypeUIImageView)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSDictionaryToUILabel, KValueTypeNSDictionary, KValueTypeUILabel)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSDictionaryToUIActivityIndicatorView, KValueTypeNSDictionary,
                         KValueTypeUIActivityIndicatorView)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSDictionaryToKBorderedView, KValueTypeNSDictionary, KValueTypeKBorderedView)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSDictionaryToKInformationModalView, KValueTypeNSDictionary,
                         KValueTypeKInformationModalView)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSDictionaryToKTypingAnimatedTextView, KValueTypeNSDictionary,
                         KValueTypeKTypingAnimatedTextView)

namespace {
using K = KValueEntryKind;

// Converts the entry to the part's class and copies it onto the part: the properties the description
// names, or all of them when the entry is an object already.
void copyDescribedPart(const Id& entry, const Id& part) {
    if (!part) return;
    Id described = KValueConverter_convertNSObjectWithOutputValueClass(entry, part->getClass());
    if (!described) return;
    auto description = as<NSDictionary>(entry);
    KAssignPropertiesFromObjectToObject(described, part, description ? description->allKeys() : nullptr);
}

void applyLayer(NSObject& view, const Id& entry) { copyDescribedPart(entry, static_cast<UIView&>(view).layer()); }

void applySubviews(NSObject& view, const Id& entry) {
    Ref<NSArray> subviews = KValueConverter_convertNSObjectToArrayOfClass(entry, UIView::classObject());
    if (!subviews) return;
    for (const Id& subview : *subviews) static_cast<UIView&>(view).addSubview(as<UIView>(subview));
}

constexpr KValueEntry kViewEntries[] = {
    {"layer", K::Layer, applyLayer},
    {"userInteractionEnabled", K::Flag},
    {"tag", K::Integer},
    {"frame", K::Rect},
    {"bounds", K::Rect},
    {"center", K::Point},
    {"transform", K::AffineTransform},
    {"contentScaleFactor", K::Float},
    {"multipleTouchEnabled", K::Flag},
    {"exclusiveTouch", K::Flag},
    {"autoresizesSubviews", K::Flag},
    {"autoresizingMask", K::Autoresizing},
    {"subviews", K::View, applySubviews},
    {"clipsToBounds", K::Flag},
    {"backgroundColor", K::Color},
    {"alpha", K::Float},
    {"opaque", K::Flag},
    {"clearsContextBeforeDrawing", K::Flag},
    {"hidden", K::Flag},
    {"contentMode", K::Integer},
};

constexpr KValueEntry kControlEntries[] = {
    {"enabled", K::Flag},
    {"selected", K::Flag},
    {"highlighted", K::Flag},
    {"contentVerticalAlignment", K::Integer},
    {"contentHorizontalAlignment", K::Integer},
};

// The per-state values of a button.
template <void (UIButton::*Setter)(const Ref<NSString>&, NSUInteger)>
void setTextForState(UIButton& button, const Id& value, NSUInteger state) {
    (button.*Setter)(as<NSString>(value), state);
}
template <class T, void (UIButton::*Setter)(const Ref<T>&, NSUInteger)>
void setObjectForState(UIButton& button, const Id& value, NSUInteger state) {
    (button.*Setter)(as<T>(value), state);
}
template <KValueConverterNSDictionaryToUIButton::StateSetter Setter, class T>
void applyForStates(NSObject& button, const Id& entry) {
    KValueConverterNSDictionaryToUIButton::setValuesForControlStatesOnUIButtonSetterValueClass(
        entry, static_cast<UIButton&>(button), Setter, T::classObject());
}

constexpr KValueEntry kButtonEntries[] = {
    {"contentEdgeInsets", K::EdgeInsets},
    {"titleEdgeInsets", K::EdgeInsets},
    {"reversesTitleShadowWhenHighlighted", K::Flag},
    {"imageEdgeInsets", K::EdgeInsets},
    {"adjustsImageWhenHighlighted", K::Flag},
    {"adjustsImageWhenDisabled", K::Flag},
    {"showsTouchWhenHighlighted", K::Flag},
    {"tintColor", K::Color},
    {"title", K::Unchanged, applyForStates<setTextForState<&UIButton::setTitle>, NSString>},
    {"titleColor", K::Color, applyForStates<setObjectForState<UIColor, &UIButton::setTitleColor>, UIColor>},
    {"titleShadowColor", K::Color, applyForStates<setObjectForState<UIColor, &UIButton::setTitleShadowColor>, UIColor>},
    {"image", K::Image, applyForStates<setObjectForState<UIImage, &UIButton::setImage>, UIImage>},
    {"backgroundImage", K::Image, applyForStates<setObjectForState<UIImage, &UIButton::setBackgroundImage>, UIImage>},
    {"titleLabel", K::View,
     [](NSObject& button, const Id& entry) { copyDescribedPart(entry, static_cast<UIButton&>(button).titleLabel()); }},
    {"imageView", K::View,
     [](NSObject& button, const Id& entry) { copyDescribedPart(entry, static_cast<UIButton&>(button).imageView()); }},
};

constexpr KValueEntry kTextFieldEntries[] = {
    {"text", K::Unchanged},
    {"textColor", K::Color},
    {"font", K::Font},
    {"textAlignment", K::Integer},
    {"borderStyle", K::Integer},
    {"placeholder", K::Unchanged},
    {"clearsOnBeginEditing", K::Flag},
    {"adjustsFontSizeToFitWidth", K::Flag},
    {"minimumFontSize", K::Float},
    {"background", K::Image},
    {"disabledBackground", K::Image},
    {"clearButtonMode", K::Integer},
    {"leftView", K::View},
    {"leftViewMode", K::Integer},
    {"rightView", K::View},
    {"rightViewMode", K::Integer},
    {"inputView", K::View},
    {"inputAccessoryView", K::View},
    {"autocapitalizationType", K::Integer},
    {"autocorrectionType", K::Integer},
    {"spellCheckingType", K::Integer},
    {"keyboardType", K::Integer},
    {"keyboardAppearance", K::Integer},
    {"returnKeyType", K::Integer},
    {"enablesReturnKeyAutomatically", K::Flag},
    {"secureTextEntry", K::Flag},
};

constexpr KValueEntry kEnhancedTextFieldEntries[] = {
    {"__insertionPointColor", K::Color},
};

constexpr KValueEntry kImageViewEntries[] = {
    {"image", K::Image},
    {"highlightedImage", K::Image},
    {"highlighted", K::Flag},
    {"animationImages", K::Images},
    {"highlightedAnimationImages", K::Images},
    {"animationDuration", K::Double},
    {"animationRepeatCount", K::Integer},
    {"startAnimating", K::Flag,
     [](NSObject& view, const Id& entry) {
         if (KValueEntryFlag(entry)) static_cast<UIImageView&>(view).startAnimating();
     }},
};

constexpr KValueEntry kLabelEntries[] = {
    {"text", K::Unchanged},
    {"font", K::Font},
    {"textColor", K::Color},
    {"shadowColor", K::Color},
    {"shadowOffset", K::Size},
    {"textAlignment", K::Integer},
    {"lineBreakMode", K::Integer},
    {"highlightedTextColor", K::Color},
    {"highlighted", K::Flag},
    {"userInteractionEnabled", K::Flag},
    {"enabled", K::Flag},
    {"numberOfLines", K::Integer},
    {"adjustsFontSizeToFitWidth", K::Flag},
    {"minimumScaleFactor", K::Float},
    {"baselineAdjustment", K::Integer},
};

constexpr KValueEntry kActivityIndicatorEntries[] = {
    {"hidesWhenStopped", K::Flag},
    {"color", K::Color},
    {"startAnimating", K::Flag,
     [](NSObject& view, const Id& entry) {
         if (KValueEntryFlag(entry)) static_cast<UIActivityIndicatorView&>(view).startAnimating();
     }},
    {"stopAnimating", K::Flag,
     [](NSObject& view, const Id& entry) {
         if (KValueEntryFlag(entry)) static_cast<UIActivityIndicatorView&>(view).stopAnimating();
     }},
};

constexpr KValueEntry kInformationPanelEntries[] = {
    {"spinnerView", K::View,
     [](NSObject& panel, const Id& entry) {
         copyDescribedPart(entry, static_cast<KInformationModalView&>(panel).spinnerView());
     }},
    {"textLabel", K::View,
     [](NSObject& panel, const Id& entry) {
         copyDescribedPart(entry, static_cast<KInformationModalView&>(panel).textLabel());
     }},
    {"modalScreen", K::View,
     [](NSObject& panel, const Id& entry) {
         copyDescribedPart(entry, static_cast<KInformationModalView&>(panel).modalScreen());
     }},
};

// The bordered view's options: the colours first, then the numbers.
const Ref<NSString>* const kBorderColorOptions[] = {
    &KBorderedViewBorderColorOption,      &KBorderedViewTopBorderColorOption,   &KBorderedViewBottomBorderColorOption,
    &KBorderedViewLeftBorderColorOption,  &KBorderedViewRightBorderColorOption,
};
const Ref<NSString>* const kBorderNumberOptions[] = {
    &KBorderedViewBorderWidthOption,           &KBorderedViewTopBorderWidthOption,
    &KBorderedViewBottomBorderWidthOption,     &KBorderedViewLeftBorderWidthOption,
    &KBorderedViewRightBorderWidthOption,      &KBorderedViewBorderInsetOption,
    &KBorderedViewTopBorderLeftInsetOption,    &KBorderedViewTopBorderRightInsetOption,
    &KBorderedViewBottomBorderLeftInsetOption, &KBorderedViewBottomBorderRightInsetOption,
    &KBorderedViewLeftBorderTopInsetOption,    &KBorderedViewLeftBorderBottomInsetOption,
    &KBorderedViewRightBorderTopInsetOption,   &KBorderedViewRightBorderBottomInsetOption,
    &KBorderedViewBorderOffsetOption,          &KBorderedViewTopBorderOffsetOption,
    &KBorderedViewBottomBorderOffsetOption,    &KBorderedViewLeftBorderOffsetOption,
    &KBorderedViewRightBorderOffsetOption,
};

void applyBorderOptions(NSObject& view, const Id& entry) {
    auto options = KValueConverter_convert<NSDictionary>(entry);
    if (!options) return;
    auto& bordered = static_cast<KBorderedView&>(view);
    for (const Ref<NSString>* option : kBorderColorOptions) {
        if (Id value = options->objectForKey(*option)) bordered.setValueForOption(KValueConverter_convert<UIColor>(value), *option);
    }
    for (const Ref<NSString>* option : kBorderNumberOptions) {
        if (Id value = options->objectForKey(*option)) bordered.setValueForOption(KValueConverter_convert<NSNumber>(value), *option);
    }
}

constexpr KValueEntry kBorderedViewEntries[] = {
    {"options", K::Dictionary, applyBorderOptions},
};

// The pause range from an array: its first element is the lower bound, its last the upper; an entry
// that is no array, or an empty one, gives the zero range.
void applyKeystrokeDelayRange(NSObject& view, const Id& entry) {
    Ref<NSArray> bounds = KValueConverter_convert<NSArray>(entry);
    KTypingAnimatedTextViewKeystrokeDelayRange range;
    if (bounds && bounds->count() > 0) {
        range.lowerBound = KValueEntryNumber(bounds->firstObject());
        range.upperBound = KValueEntryNumber(bounds->lastObject());
    }
    static_cast<KTypingAnimatedTextView&>(view).setKeystrokeDelayRange(range);
}

constexpr KValueEntry kTypingAnimatedTextViewEntries[] = {
    {"text", K::Unchanged},
    {"font", K::Font},
    {"textColor", K::Color},
    {"keystrokeDelayRange", K::Unchanged, applyKeystrokeDelayRange},
    {"keystrokeAnimationDuration", K::Double},
};

Id integerEntry(const Id& input, const char* key) {
    auto description = as<NSDictionary>(input);
    return KValueEntryValue(description ? description->objectForKey(key) : nullptr, K::Integer);
}
}  // namespace

Id KValueConverterNSDictionaryToUIView::convertValue(const Id& input) {
    auto description = as<NSDictionary>(input);
    if (!description) return nullptr;
    Id view = instantiateOutputValue(input);
    if (view) applyDescription(*view, description);
    return view;
}

SEL KValueConverterNSDictionaryToUIView::outputValueInitSelector(const Id&) { return SEL("initWithFrame:"); }

Ref<NSArray> KValueConverterNSDictionaryToUIView::outputValueInitArguments(const Id&) {
    return NSArray::arrayWithObject(NSValue::valueWithCGRect(CGRectZero));
}

void KValueConverterNSDictionaryToUIView::applyDescription(NSObject& view, const Ref<NSDictionary>& description) {
    KValueApplyEntries(view, description, kViewEntries);
}

void KValueConverterNSDictionaryToUIControl::applyDescription(NSObject& view, const Ref<NSDictionary>& description) {
    KValueConverterNSDictionaryToUIView::applyDescription(view, description);
    KValueApplyEntries(view, description, kControlEntries);
}

bool KValueConverterNSDictionaryToUIButton::shouldInstantiateFromClass(const Id&) { return true; }

SEL KValueConverterNSDictionaryToUIButton::outputValueInitSelector(const Id&) { return SEL("buttonWithType:"); }

Ref<NSArray> KValueConverterNSDictionaryToUIButton::outputValueInitArguments(const Id& input) {
    return NSArray::arrayWithObject(integerEntry(input, "buttonType"));
}

void KValueConverterNSDictionaryToUIButton::setValuesForControlStatesOnUIButtonSetterValueClass(
    const Id& value, UIButton& button, StateSetter setter, const Class& valueClass) {
    if (auto states = as<NSDictionary>(value)) {
        for (const auto& [state, stateValue] : *states) {
            auto number = as<NSNumber>(KValueEntryValue(state, K::Integer));
            setter(button, KValueConverter_convertNSObjectWithOutputValueClass(stateValue, valueClass),
                   number->unsignedIntegerValue());
        }
        return;
    }
    setter(button, KValueConverter_convertNSObjectWithOutputValueClass(value, valueClass), 0);
}

void KValueConverterNSDictionaryToUIButton::applyDescription(NSObject& view, const Ref<NSDictionary>& description) {
    KValueConverterNSDictionaryToUIControl::applyDescription(view, description);
    KValueApplyEntries(view, description, kButtonEntries);
}

void KValueConverterNSDictionaryToUITextField::applyDescription(NSObject& view, const Ref<NSDictionary>& description) {
    KValueConverterNSDictionaryToUIControl::applyDescription(view, description);
    KValueApplyEntries(view, description, kTextFieldEntries);
}

void KValueConverterNSDictionaryToKEnhancedUITextField::applyDescription(NSObject& view,
                                                                         const Ref<NSDictionary>& description) {
    KValueConverterNSDictionaryToUITextField::applyDescription(view, description);
    KValueApplyEntries(view, description, kEnhancedTextFieldEntries);
}

void KValueConverterNSDictionaryToUIImageView::applyDescription(NSObject& view, const Ref<NSDictionary>& description) {
    KValueConverterNSDictionaryToUIView::applyDescription(view, description);
    KValueApplyEntries(view, description, kImageViewEntries);
}

void KValueConverterNSDictionaryToUILabel::applyDescription(NSObject& view, const Ref<NSDictionary>& description) {
    KValueConverterNSDictionaryToUIView::applyDescription(view, description);
    KValueApplyEntries(view, description, kLabelEntries);
}

SEL KValueConverterNSDictionaryToUIActivityIndicatorView::outputValueInitSelector(const Id&) {
    return SEL("initWithActivityIndicatorStyle:");
}

Ref<NSArray> KValueConverterNSDictionaryToUIActivityIndicatorView::outputValueInitArguments(const Id& input) {
    return NSArray::arrayWithObject(integerEntry(input, "activityIndicatorViewStyle"));
}

void KValueConverterNSDictionaryToUIActivityIndicatorView::applyDescription(NSObject& view,
                                                                            const Ref<NSDictionary>& description) {
    KValueConverterNSDictionaryToUIView::applyDescription(view, description);
    KValueApplyEntries(view, description, kActivityIndicatorEntries);
}

void KValueConverterNSDictionaryToKBorderedView::applyDescription(NSObject& view, const Ref<NSDictionary>& description) {
    KValueConverterNSDictionaryToUIView::applyDescription(view, description);
    KValueApplyEntries(view, description, kBorderedViewEntries);
}

SEL KValueConverterNSDictionaryToKInformationModalView::outputValueInitSelector(const Id&) {
    return SEL("initWithNothing");
}

Ref<NSArray> KValueConverterNSDictionaryToKInformationModalView::outputValueInitArguments(const Id&) { return nullptr; }

void KValueConverterNSDictionaryToKInformationModalView::applyDescription(NSObject& view,
                                                                          const Ref<NSDictionary>& description) {
    KValueConverterNSDictionaryToUIView::applyDescription(view, description);
    KValueApplyEntries(view, description, kInformationPanelEntries);
}

void KValueConverterNSDictionaryToKTypingAnimatedTextView::applyDescription(NSObject& view,
                                                                            const Ref<NSDictionary>& description) {
    KValueConverterNSDictionaryToUIView::applyDescription(view, description);
    KValueApplyEntries(view, description, kTypingAnimatedTextViewEntries);
}

void registerViewValueConverters() {
    KValueConverter::addConverterClass<KValueConverterNSDictionaryToUIView>();
    KValueConverter::addConverterClass<KValueConverterNSDictionaryToUIControl>();
    KValueConverter::addConverterClass<KValueConverterNSDictionaryToUIButton>();
    KValueConverter::addConverterClass<KValueConverterNSDictionaryToUITextField>();
    KValueConverter::addConverterClass<KValueConverterNSDictionaryToKEnhancedUITextField>();
    KValueConverter::addConverterClass<KValueConverterNSDictionaryToUIImageView>();
    KValueConverter::addConverterClass<KValueConverterNSDictionaryToUILabel>();
    KValueConverter::addConverterClass<KValueConverterNSDictionaryToUIActivityIndicatorView>();
    KValueConverter::addConverterClass<KValueConverterNSDictionaryToKBorderedView>();
    KValueConverter::addConverterClass<KValueConverterNSDictionaryToKInformationModalView>();
    KValueConverter::addConverterClass<KValueConverterNSDictionaryToKTypingAnimatedTextView>();
}
