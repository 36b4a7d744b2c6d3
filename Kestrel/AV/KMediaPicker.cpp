// The media picker: its options, their classes, defaults and check, and the delegate's defaults.
#include "Kestrel/AV/KMediaPicker.h"

#include "Kestrel/Image/Command/KImageCommand.h"
#include "Kestrel/Misc/KException.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSValue.h"
#include "Platform/UIKit/UIBarButtonItem.h"

// Each option constant's string value is its own name, and each is used as a key into the options
// store set up in init.
const Ref<NSString> KMediaPickerParentViewControllerOption = ns("KMediaPickerParentViewControllerOption");
const Ref<NSString> KMediaPickerMediaPickerControllerAllowsEditingOption =
    ns("KMediaPickerMediaPickerControllerAllowsEditingOption");
const Ref<NSString> KMediaPickerChooseMediaSourceTypeOption = ns("KMediaPickerChooseMediaSourceTypeOption");
const Ref<NSString> KMediaPickerChooseMediaSourceTypeActionSheetPresentationBarButtonItemOption =
    ns("KMediaPickerChooseMediaSourceTypeActionSheetPresentationBarButtonItemOption");
const Ref<NSString> KMediaPickerChooseMediaSourceTypeActionSheetPresentationRectOption =
    ns("KMediaPickerChooseMediaSourceTypeActionSheetPresentationRectOption");
const Ref<NSString> KMediaPickerChooseMediaSourceTypeActionSheetPresentationViewOption =
    ns("KMediaPickerChooseMediaSourceTypeActionSheetPresentationViewOption");
const Ref<NSString> KMediaPickerChooseMediaSourceTypeActionSheetPresentationFallbackViewOption =
    ns("KMediaPickerChooseMediaSourceTypeActionSheetPresentationFallbackViewOption");
const Ref<NSString> KMediaPickerMediaPickerControllerPopoverControllerPresentationBarButtonItemOption =
    ns("KMediaPickerMediaPickerControllerPopoverControllerPresentationBarButtonItemOption");
const Ref<NSString> KMediaPickerMediaPickerControllerPopoverControllerPresentationRectOption =
    ns("KMediaPickerMediaPickerControllerPopoverControllerPresentationRectOption");
const Ref<NSString> KMediaPickerMediaPickerControllerPopoverControllerPresentationViewOption =
    ns("KMediaPickerMediaPickerControllerPopoverControllerPresentationViewOption");
const Ref<NSString> KMediaPickerMediaPickerControllerPopoverControllerPresentationPermittedArrowDirectionsOption =
    ns("KMediaPickerMediaPickerControllerPopoverControllerPresentationPermittedArrowDirectionsOption");
const Ref<NSString> KMediaPickerShouldDismissOnDidFinishPickingMediaOption =
    ns("KMediaPickerShouldDismissOnDidFinishPickingMediaOption");
const Ref<NSString> KMediaPickerShouldAnimateDismissalOnDidFinishPickingMediaOption =
    ns("KMediaPickerShouldAnimateDismissalOnDidFinishPickingMediaOption");
const Ref<NSString> KMediaPickerShouldDismissOnCancelOption = ns("KMediaPickerShouldDismissOnCancelOption");
const Ref<NSString> KMediaPickerShouldAnimateDismissalOnCancelOption =
    ns("KMediaPickerShouldAnimateDismissalOnCancelOption");
const Ref<NSString> KMediaPickerImageSizeMinimumOption = ns("KMediaPickerImageSizeMinimumOption");
const Ref<NSString> KMediaPickerImageSizeMaximumOption = ns("KMediaPickerImageSizeMaximumOption");
const Ref<NSString> KMediaPickerImageCommandOption = ns("KMediaPickerImageCommandOption");
// Key under which the picking code stores the checked image in the copy of the platform's info it
// keeps as the last picked media info.
const Ref<NSString> KMediaPickerImageKey = ns("KMediaPickerImageKey");
// Key for the image command's result. It is added to the same info dictionary only when the
// command returns an image.
const Ref<NSString> KMediaPickerImageCommandAfterImageKey = ns("KMediaPickerImageCommandAfterImageKey");

K_DEFINE_CLASS(KMediaPicker)

