// The view converters to the library's own views: the enhanced text field, the bordered view, the
// information panel and the typing text view.
#include "Kestrel/Value/Converter/KValueConvertersToViewsPrivate.h"

#include "Kestrel/Dictionary/KOutsideDescription.h"
#include "Kestrel/Value/Converter/KValueEntries.h"
#include "Kestrel/View/Misc/KBorderedView.h"
#include "Kestrel/View/Misc/KInformationModalView.h"
#include "Kestrel/View/Misc/KTypingAnimatedTextView.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSProperty.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UIActivityIndicatorView.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UILabel.h"

using kvalue_views::copyDescribedPart;

// Each line defines the converter class from a description dictionary to one of the library's
// views; the methods below belong to these classes.
K_DEFINE_VALUE_CONVERTER(KValueConverterNSDictionaryToKEnhancedUITextField, KValueTypeNSDictionary,
                         KValueTypeKEnhancedUITextField)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSDictionaryToKBorderedView, KValueTypeNSDictionary, KValueTypeKBorderedView)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSDictionaryToKInformationModalView, KValueTypeNSDictionary,
                         KValueTypeKInformationModalView)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSDictionaryToKTypingAnimatedTextView, KValueTypeNSDictionary,
                         KValueTypeKTypingAnimatedTextView)

namespace {
using K = KValueEntryKind;

constexpr KValueEntry kEnhancedTextFieldEntries[] = {
    {"__insertionPointColor", K::Color},
};

// Each part has an apply function, so KValueApplyEntries passes it the raw entry and skips the
// View conversion and the setter. The description is copied onto the view the panel already holds,
// and the panel's own part is never replaced.
constexpr KValueEntry kInformationPanelEntries[] = {
    {"spinnerView", K::View,
     [](NSObject& panel, const Id& entry) {
         // The cast relies on this list being passed only by the information panel converter's
         // applyDescription, with the view it was given.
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
// applyBorderOptions looks up each of these 19 keys and the 5 colour keys above in the options
// dictionary, and sets only those the dictionary holds.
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

// Sets each present option through setValueForOption, after converting it to UIColor or NSNumber.
// For example, options holding only a top border colour and a border width set two options and
// leave the other 22 as they were.
void applyBorderOptions(NSObject& view, const Id& entry) {
    auto options = KValueConverter_convert<NSDictionary>(entry);
    // An entry that does not convert to a dictionary sets no option.
    if (!options) return;
    auto& bordered = static_cast<KBorderedView&>(view);
    for (const Ref<NSString>* option : kBorderColorOptions) {
        // Colours are applied in a loop of their own before any number.
        if (Id value = options->objectForKey(*option)) bordered.setValueForOption(KValueConverter_convert<UIColor>(value), *option);
    }
    for (const Ref<NSString>* option : kBorderNumberOptions) {
        // Widths, insets and offsets all go through the NSNumber conversion.
        if (Id value = options->objectForKey(*option)) bordered.setValueForOption(KValueConverter_convert<NSNumber>(value), *option);
    }
}

constexpr KValueEntry kBorderedViewEntries[] = {
    {"options", K::Dictionary, applyBorderOptions},
};

// The pause range from an array: its first element is the lower bound, its last the upper; an entry
// that is no array, or an empty one, gives the zero range.
void applyKeystrokeDelayRange(NSObject& view, const Id& entry) {
    // Only the first and last elements are read. [0.05, 0.1, 0.2] gives 0.05 to 0.2, and a
    // one-element [0.1] gives 0.1 for both bounds. Text elements such as "0.05" are read through
    // KValueEntryNumber.
    Ref<NSArray> bounds = KValueConverter_convert<NSArray>(entry);
    KTypingAnimatedTextViewKeystrokeDelayRange range;
    if (bounds && bounds->count() > 0) {
        range.lowerBound = KValueEntryNumber(bounds->firstObject());
        range.upperBound = KValueEntryNumber(bounds->lastObject());
    }
    static_cast<KTypingAnimatedTextView&>(view).setKeystrokeDelayRange(range);
}

// The view makes a label of every character: a text from a description (which may come from outside) is
// cut to the bound of an alert's texts first.
void applyTypingText(NSObject& view, const Id& entry) {
    // Only a text is capped; any other entry keeps its raw value.
    auto text = as<NSString>(entry);
    if (text) return static_cast<KTypingAnimatedTextView&>(view).setText(KCappedOutsideText(text));
    NSObjectSetValueForProperty(view, "text", entry);  // anything else, as any property takes it
}

// Applied in this order. "text" and "keystrokeDelayRange" use their apply functions, so their
// Unchanged kind is never converted. The other three are converted by kind and set by property
// name.
constexpr KValueEntry kTypingAnimatedTextViewEntries[] = {
    {"text", K::Unchanged, applyTypingText},
    {"font", K::Font},
    {"textColor", K::Color},
    {"keystrokeDelayRange", K::Unchanged, applyKeystrokeDelayRange},
    {"keystrokeAnimationDuration", K::Double},
};
}  // namespace

// The text field converter's entries are applied first, and this list is applied after them.
void KValueConverterNSDictionaryToKEnhancedUITextField::applyDescription(NSObject& view,
                                                                         const Ref<NSDictionary>& description) {
    KValueConverterNSDictionaryToUITextField::applyDescription(view, description);
    KValueApplyEntries(view, description, kEnhancedTextFieldEntries);
}

// The plain view's entries are applied first, then the border options.
void KValueConverterNSDictionaryToKBorderedView::applyDescription(NSObject& view, const Ref<NSDictionary>& description) {
    KValueConverterNSDictionaryToUIView::applyDescription(view, description);
    KValueApplyEntries(view, description, kBorderedViewEntries);
}

// The panel is initialised with this selector whatever the input.
SEL KValueConverterNSDictionaryToKInformationModalView::outputValueInitSelector(const Id&) {
    return SEL("initWithNothing");
}

// Returns nil as the argument list, whatever the input.
Ref<NSArray> KValueConverterNSDictionaryToKInformationModalView::outputValueInitArguments(const Id&) { return nullptr; }

void KValueConverterNSDictionaryToKInformationModalView::applyDescription(NSObject& view,
                                                                          const Ref<NSDictionary>& description) {
    // The panel's own frame and other view entries are applied before its parts are copied.
    KValueConverterNSDictionaryToUIView::applyDescription(view, description);
    KValueApplyEntries(view, description, kInformationPanelEntries);
}

void KValueConverterNSDictionaryToKTypingAnimatedTextView::applyDescription(NSObject& view,
                                                                            const Ref<NSDictionary>& description) {
    // The plain view's entries are applied before the typing-specific ones.
    KValueConverterNSDictionaryToUIView::applyDescription(view, description);
    KValueApplyEntries(view, description, kTypingAnimatedTextViewEntries);
}
