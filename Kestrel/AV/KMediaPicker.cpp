#include "Kestrel/AV/KMediaPicker.h"

#include <exception>

#include "Kestrel/Color/UIColor+KUIColorEnhancements.h"
#include "Kestrel/Image/Command/KImageCommand.h"
#include "Kestrel/Misc/KErrorDomain.h"
#include "Kestrel/Misc/KException.h"
#include "Kestrel/View/AlertController/KAlertAction.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSTimer.h"
#include "Platform/Foundation/NSValue.h"
#include "Platform/MobileCoreServices/UTCoreTypes.h"
#include "Platform/UIKit/UIActivityIndicatorView.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIBarButtonItem.h"
#include "Platform/UIKit/UIDevice.h"
#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UIPopoverController.h"
#include "Platform/UIKit/UIWindow.h"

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
const Ref<NSString> KMediaPickerImageKey = ns("KMediaPickerImageKey");
const Ref<NSString> KMediaPickerImageCommandAfterImageKey = ns("KMediaPickerImageCommandAfterImageKey");

K_DEFINE_CLASS(KMediaPicker)

void KMediaPickerDelegate::mediaPickerWillFinishPickingMediaWithInfo(const Ref<KMediaPicker>&, const Ref<NSDictionary>&) {}
std::optional<bool> KMediaPickerDelegate::mediaPickerPickedMediaInfoIsValid(const Ref<KMediaPicker>&,
                                                                            const Ref<NSDictionary>&) {
    return std::nullopt;
}
void KMediaPickerDelegate::mediaPickerDidFinishPickingMediaWithInfo(const Ref<KMediaPicker>&, const Ref<NSDictionary>&) {}
void KMediaPickerDelegate::mediaPickerDidFailPickingMediaWithError(const Ref<KMediaPicker>&, const Ref<NSError>&) {}
void KMediaPickerDelegate::mediaPickerWillCancel(const Ref<KMediaPicker>&) {}
void KMediaPickerDelegate::mediaPickerDidCancel(const Ref<KMediaPicker>&) {}
void KMediaPickerDelegate::mediaPickerWillPresent(const Ref<KMediaPicker>&, bool) {}
void KMediaPickerDelegate::mediaPickerDidPresent(const Ref<KMediaPicker>&, bool) {}
void KMediaPickerDelegate::mediaPickerWillDismiss(const Ref<KMediaPicker>&, bool) {}
void KMediaPickerDelegate::mediaPickerDidDismiss(const Ref<KMediaPicker>&, bool) {}

Ref<KMediaPicker> KMediaPicker::picker() {
    auto picker = make<KMediaPicker>();
    picker->init();
    return picker;
}

