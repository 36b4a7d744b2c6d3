// The media picker's presentation: the choice of source, the picker controller shown modally or in a popover,
// and its dismissal.
#include "Kestrel/AV/KMediaPicker.h"

#include "Kestrel/View/AlertController/KAlertAction.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSValue.h"
#include "Platform/MobileCoreServices/UTCoreTypes.h"
#include "Platform/UIKit/UIBarButtonItem.h"
#include "Platform/UIKit/UIDevice.h"
#include "Platform/UIKit/UIPopoverController.h"

// Validation runs first, so a failed check stops present before any sheet or controller is shown.
// The animation flag is remembered because the action sheet's buttons present the picker later
// with it.
void KMediaPicker::present(bool animated) {
    optionsStore_->validate();
    lastCallToPresentWasAnimated_ = animated;
    auto sourceType = as<NSNumber>(valueForOption(KMediaPickerChooseMediaSourceTypeOption));
    // Example: with the default of -1 on a device where both the camera and the library give
    // photos, the sheet asks. With only a library, the library is used directly. With neither, the
    // photo library is still chosen.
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

// Unlike present, this neither validates the options nor records the animation flag.
void KMediaPicker::presentWithSourceTypeAnimated(UIImagePickerControllerSourceType sourceType, bool animated) {
    mediaPickerController()->setSourceType(sourceType);
    presentMediaPickerController(animated);
}

// Only one of the two is dismissed. A visible source sheet is dismissed instead of the picker
// controller.
void KMediaPicker::dismiss(bool animated) {
    if (chooseMediaSourceTypeAlertController_ && chooseMediaSourceTypeAlertController_->isVisible()) {
        chooseMediaSourceTypeAlertController_->dismiss(animated);
    } else {
        dismissMediaPickerController(animated);
    }
}

// allowsEditing is read once, when the controller is first made; changing the option afterwards
// has no effect on it. The controller refers back to the picker weakly.
Ref<UIImagePickerController> KMediaPicker::mediaPickerController() {
    if (!mediaPickerController_) {
        mediaPickerController_ = UIImagePickerController::imagePickerController();
        mediaPickerController_->setAllowsEditing(boolOption(KMediaPickerMediaPickerControllerAllowsEditingOption));
        mediaPickerController_->setImagePickerDelegate(weakSelf<KMediaPicker>());
    }
    return mediaPickerController_;
}

// The class is looked up by name, so the popover stays null where that class does not exist. The
// popover wraps the shared picker controller.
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
        // The buttons capture the picker weakly, because the picker owns the sheet; a strong
        // capture would keep both alive. The Cancel button has no handler of its own.
        Weak<KMediaPicker> weak = weakSelf<KMediaPicker>();
        auto choose = [weak](UIImagePickerControllerSourceType sourceType) {
            return [weak, sourceType](const Ref<KAlertAction>&) {
                if (auto picker = weak.lock()) {
                    picker->mediaPickerController()->setSourceType(sourceType);
                    // The button presents with the flag recorded by the last call to present, not
                    // with the sheet's own animation.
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

// The camera counts only when the source is available and its media types include still images.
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

// The popover path is used only on the pad idiom and only where the popover class exists.
bool KMediaPicker::shouldUseMediaPickerControllerPopoverController() const {
    return NSClassFromString("UIPopoverController") &&
           UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiomPad;
}

void KMediaPicker::presentMediaPickerController(bool animated) {
    // Off the popover path, the parent presents the controller modally; if the parent is gone,
    // nothing is shown.
    if (!shouldUseMediaPickerControllerPopoverController()) {
        if (auto parent = parentViewController()) parent->presentViewController(mediaPickerController(), animated, [] {});
        return;
    }
    auto popover = mediaPickerControllerPopoverController();
    if (!popover) return;
    auto arrows = as<NSNumber>(
        valueForOption(KMediaPickerMediaPickerControllerPopoverControllerPresentationPermittedArrowDirectionsOption));
    // The arrow option falls back to "any direction" when it is absent. A bar button item takes
    // precedence over a rect and view; with neither anchor set, the popover is not shown.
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

// This uses the same test as presenting, so dismissal takes the same path, popover or modal, that
// presentation did.
void KMediaPicker::dismissMediaPickerController(bool animated) {
    if (shouldUseMediaPickerControllerPopoverController()) {
        if (auto popover = mediaPickerControllerPopoverController()) popover->dismissPopoverAnimated(animated);
    } else if (auto parent = parentViewController()) {
        parent->dismissViewControllerAnimated(animated, [] {});
    }
}

// The four alert callbacks forward the source sheet's steps to the delegate, always reporting them
// as animated.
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

// Answers false for every action, and the handler below does nothing. The sheet's buttons do their
// work through their own blocks from chooseMediaSourceTypeAlertController.
bool KMediaPicker::alertControllerCanHandleAction(const Ref<KAlertController>&, const Ref<KAlertAction>&) { return false; }

void KMediaPicker::alertControllerHandleAction(const Ref<KAlertController>&, const Ref<KAlertAction>&) {}
