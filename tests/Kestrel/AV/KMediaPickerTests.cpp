// The media picker on the headless image picker: the size check, the source choice, the image command
// behind its mask (also when the command raises), the photo library's scripted pick and the pad's popover.

#include <gtest/gtest.h>

#include <filesystem>

#include "Kestrel/AV/KMediaPicker.h"
#include "Kestrel/Image/Command/KNullImageCommand.h"
#include "Kestrel/Image/Command/KRepetitiveImageCommand.h"
#include "Platform/MobileCoreServices/UTCoreTypes.h"
#include "Platform/UIKit/UIAlertContentView.h"
#include "Platform/UIKit/UIDevice.h"
#include "Platform/UIKit/UIGraphics.h"
#include "Platform/UIKit/UIPopoverController.h"
#include "Platform/UIKit/UIWindow.h"
#include "tests/support/UITestCase.h"

namespace {
// An opaque image of the given size at scale 1, so points equal pixels; e.g. 12 by 8 gives a 12 by
// 8 PNG. The context is ended after taking the image so each call starts on a balanced context
// stack.
Ref<UIImage> blankImage(CGFloat width, CGFloat height) {
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(width, height), true, 1);
    Ref<UIImage> image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

// Records every delegate callback. answer is returned unchanged for each validity question; left
// empty, it gives the picker no delegate opinion, so only the size limits decide.
class MediaPickerRecorder : public KMediaPickerDelegate {
public:
    std::optional<bool> mediaPickerPickedMediaInfoIsValid(const Ref<KMediaPicker>&, const Ref<NSDictionary>&) override {
        return answer;
    }
    void mediaPickerDidFinishPickingMediaWithInfo(const Ref<KMediaPicker>&, const Ref<NSDictionary>& info) override {
        finished.push_back(info);
    }
    void mediaPickerDidFailPickingMediaWithError(const Ref<KMediaPicker>&, const Ref<NSError>& error) override {
        failures.push_back(error);
    }
    void mediaPickerDidCancel(const Ref<KMediaPicker>&) override { ++cancels; }
    std::optional<bool> answer;
    std::vector<Ref<NSDictionary>> finished;
    std::vector<Ref<NSError>> failures;
    int cancels = 0;
};

// The parent is the root of a key, visible window, so alerts and the mask view have somewhere to
// appear. One anchor view serves both the source sheet and the popover, whose rect (1, 2, 3, 4)
// the pad test checks. The photo library offers images, while the camera offers nothing unless a
// test sets it.
class MediaPickerTest : public UITestCase {
protected:
    void SetUp() override {
        window = UIWindow::windowWithFrame(UIScreen::mainScreen()->bounds());
        parent = UIViewController::controller();
        window->setRootViewController(parent);
        window->makeKeyAndVisible();
        picker = KMediaPicker::picker();
        picker->setDelegate(recorder);
        auto anchor = UIView::viewWithFrame(CGRectMake(0, 0, 10, 10));
        picker->setValuesForOptions(NSDictionary::dictionaryWithEntries({
            {KMediaPickerParentViewControllerOption, parent},
            {KMediaPickerChooseMediaSourceTypeActionSheetPresentationViewOption, anchor},
            {KMediaPickerMediaPickerControllerPopoverControllerPresentationViewOption, anchor},
            {KMediaPickerMediaPickerControllerPopoverControllerPresentationRectOption,
             NSValue::valueWithCGRect(CGRectMake(1, 2, 3, 4))},
        }));
        // A class-wide setting on the image picker, set before each test.
        UIImagePickerController::setSourceTypeMediaTypes(UIImagePickerControllerSourceTypePhotoLibrary, nsarray({kUTTypeImage}));
    }
    // Calls the picker's own finish callback with an original image and the image media type, the
    // way a real pick arrives.
    void pick(const Ref<UIImage>& image) {
        auto info = NSDictionary::dictionaryWithEntries(
            {{UIImagePickerControllerOriginalImage, image}, {UIImagePickerControllerMediaType, kUTTypeImage}});
        picker->imagePickerControllerDidFinishPickingMediaWithInfo(picker->mediaPickerController(), info);
    }
    Ref<UIWindow> window;
    Ref<UIViewController> parent;
    Ref<KMediaPicker> picker;
    // Held in a shared_ptr because setDelegate takes one; it lives as long as the fixture.
    std::shared_ptr<MediaPickerRecorder> recorder = std::make_shared<MediaPickerRecorder>();
};
}  // namespace

