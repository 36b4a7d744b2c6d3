// The media picker's results: the picked image checked against the sizes and the delegate, the image
// command run behind a mask, and cancelling.
#include "Kestrel/AV/KMediaPicker.h"

#include <exception>

#include "Kestrel/Color/UIColor+KUIColorEnhancements.h"
#include "Kestrel/Image/Command/KImageCommand.h"
#include "Kestrel/Misc/KErrorDomain.h"
#include "Kestrel/Misc/KException.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSTimer.h"
#include "Platform/Foundation/NSValue.h"
#include "Platform/UIKit/UIActivityIndicatorView.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UIWindow.h"

// Made once and cached, so the frame is taken from the key window's bounds on first use and not
// recomputed. With no key window, the mask gets a zero frame.
Ref<UIView> KMediaPicker::runImmageCommandMaskView() {
    if (!runImmageCommandMaskView_) {
        auto window = UIApplication::sharedApplication()->keyWindow();
        auto mask = UIView::viewWithFrame(window ? window->bounds() : CGRectZero);
        // The mask itself takes no touches; input is blocked application-wide by
        // beginRunImageCommand instead.
        mask->setUserInteractionEnabled(false);
        mask->setBackgroundColor(colorWithRGBAHex(0x000000C0));
        auto spinner = UIActivityIndicatorView::indicatorWithStyle(UIActivityIndicatorViewStyleWhiteLarge);
        CGRect bounds = mask->bounds();
        // The spinner starts at the mask's centre. The four flexible margins keep it centred if
        // the mask is resized.
        spinner->setCenter(CGPointMake(bounds.size.width / 2, bounds.size.height / 2));
        spinner->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin |
                                     UIViewAutoresizingFlexibleTopMargin | UIViewAutoresizingFlexibleBottomMargin);
        spinner->startAnimating();
        mask->addSubview(spinner);
        runImmageCommandMaskView_ = mask;
    }
    return runImmageCommandMaskView_;
}

// The edited image is read only when the controller exists and allows editing; otherwise the
// original image is used. A null info or a non-image value gives null.
Ref<UIImage> KMediaPicker::pickedImage(const Ref<NSDictionary>& info) {
    bool edited = mediaPickerController_ && mediaPickerController_->allowsEditing();
    return info ? as<UIImage>(info->objectForKey(edited ? UIImagePickerControllerEditedImage
                                                        : UIImagePickerControllerOriginalImage))
                : nullptr;
}

// Logs the reason and sends the delegate an NSError in the class's domain, with the given code and
// the reason as its description. Nothing is dismissed here.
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
        // Example: with a minimum of 100x100, an 80x120 image passes because only its width is at
        // or below the minimum, while an 80x90 image is refused.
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
        // The delegate is asked even when the image is missing or already refused, but its answer
        // can only turn valid into invalid.
        if (auto answer = d->mediaPickerPickedMediaInfoIsValid(self, info)) valid = valid && *answer;
    }
    if (!valid) {
        fail(KMediaPickerPickedImageInvalidError, ns("Picked image is invalid"));
        return;
    }
    // info is non-null here, because a null info gives no image and so an invalid pick. The copy
    // keeps the platform's entries and gains the checked image under KMediaPickerImageKey.
    lastPickedMediaInfo_ = as<NSMutableDictionary>(info->mutableCopy());
    lastPickedMediaInfo_->setObjectForKey(image, KMediaPickerImageKey);
    // With a command set, finishing is deferred. endRunImageCommand dismisses and notifies the
    // delegate once the command has run.
    if (as<KImageCommand>(valueForOption(KMediaPickerImageCommandOption))) {
        runImageCommand();
        return;
    }
    dismissAndFinish(boolOption(KMediaPickerShouldDismissOnDidFinishPickingMediaOption),
                     boolOption(KMediaPickerShouldAnimateDismissalOnDidFinishPickingMediaOption));
}

// The dismissal starts before the delegate hears of the finish. The delegate receives the stored
// info, not the platform's original dictionary.
void KMediaPicker::dismissAndFinish(bool dismissOption, bool animatedOption) {
    if (dismissOption) dismiss(animatedOption);
    if (auto d = delegate()) d->mediaPickerDidFinishPickingMediaWithInfo(self<KMediaPicker>(), lastPickedMediaInfo_);
}

void KMediaPicker::runImageCommand() { beginRunImageCommand(); }

void KMediaPicker::beginRunImageCommand() {
    auto app = UIApplication::sharedApplication();
    // The mask is added only if there is a key window, but interaction events are ignored
    // regardless. Both the failure path and endRunImageCommand later undo this, each exactly once.
    if (auto window = app->keyWindow()) window->addSubview(runImmageCommandMaskView());
    app->beginIgnoringInteractionEvents();
    auto self = this->self<KMediaPicker>();
    // Deferring by 0.1 s returns to the run loop before the command runs, so the mask can appear
    // first. The timer's block holds the picker strongly until it fires.
    NSTimer::scheduledTimerWithTimeInterval(0.1, false, [self](const Ref<NSTimer>&) { self->doRunImageCommand(); });
}

void KMediaPicker::doRunImageCommand() {
    auto command = as<KImageCommand>(valueForOption(KMediaPickerImageCommandOption));
    auto image = lastPickedMediaInfo_ ? as<UIImage>(lastPickedMediaInfo_->objectForKey(KMediaPickerImageKey)) : nullptr;
    Ref<NSString> failure;
    try {
        if (command) {
            // The before image is cleared after reading the result, and again on a throw, so the
            // command does not keep holding the picked image.
            command->setBeforeImage(image);
            auto after = command->afterImage();
            command->setBeforeImage(nullptr);
            // A command that gives no image leaves the key out.
            if (after) lastPickedMediaInfo_->setObjectForKey(after, KMediaPickerImageCommandAfterImageKey);
        }
    } catch (const std::exception& e) {
        // Only std::exception is caught; its log text becomes the failure reason passed to the
        // delegate.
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
    // A second 0.1 s delay separates the command's end from removing the mask and finishing.
    NSTimer::scheduledTimerWithTimeInterval(0.1, false, [self](const Ref<NSTimer>&) { self->endRunImageCommand(); });
}

void KMediaPicker::endRunImageCommand() {
    if (runImmageCommandMaskView_) runImmageCommandMaskView_->removeFromSuperview();
    UIApplication::sharedApplication()->endIgnoringInteractionEvents();
    dismissAndFinish(boolOption(KMediaPickerShouldDismissOnDidFinishPickingMediaOption),
                     boolOption(KMediaPickerShouldAnimateDismissalOnDidFinishPickingMediaOption));
}

// The delegate is looked up again after the dismissal, so one that has gone away in between gets
// no "did cancel".
void KMediaPicker::imagePickerControllerDidCancel(const Ref<UIImagePickerController>&) {
    auto self = this->self<KMediaPicker>();
    if (auto d = delegate()) d->mediaPickerWillCancel(self);
    if (boolOption(KMediaPickerShouldDismissOnCancelOption)) dismiss(boolOption(KMediaPickerShouldAnimateDismissalOnCancelOption));
    if (auto d = delegate()) d->mediaPickerDidCancel(self);
}