void KMediaPicker::init() {
    optionsStore_ = KOptionsStore::store();
    optionsStore_->setDelegate(weakSelf<KMediaPicker>());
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
    optionsStore_->setRequiredOptionNames(NSArray::arrayWithObjects({KMediaPickerParentViewControllerOption}));
    Class number = NSNumber::classObject(), value = NSValue::classObject(), view = UIView::classObject(),
          item = UIBarButtonItem::classObject();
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

Ref<UIViewController> KMediaPicker::parentViewController() {
    return as<UIViewController>(valueForOption(KMediaPickerParentViewControllerOption));
}

bool KMediaPicker::boolOption(const Ref<NSString>& option) {
    auto number = as<NSNumber>(valueForOption(option));
    return number && number->boolValue();
}

void KMediaPicker::present(bool animated) {
    optionsStore_->validate();
    lastCallToPresentWasAnimated_ = animated;
    auto sourceType = as<NSNumber>(valueForOption(KMediaPickerChooseMediaSourceTypeOption));
    if (sourceType && sourceType->integerValue() >= 0) {
        presentWithSourceTypeAnimated(UIImagePickerControllerSourceType(sourceType->integerValue()), animated);
    } else if (isCameraAvailableAndCanProvidePhotos() && isPhotoLibraryAvailableAndCanProvidePhotos()) {
        auto sheet = chooseMediaSourceTypeAlertController();
        sheet->setParentViewController(parentViewController());
        sheet->present(animated);
    } else {
        presentWithSourceTypeAnimated(isCameraAvailableAndCanProvidePhotos() ? UIImagePickerControllerSourceTypeCamera
                                                                             : UIImagePickerControllerSourceTypePhotoLibrary,
                                      animated);
    }
}

void KMediaPicker::presentWithSourceTypeAnimated(UIImagePickerControllerSourceType sourceType, bool animated) {
    mediaPickerController()->setSourceType(sourceType);
    presentMediaPickerController(animated);
}

void KMediaPicker::dismiss(bool animated) {
    if (chooseMediaSourceTypeAlertController_ && chooseMediaSourceTypeAlertController_->isVisible()) {
        chooseMediaSourceTypeAlertController_->dismiss(animated);
    } else {
        dismissMediaPickerController(animated);
    }
}

Ref<UIImagePickerController> KMediaPicker::mediaPickerController() {
    if (!mediaPickerController_) {
        mediaPickerController_ = UIImagePickerController::imagePickerController();
        mediaPickerController_->setAllowsEditing(boolOption(KMediaPickerMediaPickerControllerAllowsEditingOption));
        mediaPickerController_->setImagePickerDelegate(weakSelf<KMediaPicker>());
    }
    return mediaPickerController_;
}

Ref<UIPopoverController> KMediaPicker::mediaPickerControllerPopoverController() {
    if (!mediaPickerControllerPopoverController_) {
        Class cls = NSClassFromString("UIPopoverController");
        auto popover = cls ? as<UIPopoverController>(cls->alloc()) : nullptr;
        if (popover) popover->initWithContentViewController(mediaPickerController());
        mediaPickerControllerPopoverController_ = popover;
    }
    return mediaPickerControllerPopoverController_;
}

Ref<KAlertController> KMediaPicker::chooseMediaSourceTypeAlertController() {
    if (!chooseMediaSourceTypeAlertController_) {
        auto sheet = KAlertController::alertControllerWithTitle(ns("Choose a pic?"), ns(""), 0);
        Weak<KMediaPicker> weak = weakSelf<KMediaPicker>();
        auto choose = [weak](UIImagePickerControllerSourceType sourceType) {
            return [weak, sourceType](const Ref<KAlertAction>&) {
                if (auto picker = weak.lock()) {
                    picker->mediaPickerController()->setSourceType(sourceType);
                    picker->presentMediaPickerController(picker->lastCallToPresentWasAnimated_);
                }
            };
        };
        sheet->addAction(KAlertAction::actionWithTitle(ns("Camera"), KAlertActionStyleDefault,
                                                       choose(UIImagePickerControllerSourceTypeCamera)));
        sheet->addAction(KAlertAction::actionWithTitle(ns("Photo library"), KAlertActionStyleDefault,
                                                       choose(UIImagePickerControllerSourceTypePhotoLibrary)));
        sheet->addAction(KAlertAction::cancelActionWithTitle(ns("Cancel")));
        sheet->setDelegate(weak);
        chooseMediaSourceTypeAlertController_ = sheet;
    }
    return chooseMediaSourceTypeAlertController_;
}

Ref<UIView> KMediaPicker::runImmageCommandMaskView() {
    if (!runImmageCommandMaskView_) {
        auto window = UIApplication::sharedApplication()->keyWindow();
        auto mask = UIView::viewWithFrame(window ? window->bounds() : CGRectZero);
        mask->setUserInteractionEnabled(false);
        mask->setBackgroundColor(colorWithRGBAHex(0x000000C0));
        auto spinner = UIActivityIndicatorView::indicatorWithStyle(UIActivityIndicatorViewStyleWhiteLarge);
        CGRect bounds = mask->bounds();
        spinner->setCenter(CGPointMake(bounds.size.width / 2, bounds.size.height / 2));
        spinner->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin |
                                     UIViewAutoresizingFlexibleTopMargin | UIViewAutoresizingFlexibleBottomMargin);
        spinner->startAnimating();
        mask->addSubview(spinner);
        runImmageCommandMaskView_ = mask;
    }
    return runImmageCommandMaskView_;
}

bool KMediaPicker::isCameraAvailableAndCanProvidePhotos() const {
    auto types = UIImagePickerController::availableMediaTypesForSourceType(UIImagePickerControllerSourceTypeCamera);
    return UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceTypeCamera) && types &&
           types->containsObject(kUTTypeImage);
}

bool KMediaPicker::isPhotoLibraryAvailableAndCanProvidePhotos() const {
    auto types = UIImagePickerController::availableMediaTypesForSourceType(UIImagePickerControllerSourceTypePhotoLibrary);
    return UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceTypePhotoLibrary) && types &&
           types->containsObject(kUTTypeImage);
}

