// The view converters to the platform's buttons, text fields, image views, labels and activity indicators.
#include "Kestrel/Value/Converter/KValueConvertersToViewsPrivate.h"

#include "Kestrel/Value/Converter/KValueEntries.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UIActivityIndicatorView.h"
#include "Platform/UIKit/UIButton.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UIImageView.h"
#include "Platform/UIKit/UILabel.h"

using kvalue_views::copyDescribedPart;

// Each line defines the converter class from a description dictionary to one platform control or
// view. The methods further down belong to these classes.
K_DEFINE_VALUE_CONVERTER(KValueConverterNSDictionaryToUIButton, KValueTypeNSDictionary, KValueTypeUIButton)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSDictionaryToUITextField, KValueTypeNSDictionary, KValueTypeUITextField)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSDictionaryToUIImageView, KValueTypeNSDictionary, KValueTypeUIImageView)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSDictionaryToUILabel, KValueTypeNSDictionary, KValueTypeUILabel)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSDictionaryToUIActivityIndicatorView, KValueTypeNSDictionary,
                         KValueTypeUIActivityIndicatorView)

namespace {
using K = KValueEntryKind;

// The per-state values of a button.
template <void (UIButton::*Setter)(const Ref<NSString>&, NSUInteger)>
void setTextForState(UIButton& button, const Id& value, NSUInteger state) {
    (button.*Setter)(as<NSString>(value), state);
}
// Adapts a button setter that takes a typed object and a state to the StateSetter shape.
// setTextForState does the same for text setters.
template <class T, void (UIButton::*Setter)(const Ref<T>&, NSUInteger)>
void setObjectForState(UIButton& button, const Id& value, NSUInteger state) {
    (button.*Setter)(as<T>(value), state);
}
// Hands the raw entry to the per-state routine along with the class that each value is converted
// to.
template <KValueConverterNSDictionaryToUIButton::StateSetter Setter, class T>
void applyForStates(NSObject& button, const Id& entry) {
    KValueConverterNSDictionaryToUIButton::setValuesForControlStatesOnUIButtonSetterValueClass(
        entry, static_cast<UIButton&>(button), Setter, T::classObject());
}

// Applied in this order. Entries with apply functions, from "title" on, receive the raw entry, and
// their kind is not used for conversion. The rest are converted by kind and set through the
// property of the same name.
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

// Every entry here goes through the property setter. "text" and "placeholder" are passed as they
// stand, without conversion.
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

// "startAnimating" comes last, so the images, duration and repeat count of the same description
// are already set when animation starts.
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
         // A false or non-numeric entry does nothing, and it does not stop an animation already
         // running.
         if (KValueEntryFlag(entry)) static_cast<UIImageView&>(view).startAnimating();
     }},
};

// Applied in this order through the label's properties, after the plain view's entries.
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

// "startAnimating" precedes "stopAnimating", so a description with both true starts the indicator
// and then stops it in the same pass.
constexpr KValueEntry kActivityIndicatorEntries[] = {
    {"hidesWhenStopped", K::Flag},
    {"color", K::Color},
    {"startAnimating", K::Flag,
     [](NSObject& view, const Id& entry) {
         // Only a true flag has an effect. False leaves the indicator as it is.
         if (KValueEntryFlag(entry)) static_cast<UIActivityIndicatorView&>(view).startAnimating();
     }},
    {"stopAnimating", K::Flag,
     [](NSObject& view, const Id& entry) {
         if (KValueEntryFlag(entry)) static_cast<UIActivityIndicatorView&>(view).stopAnimating();
     }},
};

// A missing key or non-dictionary input passes nil, and the Integer kind turns that into 0. For
// example, {"buttonType": "1"} gives the number 1.
Id integerEntry(const Id& input, const char* key) {
    auto description = as<NSDictionary>(input);
    return KValueEntryValue(description ? description->objectForKey(key) : nullptr, K::Integer);
}
}  // namespace