TEST_F(MediaPickerTest, SizeCheckAndDelegateVeto) {
    // Refused only when both sides are at or past a limit; the delegate's answer counts when given.
    struct Case {
        const char* name;
        CGSize minimum, maximum, image;
        std::optional<bool> answer;
        bool accepted;
    };
    // A zero size means no limit; the loop sets a limit only when its width is above 0.
    const CGSize none = CGSizeZero;
    // Worked through the rule: a 100 by 100 minimum with an 80 by 200 image has only the width
    // below, so it is kept; 100 by 100 equals both sides, so limits are inclusive and it is
    // refused; 1200 by 800 against a 1000 by 1000 maximum has only the width past, so it is kept.
    // The last case shows a delegate's yes can't save an image the size check refuses.
    const Case cases[] = {
        {"narrow but tall", {100, 100}, none, {80, 200}, {}, true},
        {"at the minimum", {100, 100}, none, {100, 100}, {}, false},
        {"below the minimum", {100, 100}, none, {60, 50}, {}, false},
        {"wide but short", none, {1000, 1000}, {1200, 800}, {}, true},
        {"at the maximum", none, {1000, 1000}, {1000, 1000}, {}, false},
        {"in range, delegate agrees", {10, 10}, {500, 500}, {200, 200}, true, true},
        {"in range, delegate refuses", {10, 10}, {500, 500}, {200, 200}, false, false},
        {"too small, delegate agrees", {100, 100}, none, {50, 50}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new picker and recorder for each case, so no pick or answer carries over; no anchors
        // are needed because present is never called.
        auto fresh = KMediaPicker::picker();
        auto recorder = std::make_shared<MediaPickerRecorder>();
        recorder->answer = c.answer;
        fresh->setDelegate(recorder);
        fresh->setValueForOption(parent, KMediaPickerParentViewControllerOption);
        if (c.minimum.width > 0) fresh->setValueForOption(NSValue::valueWithCGSize(c.minimum), KMediaPickerImageSizeMinimumOption);
        if (c.maximum.width > 0) fresh->setValueForOption(NSValue::valueWithCGSize(c.maximum), KMediaPickerImageSizeMaximumOption);
        auto image = blankImage(c.image.width, c.image.height);
        // This info has no media type entry, unlike pick(); only the original image is needed for
        // the size check.
        fresh->imagePickerControllerDidFinishPickingMediaWithInfo(
            fresh->mediaPickerController(), NSDictionary::dictionaryWithEntries({{UIImagePickerControllerOriginalImage, image}}));
        if (c.accepted) {
            ASSERT_EQ(recorder->finished.size(), 1u);
            EXPECT_EQ(recorder->finished[0]->objectForKey(KMediaPickerImageKey), image);
            EXPECT_TRUE(recorder->failures.empty());
        } else {
            // A refusal is a failure for the delegate; nothing is stored.
            EXPECT_TRUE(recorder->finished.empty());
            ASSERT_EQ(recorder->failures.size(), 1u);
            // The failure's exact description text is part of what is checked.
            EXPECT_EQ(recorder->failures[0]->localizedDescription()->utf8(), "Picked image is invalid");
            // A refused pick leaves no last picked info behind.
            EXPECT_FALSE(fresh->lastPickedMediaInfo());
        }
    }
}

// With both the camera and the library offering images, present shows a source alert owned by the
// parent; tapping Camera presents the image picker on the camera source once the transition ends.
TEST_F(MediaPickerTest, AsksForTheSourceWhenBothCanGivePhotos) {
    UIImagePickerController::setSourceTypeMediaTypes(UIImagePickerControllerSourceTypeCamera, nsarray({kUTTypeImage}));
    picker->present(false);
    auto sheet = picker->chooseMediaSourceTypeAlertController();
    EXPECT_EQ(sheet->parentViewController(), parent);
    ASSERT_TRUE(window->topAlert());
    EXPECT_TRUE(window->topAlert()->tapButtonWithTitle(ns("Camera")));
    // Covers the alert's dismissal and the image picker's presentation.
    advance(kUITransitionDuration);
    EXPECT_EQ(parent->presentedViewController(), picker->mediaPickerController());
    EXPECT_EQ(picker->mediaPickerController()->sourceType(), UIImagePickerControllerSourceTypeCamera);

    // A fixed source type goes straight to the picker; without the camera the library is taken.
    auto other = KMediaPicker::picker();
    // The second picker gets every supported option value of the first, so it has the same parent
    // and anchors.
    other->setValuesForOptions(picker->valuesForOptions(picker->optionsStore()->supportedOptionNames()));
    // Null media types take the camera away, leaving the library as the only source.
    UIImagePickerController::setSourceTypeMediaTypes(UIImagePickerControllerSourceTypeCamera, nullptr);
    // The parent is cleared first, since it presents only one controller at a time.
    parent->dismissViewControllerAnimated(false);
    other->present(false);
    EXPECT_EQ(parent->presentedViewController(), other->mediaPickerController());
    EXPECT_EQ(other->mediaPickerController()->sourceType(), UIImagePickerControllerSourceTypePhotoLibrary);
}

// With an image command set, a pick puts a mask view on the window and holds events. The delegate
// hears nothing after 0.1 s and gets the finished pick with an after-image only after 0.2 s, when
// the mask is gone.
TEST_F(MediaPickerTest, RunsTheImageCommandBehindTheMask) {
    auto command = KNullImageCommand::command();
    picker->setValueForOption(command, KMediaPickerImageCommandOption);
    picker->present(false);
    auto image = blankImage(40, 30);
    pick(image);
    auto mask = picker->runImmageCommandMaskView();
    EXPECT_EQ(mask->superview(), window);
    // Events are held from the pick onward, while the command runs behind the mask.
    EXPECT_TRUE(UIApplication::sharedApplication()->isIgnoringInteractionEvents());
    EXPECT_TRUE(recorder->finished.empty());
    advance(0.1);
    EXPECT_TRUE(recorder->finished.empty());
    EXPECT_FALSE(command->beforeImage());
    advance(0.1);
    ASSERT_EQ(recorder->finished.size(), 1u);
    EXPECT_TRUE(recorder->finished[0]->objectForKey(KMediaPickerImageCommandAfterImageKey));
    EXPECT_FALSE(mask->superview());
    // The picker goes with the dismissal's animation, which holds events only while it runs.
    advance(kUITransitionDuration);
    EXPECT_FALSE(parent->presentedViewController());
    // Events flow again once the dismissal animation has run.
    EXPECT_FALSE(UIApplication::sharedApplication()->isIgnoringInteractionEvents());

    // A command that raises (a required option missing) still takes the mask down and lets events
    // through; the delegate hears a failure, not a finished pick.
    picker->setValueForOption(KRepetitiveImageCommand::command(), KMediaPickerImageCommandOption);
    // The same picker is presented again, now with the command that raises; it reuses the mask
    // view read above.
    picker->present(false);
    pick(image);
    // A single 0.1 s step is enough for the raising command to end.
    advance(0.1);
    EXPECT_FALSE(mask->superview());
    EXPECT_FALSE(UIApplication::sharedApplication()->isIgnoringInteractionEvents());
    // Still 1 from the first pick: the raising command adds a failure instead of a finished pick.
    EXPECT_EQ(recorder->finished.size(), 1u);
    EXPECT_EQ(recorder->failures.size(), 1u);
}

// With both dismiss options off, a finished pick and a cancel both reach the delegate, and the
// image picker stays presented.
TEST_F(MediaPickerTest, StaysOnScreenWhenTheDismissOptionsAreOff) {
    picker->setValueForOption(ns(false), KMediaPickerShouldDismissOnDidFinishPickingMediaOption);
    picker->setValueForOption(ns(false), KMediaPickerShouldDismissOnCancelOption);
    picker->present(false);
    pick(blankImage(20, 20));
    EXPECT_EQ(recorder->finished.size(), 1u);
    // Cancel on the image picker reaches the delegate's cancel callback.
    picker->mediaPickerController()->cancel();
    EXPECT_EQ(recorder->cancels, 1);
    EXPECT_EQ(parent->presentedViewController(), picker->mediaPickerController());
}

// The library is a folder of files: its listing names every file, sorted, whether it is an image
// or not, and a pick by name reports the decoded image to the delegate.
TEST_F(MediaPickerTest, PicksFromThePicturesFolder) {
    std::filesystem::create_directories(UIImagePickerController::photoLibraryPath());
    auto png = UIImagePNGRepresentation(blankImage(12, 8));
    // Written atomically so the listing never sees a half-written file.
    png->writeToFile(ns(UIImagePickerController::photoLibraryPath() + "/b.png"), true);
    ns("not an image")->writeToFile(ns(UIImagePickerController::photoLibraryPath() + "/a.txt"), true,
                                    NSUTF8StringEncoding);
    // Fixes the source option, so present opens the image picker without a source alert.
    picker->setValueForOption(ns(0), KMediaPickerChooseMediaSourceTypeOption);
    picker->present(false);
    auto controller = picker->mediaPickerController();
    EXPECT_TRUE(controller->photoLibraryPhotoNames()->isEqualToArray(nsarray({"a.txt", "b.png"})));
    // Names outside the folder, and files that are no image, pick nothing.
    EXPECT_FALSE(controller->pickLibraryPhotoNamed(ns("../b.png")));
    EXPECT_FALSE(controller->pickLibraryPhotoNamed(ns("a.txt")));
    EXPECT_TRUE(recorder->finished.empty());
    EXPECT_TRUE(controller->pickLibraryPhotoNamed(ns("b.png")));
    ASSERT_EQ(recorder->finished.size(), 1u);
    auto image = as<UIImage>(recorder->finished[0]->objectForKey(KMediaPickerImageKey));
    ASSERT_TRUE(image);
    // 12 is the width of the 12 by 8 PNG written above, read back at scale 1.
    EXPECT_EQ(image->size().width, 12);
}

// A picker with a parent but no anchors throws on present, and the reason names the options it
// needs. On the pad, the image picker appears in a popover at the configured rect instead of being
// presented by the parent, and a pick closes it.
TEST_F(MediaPickerTest, ValidatesAnchorsAndUsesThePopoverOnThePad) {
    auto bare = KMediaPicker::picker();
    bare->setValueForOption(parent, KMediaPickerParentViewControllerOption);
    // try/catch rather than EXPECT_THROW, so the reason text can be checked too.
    try {
        bare->present(false);
        FAIL() << "presented without anchors";
    } catch (const KInvalidArgumentException& e) {
        EXPECT_EQ(e.reason()->utf8(),
                  "Either KMediaPickerChooseMediaSourceTypeActionSheetPresentationBarButtonItemOption, or "
                  "KMediaPickerChooseMediaSourceTypeActionSheetPresentationRectOption and "
                  "KMediaPickerChooseMediaSourceTypeActionSheetPresentationViewOption must be non-nil");
    }

    UIDevice::currentDevice()->setUserInterfaceIdiom(UIUserInterfaceIdiomPad);
    picker->present(false);
    auto popover = picker->mediaPickerControllerPopoverController();
    ASSERT_TRUE(popover);
    EXPECT_TRUE(popover->isPopoverVisible());
    EXPECT_TRUE(CGRectEqualToRect(popover->presentingRect(), CGRectMake(1, 2, 3, 4)));
    // The exact mask value given to the popover is checked as it stands.
    EXPECT_EQ(popover->permittedArrowDirections(), 15u);
    // On the pad the parent presents nothing modally; the popover holds the image picker.
    EXPECT_FALSE(parent->presentedViewController());
    pick(blankImage(20, 20));
    EXPECT_FALSE(popover->isPopoverVisible());
}