bool KMediaPicker::shouldUseMediaPickerControllerPopoverController() const {
    return NSClassFromString("UIPopoverController") &&
           UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiomPad;
}

void KMediaPicker::presentMediaPickerController(bool animated) {
    if (!shouldUseMediaPickerControllerPopoverController()) {
        if (auto parent = parentViewController()) parent->presentViewController(mediaPickerController(), animated, [] {});
        return;
    }
    auto popover = mediaPickerControllerPopoverController();
    if (!popover) return;
    auto arrows = as<NSNumber>(
        valueForOption(KMediaPickerMediaPickerControllerPopoverControllerPresentationPermittedArrowDirectionsOption));
    NSUInteger directions = arrows ? NSUInteger(arrows->integerValue()) : UIPopoverArrowDirectionAny;
    auto item = as<UIBarButtonItem>(valueForOption(KMediaPickerMediaPickerControllerPopoverControllerPresentationBarButtonItemOption));
    auto rect = as<NSValue>(valueForOption(KMediaPickerMediaPickerControllerPopoverControllerPresentationRectOption));
    auto view = as<UIView>(valueForOption(KMediaPickerMediaPickerControllerPopoverControllerPresentationViewOption));
    if (item) {
        popover->presentPopoverFromBarButtonItem(item, directions, animated);
    } else if (rect && view) {
        popover->presentPopoverFromRectInView(rect->CGRectValue(), view, directions, animated);
    }
}

void KMediaPicker::dismissMediaPickerController(bool animated) {
    if (shouldUseMediaPickerControllerPopoverController()) {
        if (auto popover = mediaPickerControllerPopoverController()) popover->dismissPopoverAnimated(animated);
    } else if (auto parent = parentViewController()) {
        parent->dismissViewControllerAnimated(animated, [] {});
    }
}

Ref<UIImage> KMediaPicker::pickedImage(const Ref<NSDictionary>& info) {
    bool edited = mediaPickerController_ && mediaPickerController_->allowsEditing();
    return info ? as<UIImage>(info->objectForKey(edited ? UIImagePickerControllerEditedImage
                                                        : UIImagePickerControllerOriginalImage))
                : nullptr;
}

void KMediaPicker::fail(NSInteger code, const Ref<NSString>& reason) {
    NSLog("KMediaPicker: %@", reason);
    auto error = NSError::errorWithDomain(KErrorDomainForClassName("KMediaPicker"), code,
                                          NSError::userInfoWithDescription(reason));
    if (auto d = delegate()) d->mediaPickerDidFailPickingMediaWithError(self<KMediaPicker>(), error);
}

void KMediaPicker::imagePickerControllerDidFinishPickingMediaWithInfo(const Ref<UIImagePickerController>&,
                                                                      const Ref<NSDictionary>& info) {
    auto self = this->self<KMediaPicker>();
    auto d = delegate();
    if (d) d->mediaPickerWillFinishPickingMediaWithInfo(self, info);
    auto image = pickedImage(info);
    // The image is refused only when it is at or below the minimum in both sides, or at or above the
    // maximum in both.
    bool valid = image != nullptr;
    if (image) {
        CGSize size = image->size();
        if (auto minimum = as<NSValue>(valueForOption(KMediaPickerImageSizeMinimumOption))) {
            CGSize m = minimum->CGSizeValue();
            if (size.width <= m.width && size.height <= m.height) valid = false;
        }
        if (auto maximum = as<NSValue>(valueForOption(KMediaPickerImageSizeMaximumOption))) {
            CGSize m = maximum->CGSizeValue();
            if (size.width >= m.width && size.height >= m.height) valid = false;
        }
    }
    if (d) {
        if (auto answer = d->mediaPickerPickedMediaInfoIsValid(self, info)) valid = valid && *answer;
    }
    if (!valid) {
        fail(KMediaPickerPickedImageInvalidError, ns("Picked image is invalid"));
        return;
    }
    lastPickedMediaInfo_ = as<NSMutableDictionary>(info->mutableCopy());
    lastPickedMediaInfo_->setObjectForKey(image, KMediaPickerImageKey);
    if (as<KImageCommand>(valueForOption(KMediaPickerImageCommandOption))) {
        runImageCommand();
        return;
    }
    dismissAndFinish(boolOption(KMediaPickerShouldDismissOnDidFinishPickingMediaOption),
                     boolOption(KMediaPickerShouldAnimateDismissalOnDidFinishPickingMediaOption));
}