// Returns true for every input.
bool KValueConverterNSDictionaryToUIButton::shouldInstantiateFromClass(const Id&) { return true; }

// The button is created through this class selector, with the argument built below.
SEL KValueConverterNSDictionaryToUIButton::outputValueInitSelector(const Id&) { return SEL("buttonWithType:"); }

Ref<NSArray> KValueConverterNSDictionaryToUIButton::outputValueInitArguments(const Id& input) {
    // A one-element argument list: the "buttonType" entry as an integer, or 0 when missing.
    return NSArray::arrayWithObject(integerEntry(input, "buttonType"));
}

// A dictionary value maps states to values. Each key is read as an integer, so {"0": "Play", "1":
// "Pause"} makes two setter calls, one for state 0 and one for state 1. Any other value is set
// once, for state 0.
void KValueConverterNSDictionaryToUIButton::setValuesForControlStatesOnUIButtonSetterValueClass(
    const Id& value, UIButton& button, StateSetter setter, const Class& valueClass) {
    if (auto states = as<NSDictionary>(value)) {
        for (const auto& [state, stateValue] : *states) {
            // The Integer kind always yields an NSNumber, so number is not nil even for a key that
            // is no number. Such a key reads as 0.
            auto number = as<NSNumber>(KValueEntryValue(state, K::Integer));
            // Each state's value is converted to the entry's class, for example UIColor for
            // "titleColor", before the setter is called.
            setter(button, KValueConverter_convertNSObjectWithOutputValueClass(stateValue, valueClass),
                   number->unsignedIntegerValue());
        }
        return;
    }
    // A single value, not a dictionary, is set for state 0 only.
    setter(button, KValueConverter_convertNSObjectWithOutputValueClass(value, valueClass), 0);
}

void KValueConverterNSDictionaryToUIButton::applyDescription(NSObject& view, const Ref<NSDictionary>& description) {
    // The control entries are applied before the button-specific ones.
    KValueConverterNSDictionaryToUIControl::applyDescription(view, description);
    KValueApplyEntries(view, description, kButtonEntries);
}

void KValueConverterNSDictionaryToUITextField::applyDescription(NSObject& view, const Ref<NSDictionary>& description) {
    // The control entries are applied before the text field entries.
    KValueConverterNSDictionaryToUIControl::applyDescription(view, description);
    KValueApplyEntries(view, description, kTextFieldEntries);
}

void KValueConverterNSDictionaryToUIImageView::applyDescription(NSObject& view, const Ref<NSDictionary>& description) {
    // The view entries are applied before the image view entries.
    KValueConverterNSDictionaryToUIView::applyDescription(view, description);
    KValueApplyEntries(view, description, kImageViewEntries);
}

void KValueConverterNSDictionaryToUILabel::applyDescription(NSObject& view, const Ref<NSDictionary>& description) {
    // The view entries are applied before the label entries.
    KValueConverterNSDictionaryToUIView::applyDescription(view, description);
    KValueApplyEntries(view, description, kLabelEntries);
}

SEL KValueConverterNSDictionaryToUIActivityIndicatorView::outputValueInitSelector(const Id&) {
    // The indicator is initialised with its style, read from the description.
    return SEL("initWithActivityIndicatorStyle:");
}

Ref<NSArray> KValueConverterNSDictionaryToUIActivityIndicatorView::outputValueInitArguments(const Id& input) {
    // The "activityIndicatorViewStyle" entry as an integer, or 0 when it is missing.
    return NSArray::arrayWithObject(integerEntry(input, "activityIndicatorViewStyle"));
}

void KValueConverterNSDictionaryToUIActivityIndicatorView::applyDescription(NSObject& view,
                                                                            const Ref<NSDictionary>& description) {
    // The view entries are applied before the indicator's, so "hidesWhenStopped" and "color" are
    // set after them.
    KValueConverterNSDictionaryToUIView::applyDescription(view, description);
    KValueApplyEntries(view, description, kActivityIndicatorEntries);
}
