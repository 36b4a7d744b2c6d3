/*
 * Tests the modal panels: the shared information and saving panels, the progress panel, and the
 * date and picker panels that slide up from the bottom edge. Each test listens on a panel's
 * notification centre through Heard, which turns each notification into a string, and compares the
 * sequence with the expected one. The test drives the panel by direct calls, by taps in the window
 * and by advance, which moves the test clock so slides and saves can finish. Taps go through the
 * window's hit testing, so they reach only what lies on top. Before each test the fixture makes a
 * key window covering the main screen.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Kestrel/Misc/KException.h"
#include "Kestrel/View/Misc/KDatePickerModalView.h"
#include "Kestrel/View/Misc/KInformationModalView.h"
#include "Kestrel/View/Misc/KPickerViewModalViewController.h"
#include "Kestrel/View/Misc/KProgressBarModalView.h"
#include "Kestrel/View/Misc/KSavingPictureModalView.h"
#include "Kestrel/View/Misc/KSavingVideoModalView.h"
#include "Platform/UIKit/UIKit.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/UITestCase.h"
#include "tests/support/VideoFixtures.h"

namespace {
using Names = std::vector<std::string>;

// What a centre heard: each name, followed by " animated=N" or " error" when the userInfo says so.
class Heard {
public:
    // The observer block captures this, so a Heard must stay at one address from construction to
    // destruction. The destructor removes the observer before the object goes away.
    explicit Heard(const Ref<NSNotificationCenter>& center) : center_(center) {
        token_ = center->addObserverForName(nullptr, nullptr, [this](const Ref<NSNotification>& n) {
            std::string entry = n->name()->utf8();
            if (const auto& info = n->userInfo()) {
                // The animated value's description is appended, so 0 or 1 gives animated=0 or
                // animated=1. The error suffix records only that the error key is present.
                if (auto animated = info->objectForKey("animated")) entry += " animated=" + animated->description()->utf8();
                if (info->objectForKey(KSavingModalViewErrorKey)) entry += " error";
            }
            names.push_back(entry);
        });
    }
    ~Heard() { center_->removeObserver(token_); }
    Names names;

private:
    Ref<NSNotificationCenter> center_;
    Id token_;
};

// rfind starting at 0 matches only at the beginning. So this strips the first listed class prefix
// the name starts with, and leaves other names, such as the date panel's short ones, as they are.
std::string shortName(const std::string& name) {
    for (const char* prefix : {"KInformationModalView", "KSavingPictureModalView", "KSavingVideoModalView",
                               "KPickerViewModalViewController"}) {
        if (name.rfind(prefix, 0) == 0) return name.substr(std::strlen(prefix));
    }
    return name;
}

Names shortNames(const Names& names) {
    Names result;
    for (const auto& n : names) result.push_back(shortName(n));
    return result;
}

// Returns subviews().size() when child is not a subview, which the tests use to assert absence.
size_t indexOf(const Ref<UIView>& parent, const Ref<UIView>& child) {
    const auto& subviews = parent->subviews();
    return std::find(subviews.begin(), subviews.end(), child) - subviews.begin();
}

// Rows "Row 0" to "Row 9" in one component.
class TenRows : public NSObject, public UIPickerViewDataSource, public UIPickerViewDelegate {
    K_CLASS(TenRows, NSObject)
    NSInteger numberOfComponentsInPickerView(const Ref<UIPickerView>&) override { return 1; }
    NSInteger pickerViewNumberOfRowsInComponent(const Ref<UIPickerView>&, NSInteger) override { return 10; }
    Ref<NSString> pickerViewTitleForRowForComponent(const Ref<UIPickerView>&, NSInteger row, NSInteger) override {
        return NSString::stringWithFormat("Row %ld", (long)row);
    }

protected:
    TenRows() = default;
};
K_DEFINE_CLASS(TenRows)
}  // namespace

class Panels : public UITestCase {
protected:
    void SetUp() override {
        UITestCase::SetUp();
        window = UIWindow::windowWithFrame(UIScreen::mainScreen()->bounds());
        window->makeKeyAndVisible();
    }
    // Taps the toolbar's item with the title, through the window.
    bool tapItem(const Ref<UIToolbar>& toolbar, const char* title) {
        // Layout comes first so the item views exist with their final frames. The tap lands 5
        // points inside the item's top-left corner, converted to window coordinates.
        toolbar->layoutIfNeeded();
        for (const auto& view : toolbar->itemViews()) {
            auto button = as<UIButton>(view);
            if (button && button->titleLabel()->text()->isEqualToString(ns(title))) {
                return window->tap(view->convertPointToView(CGPointMake(5, 5), nullptr));
            }
        }
        // A missing title fails the test but returns false instead of aborting it.
        ADD_FAILURE() << "no item " << title;
        return false;
    }
    Ref<UIWindow> window;
};

TEST_F(Panels, SharedPanelsAreOnePerClassAndLaidOutAsSpecified) {
    auto info = KInformationModalView::sharedInformationModalView();
    // The shared accessor returns the same object on each call, and each subclass gets its own
    // instance rather than the base class's.
    EXPECT_EQ(KInformationModalView::sharedInformationModalView(), info);
    auto picture = KSavingPictureModalView::sharedSavingPictureModalView();
    EXPECT_NE(std::static_pointer_cast<KInformationModalView>(picture), info);
    EXPECT_TRUE(picture->isKindOf<KSavingPictureModalView>());
    EXPECT_TRUE(info->isHidden());
    // The information panel is 200 by 120, with the spinner centred at x 100, half its width.
    EXPECT_EQ(info->frame(), CGRectMake(0, 0, 200, 120));
    EXPECT_EQ(info->textLabel()->frame(), CGRectMake(0, 80, 200, 30));
    EXPECT_EQ(info->spinnerView()->center(), CGPointMake(100, 50));
    EXPECT_TRUE(info->spinnerView()->isAnimating());
    EXPECT_EQ(info->layer()->cornerRadius(), 15);

    auto progress = KProgressBarModalView::sharedProgressBarModalView();
    // The progress panel's positions depend on the bar's own height p. With p of 2, for instance,
    // the bar sits at y 113 and the label at 78, 2 points higher than in the information panel.
    CGFloat p = progress->progressView()->frame().size.height;
    EXPECT_EQ(progress->frame(), CGRectMake(0, 0, 200, 130));
    EXPECT_EQ(progress->progressView()->frame(), CGRectMake(10, 115 - p, 180, p));
    EXPECT_EQ(progress->textLabel()->frame(), CGRectMake(0, 80 - p, 200, 30));
    EXPECT_EQ(progress->spinnerView()->center(), CGPointMake(100, 50));
    EXPECT_EQ(progress->progressView()->progress(), 0);
    EXPECT_EQ(progress->progressView()->progressViewStyle(), UIProgressViewStyleBar);

    // The saving panels' labels read their text again each time they are asked for.
    picture->textLabel()->setText(ns("Something else"));
    EXPECT_EQ(picture->textLabel()->text()->utf8(), "Saving photo");
    EXPECT_EQ(KSavingVideoModalView::sharedSavingVideoModalView()->textLabel()->text()->utf8(), "Saving video");
}

TEST_F(Panels, ShowingAndHidingCoverTheViewAndAreAnnounced) {
    auto panel = make<KInformationModalView>();
    panel->initWithNothing();
    Heard heard(panel->notificationCenter());
    // Hiding a panel that was never shown throws with this reason. The inner catch checks the
    // reason and rethrows, so EXPECT_THROW still sees the type.
    EXPECT_THROW(
        {
            try {
                panel->hide();
            } catch (const KLogicException& e) {
                EXPECT_EQ(e.reasonText(), "Cannot hide, not yet visible");
                throw;
            }
        },
        KLogicException);

    auto host = UIView::viewWithFrame(CGRectMake(0, 0, 300, 400));
    // The host already has one subview, so the modal screen and the panel go above it at indexes 1
    // and 2, in that order.
    host->addSubview(UIView::viewWithFrame(CGRectMake(0, 0, 10, 10)));
    window->addSubview(host);
    panel->showInView(host);
    // Showing again while visible throws.
    EXPECT_THROW(panel->show(), KLogicException);
    ASSERT_EQ(host->subviews().size(), 3u);
    EXPECT_EQ(host->subviews()[1], panel->modalScreen());
    EXPECT_EQ(host->subviews()[2], panel);
    // Centred in the host, since 150 and 200 are half of 300 and 400; the modal screen spans the
    // whole host.
    EXPECT_EQ(panel->center(), CGPointMake(150, 200));
    EXPECT_EQ(panel->modalScreen()->frame(), CGRectMake(0, 0, 300, 400));
    EXPECT_FALSE(panel->isHidden());
    // The modal screen takes the touches meant for what lies below it.
    EXPECT_EQ(host->hitTest(CGPointMake(5, 5), nullptr), panel->modalScreen());

    panel->hide();
    // Hiding removes both the panel and its modal screen, leaving only the original subview.
    EXPECT_EQ(host->subviews().size(), 1u);
    EXPECT_TRUE(panel->isHidden());
    panel->show();  // the key window this time
    // Shown without a view, the panel goes into the key window above everything else.
    EXPECT_EQ(indexOf(window, panel), window->subviews().size() - 1);
    panel->hide();
    // Two show-and-hide cycles give the same four names twice.
    EXPECT_EQ(shortNames(heard.names),
              (Names{"WillShowNotification", "DidShowNotification", "WillHideNotification", "DidHideNotification",
                     "WillShowNotification", "DidShowNotification", "WillHideNotification", "DidHideNotification"}));
    EXPECT_THROW(panel->showInView(nullptr), KInvalidArgumentException);
}

TEST_F(Panels, SavingAPictureShowsThePanelUntilTheAlbumHasIt) {
    auto panel = KSavingPictureModalView::sharedSavingPictureModalView();
    Heard heard(panel->notificationCenter());
    // A 4 by 4 single-colour image, whose contents do not matter for the save.
    auto image = paintedImage(4, 4, 1, [](int, int) { return 0x00FF00FFu; });
    panel->showAndSavePictureImage(image);
    EXPECT_FALSE(panel->isHidden());
    // advance(0) is enough for the save to complete and for the panel to hide and leave its
    // superview.
    advance(0);
    EXPECT_TRUE(panel->isHidden());
    EXPECT_EQ(panel->superview(), nullptr);
    EXPECT_TRUE(std::filesystem::exists(UISavedPhotosAlbumPath() + "/IMG_0001.png"));

    // A save that fails is reported as one.
    std::filesystem::remove_all(UISavedPhotosAlbumPath());
    // Putting a plain file where the album folder was makes the next save fail.
    std::ofstream(UISavedPhotosAlbumPath()) << "in the way";
    panel->showAndSavePictureImage(image);
    advance(0);
    EXPECT_TRUE(panel->isHidden());
    // For each save the panel shows, announces the save and hides, and only then posts the
    // did-save name. On the failed run that name carries the error key.
    Names once = {"WillShowNotification", "DidShowNotification", "WillSavePictureImageNotification",
                  "WillHideNotification", "DidHideNotification"};
    Names expected = once;
    expected.push_back("DidSavePictureImageNotification");
    expected.insert(expected.end(), once.begin(), once.end());
    expected.push_back("DidSavePictureImageNotification error");
    EXPECT_EQ(shortNames(heard.names), expected);
}

TEST_F(Panels, AVideoTheAlbumCannotTakeRaisesBeforeThePanelShows) {
    auto panel = KSavingVideoModalView::sharedSavingVideoModalView();
    Heard heard(panel->notificationCenter());
    // A file with the video extension but no video content.
    std::string bad = environment.home().root() + "/notes.mov";
    std::ofstream(bad) << "not a video";
    // canSaveVideoAtPath rejects the file. showAndSaveVideoAtPath throws before showing anything,
    // having posted only the will-save name.
    EXPECT_FALSE(panel->canSaveVideoAtPath(ns(bad)));
    try {
        panel->showAndSaveVideoAtPath(ns(bad));
        ADD_FAILURE() << "no exception";
    } catch (const KInvalidArgumentException& e) {
        EXPECT_EQ(e.reasonText(), "The argument videoPath, to [KSavingVideoModalView-saveVideoAtPath:] is invalid (" +
                                      bad + " given)");
    }
    EXPECT_TRUE(panel->isHidden());
    // indexOf returning the subview count means the modal screen was never added to the window.
    EXPECT_EQ(indexOf(window, panel->modalScreen()), window->subviews().size());  // nothing blocks the screen
    EXPECT_EQ(shortNames(heard.names), Names{"WillSaveVideoNotification"});

    std::string good = environment.home().root() + "/clip.mov";
    // writeTestVideo produces a file the album accepts, so the same call now shows the panel and
    // saves the video as VID_0001.mov.
    ASSERT_TRUE(writeTestVideo(good));
    EXPECT_TRUE(panel->canSaveVideoAtPath(ns(good)));
    panel->showAndSaveVideoAtPath(ns(good));
    EXPECT_FALSE(panel->isHidden());
    advance(0);
    EXPECT_TRUE(panel->isHidden());
    EXPECT_TRUE(std::filesystem::exists(UISavedPhotosAlbumPath() + "/VID_0001.mov"));
    // The will-save name from the failed attempt stays first. The successful run posts will-save
    // again after the panel is shown, then did-save after it hides.
    EXPECT_EQ(shortNames(heard.names),
              (Names{"WillSaveVideoNotification", "WillShowNotification", "DidShowNotification",
                     "WillSaveVideoNotification", "WillHideNotification", "DidHideNotification",
                     "DidSaveVideoNotification"}));
}

TEST_F(Panels, AFreshDatePanelWaitsBelowTheBottomEdgeAndPresentsWithoutAnimation) {
    // A new date panel fills the application frame while its bars wait below the bottom edge: the
    // toolbar at y h and the 216-point picker under it at h + 44.
    auto panel = KDatePickerModalView::datePickerModalView();
    CGRect application = UIScreen::mainScreen()->applicationFrame();
    EXPECT_EQ(panel->frame(), application);
    CGFloat h = application.size.height;
    EXPECT_EQ(panel->datePicker()->frame(), CGRectMake(0, h + 44, 320, 216));
    EXPECT_EQ(panel->toolbar()->frame(), CGRectMake(0, h, 320, 44));
    // There are four subviews, with the dimming background first at alpha 0 and the picker and
    // toolbar last, so the toolbar is drawn above the picker.
    ASSERT_EQ(panel->subviews().size(), 4u);
    EXPECT_EQ(panel->subviews()[0]->alpha(), 0);
    EXPECT_EQ(panel->subviews()[2], panel->datePicker());
    EXPECT_EQ(panel->subviews()[3], panel->toolbar());
    ASSERT_EQ(panel->toolbar()->items()->count(), 3u);
    EXPECT_TRUE(as<UIBarButtonItem>(panel->toolbar()->items()->objectAtIndex(0))->title()->isEqualToString(ns("Cancel")));

    Heard heard(panel->notificationCenter());
    // The date panel posts short names that need no stripping, with the animated flag as 0, so
    // heard.names is compared as it is.
    panel->present(false);
    EXPECT_EQ(heard.names, (Names{"willPresent animated=0", "didPresent animated=0"}));
    EXPECT_EQ(panel->superview(), window);
    // Once presented, the picker's bottom meets the frame bottom h, the toolbar sits right above
    // it, and the background is fully opaque.
    EXPECT_EQ(CGRectGetMaxY(panel->toolbar()->frame()), panel->datePicker()->frame().origin.y);
    EXPECT_EQ(CGRectGetMaxY(panel->datePicker()->frame()), h);
    EXPECT_EQ(panel->subviews()[0]->alpha(), 1);
    EXPECT_TRUE(panel->datePicker()->isEnabled());
    // Dismissal removes the panel and moves the bars back below the edge, ready for the next
    // present.
    panel->dismiss(false);
    EXPECT_EQ(panel->superview(), nullptr);
    EXPECT_EQ(panel->toolbar()->frame(), CGRectMake(0, h, 320, 44));
    EXPECT_EQ(heard.names.back(), "didDismiss animated=0");
}

TEST_F(Panels, PickerPanelSlidesLockedAndTakesOneTapPerSlide) {
    auto rows = make<TenRows>();
    // The same object serves as data source and delegate, giving one component of ten rows.
    auto controller = KPickerViewModalViewController::controllerWithPickerDelegate(rows, rows);
    Heard heard(controller->notificationCenter());
    // Presenting with animation adds the view to the window at once, but posts will-present only
    // when the slide starts, after the clock moves.
    controller->present(true);
    EXPECT_EQ(controller->view()->superview(), window);
    EXPECT_TRUE(heard.names.empty());  // the slide reports when it starts
    advance(0.01);
    EXPECT_EQ(shortNames(heard.names), Names{"WillPresentNotification animated=1"});
    // pickRow returns false while the slide runs, and the Done tap at this point is ignored; once
    // the slide ends, picking works.
    EXPECT_FALSE(controller->pickerView()->pickRow(4, 0));  // locked while it slides
    tapItem(controller->toolbar(), "Done");                 // too early: nothing
    advance(0.3);
    EXPECT_TRUE(controller->pickerView()->pickRow(4, 0));
    heard.names.clear();

    // Done posts its name and starts the slide down. The second Done and the background tap during
    // that slide add nothing, and the view stays in the window until the slide ends.
    tapItem(controller->toolbar(), "Done");
    advance(0.01);
    tapItem(controller->toolbar(), "Done");  // a second tap during the slide does nothing
    window->tap(CGPointMake(160, 100));
    EXPECT_EQ(shortNames(heard.names), (Names{"DoneNotification", "WillDismissNotification animated=1"}));
    EXPECT_EQ(controller->view()->superview(), window);
    advance(0.3);
    EXPECT_EQ(controller->view()->superview(), nullptr);
    EXPECT_EQ(shortNames(heard.names),
              (Names{"DoneNotification", "WillDismissNotification animated=1", "DidDismissNotification animated=1"}));
    // The row picked before Done is kept after dismissal.
    EXPECT_EQ(controller->pickerView()->selectedRowInComponent(0), 4);

    // The dimmed background and "Cancel" both cancel.
    for (bool background : {true, false}) {
        // Presented without animation, then the names are cleared so only the cancel path is
        // compared; 0.4 s covers the slide down.
        controller->present(false);
        heard.names.clear();
        if (background) {
            window->tap(CGPointMake(160, 100));
        } else {
            tapItem(controller->toolbar(), "Cancel");
        }
        advance(0.4);
        EXPECT_EQ(shortNames(heard.names), (Names{"DidCancelNotification", "WillDismissNotification animated=1",
                                                  "DidDismissNotification animated=1"}))
            << (background ? "background" : "Cancel");
    }
}

// The caller dismisses the panel while it still slides up; the person taps "Done" and the dimmed
// background during the slide down. The taps count for nothing, the dismissal ends once, and the panel
// presents again with its bars in place.
TEST_F(Panels, ASlideAskedDuringTheOtherLeavesThePanelWhereTheLastCallPutIt) {
    auto rows = make<TenRows>();
    auto controller = KPickerViewModalViewController::controllerWithPickerDelegate(rows, rows);
    Heard heard(controller->notificationCenter());
    controller->present(true);
    // The dismissal replaces the slide up 0.1 s after it starts.
    advance(0.1);
    controller->dismiss(true);
    advance(0.05);
    tapItem(controller->toolbar(), "Done");
    window->tap(CGPointMake(160, 100));
    EXPECT_FALSE(controller->pickerView()->pickRow(4, 0));  // still locked while it slides down
    advance(0.5);
    EXPECT_EQ(controller->view()->superview(), nullptr);
    // The replaced slide up still reports its end.
    EXPECT_EQ(shortNames(heard.names),
              (Names{"WillPresentNotification animated=1", "DidPresentNotification animated=1",
                     "WillDismissNotification animated=1", "DidDismissNotification animated=1"}));

    // After the interrupted sequence, a fresh present puts the picker at the bottom with the
    // toolbar right above it, and picking works again.
    controller->present(false);
    CGFloat h = controller->view()->bounds().size.height;
    EXPECT_EQ(CGRectGetMaxY(controller->pickerView()->frame()), h);
    EXPECT_EQ(CGRectGetMaxY(controller->toolbar()->frame()), controller->pickerView()->frame().origin.y);
    EXPECT_TRUE(controller->pickerView()->pickRow(4, 0));

    // The other way round: presented again while it slides down, the panel stays in the window, unlocked.
    auto panel = KDatePickerModalView::datePickerModalView();
    // Shown at once, then dismissed with a slide that an animated present replaces 0.1 s in.
    panel->present(false);
    panel->dismiss(true);
    advance(0.1);
    panel->present(true);
    advance(0.5);
    EXPECT_EQ(panel->superview(), window);
    EXPECT_TRUE(panel->datePicker()->isEnabled());
    // The picker ends at the bottom edge, so the panel finished in its presented layout.
    EXPECT_EQ(CGRectGetMaxY(panel->datePicker()->frame()), panel->bounds().size.height);
}

TEST_F(Panels, DatePanelDisablesItsPickerDuringSlides) {
    auto panel = KDatePickerModalView::datePickerModalView();
    Heard heard(panel->notificationCenter());
    panel->present(true);
    advance(0.1);
    // Mid-slide the picker is disabled and pickDate refuses a date; the picker is enabled again
    // once the slide has ended.
    EXPECT_FALSE(panel->datePicker()->isEnabled());
    EXPECT_FALSE(panel->datePicker()->pickDate(NSDate::dateWithTimeIntervalSince1970(0)));
    advance(0.3);
    EXPECT_TRUE(panel->datePicker()->isEnabled());
    // A tap on the dimmed area above the bars cancels, and did-cancel comes before the dismissal
    // names.
    window->tap(CGPointMake(160, 100));
    advance(0.4);
    EXPECT_EQ(heard.names, (Names{"willPresent animated=1", "didPresent animated=1", "didCancel",
                                  "willDismiss animated=1", "didDismiss animated=1"}));
}

TEST_F(Panels, APresentedPickerPanelRendersToPNG) {
    window->setBackgroundColor(UIColor::whiteColor());
    auto rows = make<TenRows>();
    auto controller = KPickerViewModalViewController::controllerWithPickerDelegate(rows, rows);
    // Row 3 is selected, so its title sits in the middle band of the picker.
    controller->pickerView()->selectRowInComponent(3, 0, false);
    controller->present(false);
    std::string path = environment.home().root() + "/picker-panel.png";
    ASSERT_TRUE(UIViewRenderToPNGFile(window, ns(path)));
    auto image = UIImage::imageWithData(NSData::dataWithContentsOfFile(ns(path)));
    ASSERT_TRUE(image);
    const auto& bitmap = image->CGImage();
    // Sampled coordinates are in points and are scaled to pixels, so the checks hold at any screen
    // scale.
    CGFloat scale = UIScreen::mainScreen()->scale();
    EXPECT_EQ(bitmap->width(), size_t(320 * scale));
    auto pixel = [&](CGFloat x, CGFloat y) { return bitmap->pixelAt(size_t(x * scale), size_t(y * scale)); };
    // Above the bars the window shows through the background at 0.9 black; the picker is white.
    uint32_t dimmed = pixel(160, 100);
    // Only the top byte is bounded, which leaves room for some of the white window to show through
    // the dimming.
    EXPECT_LE(dimmed >> 24, 0x20u) << std::hex << dimmed;
    CGRect picker = controller->pickerView()->convertRectToView(controller->pickerView()->bounds(), nullptr);
    // Sampled at the picker's left edge, 2 points above its bottom, which lies inside the white
    // picker.
    EXPECT_EQ(pixel(2, CGRectGetMaxY(picker) - 2), 0xFFFFFFFFu);
    // The selected row's title is drawn in dark ink somewhere in the middle band.
    bool ink = false;
    // Stepping by half a point visits every pixel column at scale 2 or less, and the loop stops at
    // the first dark sample.
    for (CGFloat x = 100; x < 220 && !ink; x += 0.5f) {
        ink = (pixel(x, CGRectGetMidY(picker)) >> 24) < 0x80;
    }
    EXPECT_TRUE(ink);
}
