// The view converters' base: the view and the control, the copying of described parts that the other
// view converters share, and the registration, in order.
#include "Kestrel/Value/Converter/KValueConvertersToViewsPrivate.h"

#include "Kestrel/Value/Converter/KValueEntries.h"
#include "Kestrel/Value/KMiscFunctions.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSValue.h"
#include "Platform/QuartzCore/CALayer.h"
#include "Platform/UIKit/UIView.h"

using kvalue_views::copyDescribedPart;

// The view converter and the control converter, from which the other view converters derive.
K_DEFINE_VALUE_CONVERTER(KValueConverterNSDictionaryToUIView, KValueTypeNSDictionary, KValueTypeUIView)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSDictionaryToUIControl, KValueTypeNSDictionary, KValueTypeUIControl)

namespace {
using K = KValueEntryKind;

// The layer entry is converted to the layer's class and copied onto the view's existing layer,
// which is kept rather than replaced.
void applyLayer(NSObject& view, const Id& entry) { copyDescribedPart(entry, static_cast<UIView&>(view).layer()); }

void applySubviews(NSObject& view, const Id& entry) {
    // An entry that cannot become an array of views adds nothing; otherwise each is added in array
    // order, so later ones are drawn above earlier ones.
    Ref<NSArray> subviews = KValueConverter_convertNSObjectToArrayOfClass(entry, UIView::classObject());
    if (!subviews) return;
    for (const Id& subview : *subviews) static_cast<UIView&>(view).addSubview(as<UIView>(subview));
}

// Each row pairs a key with the kind its value is converted to; the layer and subviews rows also
// name their own appliers.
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

// Applied only by the control converter, after the view's rows.
constexpr KValueEntry kControlEntries[] = {
    {"enabled", K::Flag},
    {"selected", K::Flag},
    {"highlighted", K::Flag},
    {"contentVerticalAlignment", K::Integer},
    {"contentHorizontalAlignment", K::Integer},
};
}  // namespace

Id KValueConverterNSDictionaryToUIView::convertValue(const Id& input) {
    auto description = as<NSDictionary>(input);
    if (!description) return nullptr;
    Id view = instantiateOutputValue(input);
    // A nil instance is returned as is, with no keys applied.
    if (view) applyDescription(*view, description);
    return view;
}

// The view starts with a zero-sized frame until a "frame" or "bounds" entry sets one.
SEL KValueConverterNSDictionaryToUIView::outputValueInitSelector(const Id&) { return SEL("initWithFrame:"); }

Ref<NSArray> KValueConverterNSDictionaryToUIView::outputValueInitArguments(const Id&) {
    return NSArray::arrayWithObject(NSValue::valueWithCGRect(CGRectZero));
}

void KValueConverterNSDictionaryToUIView::applyDescription(NSObject& view, const Ref<NSDictionary>& description) {
    KValueApplyEntries(view, description, kViewEntries);
}

void KValueConverterNSDictionaryToUIControl::applyDescription(NSObject& view, const Ref<NSDictionary>& description) {
    // The view's keys go first, then the control's own.
    KValueConverterNSDictionaryToUIView::applyDescription(view, description);
    KValueApplyEntries(view, description, kControlEntries);
}

void kvalue_views::copyDescribedPart(const Id& entry, const Id& part) {
    // A missing part means nothing is copied; so does an entry the typed system cannot convert to
    // the part's class.
    if (!part) return;
    Id described = KValueConverter_convertNSObjectWithOutputValueClass(entry, part->getClass());
    if (!described) return;
    auto description = as<NSDictionary>(entry);
    // Only keys the description names are copied; an entry that is not a dictionary passes no key
    // list.
    KAssignPropertiesFromObjectToObject(described, part, description ? description->allKeys() : nullptr);
}

// Adds the view converters with each base before the classes derived from it, as the header lists
// them.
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