void KMediaPickerDelegate::mediaPickerWillFinishPickingMediaWithInfo(const Ref<KMediaPicker>&, const Ref<NSDictionary>&) {}
// Returning no value means "no answer". The picking code then keeps whatever the size check
// decided; a returned false refuses the pick and a returned true cannot overturn a size refusal.
std::optional<bool> KMediaPickerDelegate::mediaPickerPickedMediaInfoIsValid(const Ref<KMediaPicker>&,
                                                                            const Ref<NSDictionary>&) {
    return std::nullopt;
}
// These defaults do nothing, so a delegate overrides only the steps it cares about.
void KMediaPickerDelegate::mediaPickerDidFinishPickingMediaWithInfo(const Ref<KMediaPicker>&, const Ref<NSDictionary>&) {}
void KMediaPickerDelegate::mediaPickerDidFailPickingMediaWithError(const Ref<KMediaPicker>&, const Ref<NSError>&) {}
void KMediaPickerDelegate::mediaPickerWillCancel(const Ref<KMediaPicker>&) {}
void KMediaPickerDelegate::mediaPickerDidCancel(const Ref<KMediaPicker>&) {}
// The bool passed to the present and dismiss callbacks is the animation flag. The alert callbacks
// in the presentation code always pass true here.
void KMediaPickerDelegate::mediaPickerWillPresent(const Ref<KMediaPicker>&, bool) {}
void KMediaPickerDelegate::mediaPickerDidPresent(const Ref<KMediaPicker>&, bool) {}
void KMediaPickerDelegate::mediaPickerWillDismiss(const Ref<KMediaPicker>&, bool) {}
void KMediaPickerDelegate::mediaPickerDidDismiss(const Ref<KMediaPicker>&, bool) {}

// Allocation and init are separate steps. init must run before any other call, because every
// option lookup goes through optionsStore_, which init creates.
Ref<KMediaPicker> KMediaPicker::picker() {
    auto picker = make<KMediaPicker>();
    picker->init();
    return picker;
}

// The picker sets itself as the store's delegate through a weak reference. The store therefore
// does not keep the picker alive, and the picker owns the store through optionsStore_.
void KMediaPicker::init() {
    optionsStore_ = KOptionsStore::store();
    optionsStore_->setDelegate(weakSelf<KMediaPicker>());
    // The supported names cover every option key declared above except the two info keys, which
    // are result keys and not options.
    optionsStore_->setSupportedOptionNames(NSArray::arrayWithObjects(
        {KMediaPickerParentViewControllerOption, KMediaPickerMediaPickerControllerAllowsEditingOption,
         KMediaPickerChooseMediaSourceTypeOption, KMediaPickerChooseMediaSourceTypeActionSheetPresentationBarButtonItemOption,
         KMediaPickerChooseMediaSourceTypeActionSheetPresentationRectOption,
         KMediaPickerChooseMediaSourceTypeActionSheetPresentationViewOption,
         KMediaPickerChooseMediaSourceTypeActionSheetPresentationFallbackViewOption,
         KMediaPickerMediaPickerControllerPopoverControllerPresentationBarButtonItemOption,
         KMediaPickerMediaPickerControllerPopoverControllerPresentationRectOption,
         KMediaPickerMediaPickerControllerPopoverControllerPresentationViewOption,
         KMediaPickerMediaPickerControllerPopoverControllerPresentationPermittedArrowDirectionsOption,
         KMediaPickerShouldDismissOnDidFinishPickingMediaOption, KMediaPickerShouldAnimateDismissalOnDidFinishPickingMediaOption,
         KMediaPickerShouldDismissOnCancelOption, KMediaPickerShouldAnimateDismissalOnCancelOption,
         KMediaPickerImageSizeMinimumOption, KMediaPickerImageSizeMaximumOption, KMediaPickerImageCommandOption}));
    // Only the parent view controller is listed as required; every other option may be absent or
    // fall back to a default below.
    optionsStore_->setRequiredOptionNames(NSArray::arrayWithObjects({KMediaPickerParentViewControllerOption}));
    // Short local names for the classes repeated in the table below.
    Class number = NSNumber::classObject(), value = NSValue::classObject(), view = UIView::classObject(),
          item = UIBarButtonItem::classObject();
    // Each option is paired with the class its value must have. Flags, the source type and the
    // arrow mask are NSNumbers; rects and sizes are wrapped in NSValue. The parent must be a
    // UIViewController, and the command must be a KImageCommand.
    optionsStore_->setOptionClasses(NSDictionary::dictionaryWithEntries({
        {KMediaPickerParentViewControllerOption, UIViewController::classObject()},
        {KMediaPickerMediaPickerControllerAllowsEditingOption, number},
        {KMediaPickerChooseMediaSourceTypeOption, number},
        {KMediaPickerChooseMediaSourceTypeActionSheetPresentationBarButtonItemOption, item},
        {KMediaPickerChooseMediaSourceTypeActionSheetPresentationRectOption, value},
        {KMediaPickerChooseMediaSourceTypeActionSheetPresentationViewOption, view},
        {KMediaPickerChooseMediaSourceTypeActionSheetPresentationFallbackViewOption, view},
        {KMediaPickerMediaPickerControllerPopoverControllerPresentationBarButtonItemOption, item},
        {KMediaPickerMediaPickerControllerPopoverControllerPresentationRectOption, value},
        {KMediaPickerMediaPickerControllerPopoverControllerPresentationViewOption, view},
        {KMediaPickerMediaPickerControllerPopoverControllerPresentationPermittedArrowDirectionsOption, number},
        {KMediaPickerShouldDismissOnDidFinishPickingMediaOption, number},
        {KMediaPickerShouldAnimateDismissalOnDidFinishPickingMediaOption, number},
        {KMediaPickerShouldDismissOnCancelOption, number},
        {KMediaPickerShouldAnimateDismissalOnCancelOption, number},
        {KMediaPickerImageSizeMinimumOption, value},
        {KMediaPickerImageSizeMaximumOption, value},
        {KMediaPickerImageCommandOption, KImageCommand::classObject()},
    }));
    // Options with no default here (the anchors, the sizes and the command) stay nil, and the code
    // that reads them treats nil as "not set". A source type of -1 makes present fall through to
    // its automatic choice, since only values >= 0 fix a source. By default, both finishing and
    // cancelling dismiss with animation, and editing is off.
    optionsStore_->setDefaultOptions(NSDictionary::dictionaryWithEntries({
        {KMediaPickerMediaPickerControllerAllowsEditingOption, NSNumber::numberWithBool(false)},
        {KMediaPickerChooseMediaSourceTypeOption, NSNumber::numberWithInt(-1)},
        {KMediaPickerMediaPickerControllerPopoverControllerPresentationPermittedArrowDirectionsOption,
         NSNumber::numberWithInt(15)},
        {KMediaPickerShouldDismissOnDidFinishPickingMediaOption, NSNumber::numberWithBool(true)},
        {KMediaPickerShouldAnimateDismissalOnDidFinishPickingMediaOption, NSNumber::numberWithBool(true)},
        {KMediaPickerShouldDismissOnCancelOption, NSNumber::numberWithBool(true)},
        {KMediaPickerShouldAnimateDismissalOnCancelOption, NSNumber::numberWithBool(true)},
    }));
}

