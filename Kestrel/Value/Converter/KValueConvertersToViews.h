#pragma once
// Converters of the typed value system from descriptions (dictionaries) to views. They form a tree that
// mirrors the views' own: each converter's base makes the view and applies its keys, then the converter
// applies its own, each only when present and in the order of its list (KValueConvertersToViews*.cpp).
// Nested entries go through the typed system. A described part ("layer", a button's "titleLabel" and
// "imageView", a panel's "spinnerView", "textLabel" and "modalScreen") is converted to the part's class
// and copied onto the existing part: only the properties its description names, or all that the part's
// class declares when the entry is not a description.

#include "Kestrel/Value/Converter/KValueConverterMacros.h"

class UIButton;

// A view made with initWithFrame: and the zero rectangle.
class KValueConverterNSDictionaryToUIView : public KValueConverterToNSObject {
    K_CLASS(KValueConverterNSDictionaryToUIView, KValueConverterToNSObject)
    K_VALUE_CONVERTER_TYPES
    Id convertValue(const Id& input) override;
    SEL outputValueInitSelector(const Id& input) override;
    Ref<NSArray> outputValueInitArguments(const Id& input) override;

protected:
    KValueConverterNSDictionaryToUIView() = default;
    // Applies the description's keys: the base's first, then the class's own.
    virtual void applyDescription(NSObject& view, const Ref<NSDictionary>& description);
};

#define K_VIEW_VALUE_CONVERTER_CLASS(Name, Base)                                              \
    class Name : public Base {                                                                \
        K_CLASS(Name, Base)                                                                   \
        K_VALUE_CONVERTER_TYPES                                                               \
                                                                                              \
    protected:                                                                                \
        Name() = default;                                                                     \
        void applyDescription(NSObject& view, const Ref<NSDictionary>& description) override; \
    };

// The same, for a view made by an initialiser of its own.
#define K_VIEW_VALUE_CONVERTER_WITH_INITIALISER_CLASS(Name, Base)                             \
    class Name : public Base {                                                                \
        K_CLASS(Name, Base)                                                                   \
        K_VALUE_CONVERTER_TYPES                                                               \
        SEL outputValueInitSelector(const Id& input) override;                                \
        Ref<NSArray> outputValueInitArguments(const Id& input) override;                      \
                                                                                              \
    protected:                                                                                \
        Name() = default;                                                                     \
        void applyDescription(NSObject& view, const Ref<NSDictionary>& description) override; \
    };

K_VIEW_VALUE_CONVERTER_CLASS(KValueConverterNSDictionaryToUIControl, KValueConverterNSDictionaryToUIView)

// A button made by the class method buttonWithType: with "buttonType".
class KValueConverterNSDictionaryToUIButton : public KValueConverterNSDictionaryToUIControl {
    K_CLASS(KValueConverterNSDictionaryToUIButton, KValueConverterNSDictionaryToUIControl)
    K_VALUE_CONVERTER_TYPES
    bool shouldInstantiateFromClass(const Id& input) override;
    SEL outputValueInitSelector(const Id& input) override;
    Ref<NSArray> outputValueInitArguments(const Id& input) override;

    // A per-state value: a dictionary from control states ("0", "1", ...) to values, each converted to the
    // value class and set for its state; any other value converted and set for the normal state.
    using StateSetter = void (*)(UIButton& button, const Id& value, NSUInteger state);
    static void setValuesForControlStatesOnUIButtonSetterValueClass(const Id& value, UIButton& button,
                                                                     StateSetter setter, const Class& valueClass);

protected:
    KValueConverterNSDictionaryToUIButton() = default;
    void applyDescription(NSObject& view, const Ref<NSDictionary>& description) override;
};

K_VIEW_VALUE_CONVERTER_CLASS(KValueConverterNSDictionaryToUITextField, KValueConverterNSDictionaryToUIControl)
K_VIEW_VALUE_CONVERTER_CLASS(KValueConverterNSDictionaryToKEnhancedUITextField, KValueConverterNSDictionaryToUITextField)
K_VIEW_VALUE_CONVERTER_CLASS(KValueConverterNSDictionaryToUIImageView, KValueConverterNSDictionaryToUIView)
K_VIEW_VALUE_CONVERTER_CLASS(KValueConverterNSDictionaryToUILabel, KValueConverterNSDictionaryToUIView)

// An indicator made with initWithActivityIndicatorStyle: and "activityIndicatorViewStyle".
K_VIEW_VALUE_CONVERTER_WITH_INITIALISER_CLASS(KValueConverterNSDictionaryToUIActivityIndicatorView,
                                              KValueConverterNSDictionaryToUIView)

// "options": the border options, colours and numbers.
K_VIEW_VALUE_CONVERTER_CLASS(KValueConverterNSDictionaryToKBorderedView, KValueConverterNSDictionaryToUIView)

// A panel made with initWithNothing.
K_VIEW_VALUE_CONVERTER_WITH_INITIALISER_CLASS(KValueConverterNSDictionaryToKInformationModalView,
                                              KValueConverterNSDictionaryToUIView)

// "keystrokeDelayRange": an array, its first element the lower bound and its last the upper bound.
K_VIEW_VALUE_CONVERTER_CLASS(KValueConverterNSDictionaryToKTypingAnimatedTextView, KValueConverterNSDictionaryToUIView)

// Registers the converters above, in this order.
void registerViewValueConverters();