void KMediaPicker::dismissAndFinish(bool dismissOption, bool animatedOption) {
    if (dismissOption) dismiss(animatedOption);
    if (auto d = delegate()) d->mediaPickerDidFinishPickingMediaWithInfo(self<KMediaPicker>(), lastPickedMediaInfo_);
}

void KMediaPicker::runImageCommand() { beginRunImageCommand(); }

void KMediaPicker::beginRunImageCommand() {
    auto app = UIApplication::sharedApplication();
    if (auto window = app->keyWindow()) window->addSubview(runImmageCommandMaskView());
    app->beginIgnoringInteractionEvents();
    auto self = this->self<KMediaPicker>();
    NSTimer::scheduledTimerWithTimeInterval(0.1, false, [self](const Ref<NSTimer>&) { self->doRunImageCommand(); });
}

void KMediaPicker::doRunImageCommand() {
    auto command = as<KImageCommand>(valueForOption(KMediaPickerImageCommandOption));
    auto image = lastPickedMediaInfo_ ? as<UIImage>(lastPickedMediaInfo_->objectForKey(KMediaPickerImageKey)) : nullptr;
    Ref<NSString> failure;
    try {
        if (command) {
            command->setBeforeImage(image);
            auto after = command->afterImage();
            command->setBeforeImage(nullptr);
            // A command that gives no image leaves the key out.
            if (after) lastPickedMediaInfo_->setObjectForKey(after, KMediaPickerImageCommandAfterImageKey);
        }
    } catch (const std::exception& e) {
        failure = ns(KExceptionLogText(e));
        if (command) command->setBeforeImage(nullptr);
    }
    if (failure) {
        // The mask goes and events flow again; the picker stays for another pick or a cancel.
        if (runImmageCommandMaskView_) runImmageCommandMaskView_->removeFromSuperview();
        UIApplication::sharedApplication()->endIgnoringInteractionEvents();
        fail(KMediaPickerImageCommandFailedError, failure);
        return;
    }
    auto self = this->self<KMediaPicker>();
    NSTimer::scheduledTimerWithTimeInterval(0.1, false, [self](const Ref<NSTimer>&) { self->endRunImageCommand(); });
}

void KMediaPicker::endRunImageCommand() {
    if (runImmageCommandMaskView_) runImmageCommandMaskView_->removeFromSuperview();
    UIApplication::sharedApplication()->endIgnoringInteractionEvents();
    dismissAndFinish(boolOption(KMediaPickerShouldDismissOnDidFinishPickingMediaOption),
                     boolOption(KMediaPickerShouldAnimateDismissalOnDidFinishPickingMediaOption));
}

void KMediaPicker::imagePickerControllerDidCancel(const Ref<UIImagePickerController>&) {
    auto self = this->self<KMediaPicker>();
    if (auto d = delegate()) d->mediaPickerWillCancel(self);
    if (boolOption(KMediaPickerShouldDismissOnCancelOption)) dismiss(boolOption(KMediaPickerShouldAnimateDismissalOnCancelOption));
    if (auto d = delegate()) d->mediaPickerDidCancel(self);
}

void KMediaPicker::alertControllerWillPresent(const Ref<KAlertController>&) {
    if (auto d = delegate()) d->mediaPickerWillPresent(self<KMediaPicker>(), true);
}

void KMediaPicker::alertControllerDidPresent(const Ref<KAlertController>&) {
    if (auto d = delegate()) d->mediaPickerDidPresent(self<KMediaPicker>(), true);
}

void KMediaPicker::alertControllerWillDismissWithAction(const Ref<KAlertController>&, const Ref<KAlertAction>&) {
    if (auto d = delegate()) d->mediaPickerWillDismiss(self<KMediaPicker>(), true);
}

void KMediaPicker::alertControllerDidDismissWithAction(const Ref<KAlertController>&, const Ref<KAlertAction>&) {
    if (auto d = delegate()) d->mediaPickerDidDismiss(self<KMediaPicker>(), true);
}

bool KMediaPicker::alertControllerCanHandleAction(const Ref<KAlertController>&, const Ref<KAlertAction>&) { return false; }

void KMediaPicker::alertControllerHandleAction(const Ref<KAlertController>&, const Ref<KAlertAction>&) {}

void KMediaPicker::optionsStoreValidate(const Ref<KOptionsStore>&) {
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