// as<> gives null when the stored value is missing or not a view controller. Callers such as
// presentMediaPickerController then skip presenting.
Ref<UIViewController> KMediaPicker::parentViewController() {
    return as<UIViewController>(valueForOption(KMediaPickerParentViewControllerOption));
}

// A missing value or a non-number reads as false; only an NSNumber whose boolValue is true gives
// true. For example, if ShouldDismissOnCancel were set to a string, cancelling would not dismiss.
bool KMediaPicker::boolOption(const Ref<NSString>& option) {
    auto number = as<NSNumber>(valueForOption(option));
    return number && number->boolValue();
}

void KMediaPicker::optionsStoreValidate(const Ref<KOptionsStore>&) {
    // An option counts as set when the owner's lookup returns any non-null value, whatever its
    // class.
    auto has = [this](const Ref<NSString>& option) { return valueForOption(option) != nullptr; };
    bool sheetAnchor = has(KMediaPickerChooseMediaSourceTypeActionSheetPresentationBarButtonItemOption) ||
                       has(KMediaPickerChooseMediaSourceTypeActionSheetPresentationRectOption) ||
                       has(KMediaPickerChooseMediaSourceTypeActionSheetPresentationViewOption);
    bool popoverAnchor = has(KMediaPickerMediaPickerControllerPopoverControllerPresentationBarButtonItemOption) ||
                         has(KMediaPickerMediaPickerControllerPopoverControllerPresentationRectOption) ||
                         has(KMediaPickerMediaPickerControllerPopoverControllerPresentationViewOption);
    if (!sheetAnchor || !popoverAnchor) {
        KInvalidArgumentException::exceptionWithReason(
            ns("Either KMediaPickerChooseMediaSourceTypeActionSheetPresentationBarButtonItemOption, or "
               "KMediaPickerChooseMediaSourceTypeActionSheetPresentationRectOption and "
               "KMediaPickerChooseMediaSourceTypeActionSheetPresentationViewOption must be non-nil"),
            nullptr)
            .raise();
    }
}
