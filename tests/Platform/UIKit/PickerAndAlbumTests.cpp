/*
 * Exercises picker views, the date picker, progress bars, selector-named animation hooks, layer
 * begin times, and saving images and videos to the photo album, all under virtual time. PickerRows
 * is both data source and delegate of a picker: it serves rows from a field the test can change
 * and records every selection the delegate hears. Receiver registers its selector-named methods in
 * its class's method table once, from SetUp, before any test names them. Album completions are not
 * made inside the save calls; each test runs the run loop with advance(0) before it reads what
 * Receiver recorded.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "Platform/UIKit/UIKit.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/UITestCase.h"
#include "tests/support/VideoFixtures.h"

namespace {
using Calls = std::vector<std::string>;

// Three components: 0 with 5 rows, 1 with 3, 2 with none.
class PickerRows : public NSObject, public UIPickerViewDataSource, public UIPickerViewDelegate {
    K_CLASS(PickerRows, NSObject)
    NSInteger numberOfComponentsInPickerView(const Ref<UIPickerView>&) override { return 3; }
    NSInteger pickerViewNumberOfRowsInComponent(const Ref<UIPickerView>&, NSInteger component) override {
        // Component 0's count comes from the rows field, so a test can shrink it and reload;
        // component 2 has no rows, which makes its selection -1.
        return component == 0 ? rows : component == 1 ? 3 : 0;
    }
    Ref<NSString> pickerViewTitleForRowForComponent(const Ref<UIPickerView>&, NSInteger row, NSInteger c) override {
        // Titles read component, dash, row: row 1 of component 0 is "0-1", the label the layout
        // check counts.
        return NSString::stringWithFormat("%ld-%ld", (long)c, (long)row);
    }
    void pickerViewDidSelectRowInComponent(const Ref<UIPickerView>&, NSInteger row, NSInteger c) override {
        // Records each selection the delegate is told of as "component:row"; a pick of row 2 in
        // component 1 reads "1:2".
        calls.push_back(std::to_string(c) + ":" + std::to_string(row));
    }
    NSInteger rows = 5;
    Calls calls;

protected:
    PickerRows() = default;
};
K_DEFINE_CLASS(PickerRows)

// Completions of the photo album, and animation hooks named by selector, through the method table.
class Receiver : public NSObject, public UIViewAnimationDelegate {
    K_CLASS(Receiver, NSObject)
    static void registerMethods() {
        // Completions pass item, error and context in that order; each goes onto its own vector,
        // so index i of items, errors and contexts belongs to the same completion.
        classObject()->addMethodWithArguments("saved:error:context:", [](NSObject& r, const std::vector<Id>& a) -> Id {
            auto& me = static_cast<Receiver&>(r);
            me.items.push_back(a[0]);
            me.errors.push_back(as<NSError>(a[1]));
            me.contexts.push_back(a[2]);
            return nullptr;
        });
        classObject()->addMethod("slideBegins", [](NSObject& r, const Id&) -> Id {
            static_cast<Receiver&>(r).calls.push_back("begins");
            return nullptr;
        });
        classObject()->addMethodWithArguments("slide:ended:context:", [](NSObject& r, const std::vector<Id>& a) -> Id {
            // Records the animation's name, then the descriptions of the other two arguments; the
            // slide test expects "ended slide 1 ctx".
            static_cast<Receiver&>(r).calls.push_back("ended " + as<NSString>(a[0])->utf8() + " " +
                                                      a[1]->description()->utf8() + " " + a[2]->description()->utf8());
            return nullptr;
        });
    }
    std::vector<Id> items, contexts;
    std::vector<Ref<NSError>> errors;
    Calls calls;

protected:
    Receiver() = default;
};
K_DEFINE_CLASS(Receiver)

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    // Reads the whole file as bytes; a file that cannot be opened reads as an empty string.
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<std::string> albumFiles() {
    std::vector<std::string> names;
    std::error_code ignored;
    // The error_code overload turns a missing album folder into an empty list instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(UISavedPhotosAlbumPath(), ignored)) {
        names.push_back(entry.path().filename().string());
    }
    // Sorted so comparisons do not depend on the order the directory is listed in.
    std::sort(names.begin(), names.end());
    return names;
}
}  // namespace

class PickerAndAlbum : public UITestCase {
protected:
    void SetUp() override {
        UITestCase::SetUp();
        // A function-local static runs its initializer once per process, so the selectors are
        // added on the first SetUp only and later tests find them already registered.
        static bool registered = [] {
            Receiver::registerMethods();
            return true;
        }();
        (void)registered;
    }
    std::string folder() const { return environment.home().root(); }
};

TEST_F(PickerAndAlbum, PickerRowsComeFromItsSourcesAndOnlyAPersonsPickReachesTheDelegate) {
    auto rows = make<PickerRows>();
    auto picker = UIPickerView::pickerViewWithFrame(CGRectZero);
    // A zero frame is given the standard size.
    EXPECT_EQ(picker->frame().size, CGSizeMake(320, 216));  // the standard size
    picker->setDataSource(rows);
    picker->setDelegate(rows);
    EXPECT_EQ(picker->numberOfComponents(), 3);
    EXPECT_EQ(picker->numberOfRowsInComponent(1), 3);
    EXPECT_EQ(picker->selectedRowInComponent(0), 0);
    EXPECT_EQ(picker->selectedRowInComponent(2), -1);  // no rows

    // selectRowInComponent takes the row first, then the component.
    picker->selectRowInComponent(4, 0, true);  // code: the delegate is not told
    // Component 0 has 5 rows, so row 9 is ignored and row 4 stays selected.
    picker->selectRowInComponent(9, 0, true);  // out of range: nothing changes
    // pickRow stands for a person's pick: row 2 of component 1, the only call below that reaches
    // the delegate.
    EXPECT_TRUE(picker->pickRow(2, 1));
    EXPECT_FALSE(picker->pickRow(7, 0));  // no such row
    EXPECT_FALSE(picker->pickRow(0, 2));  // no rows at all
    picker->setUserInteractionEnabled(false);
    EXPECT_FALSE(picker->pickRow(0, 0));  // locked
    EXPECT_EQ(rows->calls, Calls{"1:2"});
    EXPECT_EQ(picker->selectedRowInComponent(0), 4);
    EXPECT_EQ(picker->selectedRowInComponent(1), 2);

    // Fewer rows: the selection stays within them.
    rows->rows = 2;
    // With 2 rows the selected row 4 is clamped to the last row, 1.
    picker->reloadAllComponents();
    EXPECT_EQ(picker->selectedRowInComponent(0), 1);
    picker->layoutIfNeeded();
    // After layout exactly one label carries the clamped row's title "0-1".
    int shown = 0;
    for (const auto& view : picker->subviews()) {
        if (auto label = as<UILabel>(view); label && label->text()->isEqualToString(ns("0-1"))) ++shown;
    }
    EXPECT_EQ(shown, 1);
}

TEST_F(PickerAndAlbum, DatePickerKeepsItsDateInRangeAndTakesPicksOnlyWhileEnabled) {
    auto picker = UIDatePicker::datePickerWithFrame(CGRectMake(0, 0, 320, 216));
    EXPECT_EQ(picker->datePickerMode(), UIDatePickerModeDateAndTime);
    // The date starts at the current virtual time.
    EXPECT_NEAR(picker->date()->timeIntervalSince1970(), now(), 1e-6);
    int changes = 0;
    picker->addAction([&](const Id&) { ++changes; }, UIControlEventValueChanged);

    auto at = [](NSTimeInterval t) { return NSDate::dateWithTimeIntervalSince1970(t); };
    picker->setMinimumDate(at(1000));
    picker->setMaximumDate(at(2000));
    // Setting a maximum below the current date pulls the date down to 2000.
    EXPECT_EQ(picker->date()->timeIntervalSince1970(), 2000);  // now lies past the maximum
    struct Case {
        NSTimeInterval asked, kept;
    } cases[] = {{1500, 1500}, {500, 1000}, {2500, 2000}};
    for (const auto& c : cases) {
        picker->setDate(at(c.asked), false);
        EXPECT_EQ(picker->date()->timeIntervalSince1970(), c.kept) << c.asked;
    }
    EXPECT_EQ(changes, 0);  // code's changes send no actions

    // Only a pick sends value-changed; once the picker is disabled a pick is refused and the date
    // stays at 1200.
    EXPECT_TRUE(picker->pickDate(at(1200)));
    EXPECT_EQ(changes, 1);
    picker->setEnabled(false);
    EXPECT_FALSE(picker->pickDate(at(1300)));
    EXPECT_EQ(picker->date()->timeIntervalSince1970(), 1200);
    EXPECT_EQ(changes, 1);

    picker->setDatePickerMode(UIDatePickerModeDate);
    // The displayed text depends on the default time zone: in UTC the date 1200 seconds after the
    // epoch is January 1, 1970. Passing nullptr afterwards resets the default for later tests.
    NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName(ns("UTC")));
    EXPECT_EQ(picker->displayedText()->utf8(), "January 1, 1970");
    NSTimeZone::setDefaultTimeZone(nullptr);
}

TEST_F(PickerAndAlbum, ProgressStaysWithinZeroAndOne) {
    auto bar = UIProgressView::progressViewWithStyle(UIProgressViewStyleBar);
    EXPECT_EQ(bar->frame().size.height, UIProgressView::kHeight);
    // Values are clamped to 0...1, and NaN reads as 0.
    for (auto [asked, kept] : {std::pair{0.25f, 0.25f}, {-1.0f, 0.0f}, {1.5f, 1.0f}, {NAN, 0.0f}}) {
        bar->setProgress(asked);
        EXPECT_EQ(bar->progress(), kept) << asked;
    }
}

TEST_F(PickerAndAlbum, AnimationBlocksCallTheSelectorsTheirDelegateNames) {
    auto view = UIView::viewWithFrame(CGRectMake(0, 0, 10, 10));
    auto receiver = make<Receiver>();
    UIView::beginAnimations(ns("slide"), ns("ctx"));
    UIView::setAnimationDuration(0.3);
    UIView::setAnimationDelegate(receiver);
    UIView::setAnimationWillStartSelector("slideBegins");
    // The stop selector takes three arguments; the start selector's one argument is ignored.
    UIView::setAnimationDidStopSelector("slide:ended:context:");
    view->setCenter(CGPointMake(50, 50));
    UIView::commitAnimations();
    EXPECT_TRUE(receiver->calls.empty());
    // The start hook runs only once time passes, not at commit; after the full 0.3 seconds the
    // stop hook follows with the name and context given to beginAnimations.
    advance(0.1);
    EXPECT_EQ(receiver->calls, Calls{"begins"});
    advance(0.2);
    EXPECT_EQ(receiver->calls, (Calls{"begins", "ended slide 1 ctx"}));
}

TEST_F(PickerAndAlbum, AnAnimationBeginningLaterInLayerTimeStartsThen) {
    auto layer = CALayer::layer();
    struct Starts : CAAnimationDelegate {
        NSTimeInterval startedAt = -1;
        void animationDidStart(const Ref<CAAnimation>&) override { startedAt = CACurrentMediaTime(); }
    };
    auto starts = std::make_shared<Starts>();
    auto fade = CABasicAnimation::animationWithKeyPath(ns("opacity"));
    fade->setToValue(ns(0.0));
    fade->setDuration(1);
    // Two seconds past the layer's current time; a layer with no parent converts times unchanged,
    // as the next line checks.
    NSTimeInterval begin = layer->convertTimeFromLayer(CACurrentMediaTime(), nullptr) + 2;
    EXPECT_EQ(layer->convertTimeToLayer(begin, nullptr), begin);
    fade->setBeginTime(begin);
    fade->setDelegate(starts);
    layer->addAnimation(fade, ns("fade"));
    // At 1.9 seconds the animation has not begun, so no start is reported and opacity is still 1;
    // 0.2 more passes the begin time.
    advance(1.9);
    EXPECT_EQ(starts->startedAt, -1);
    EXPECT_EQ(layer->presentationLayer()->opacity(), 1);
    advance(0.2);
    EXPECT_NEAR(starts->startedAt, begin, 1e-9);
}

TEST_F(PickerAndAlbum, ImagesAreSavedAsPNGAndTheCompletionComesOnTheRunLoop) {
    auto receiver = make<Receiver>();
    // An opaque 3 x 2 context at scale 1, filled red, gives an image with no transparency to
    // compare after saving.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(3, 2), true, 1);
    UIColor::redColor()->setFill();
    UIRectFill(CGRectMake(0, 0, 3, 2));
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();

    UIImageWriteToSavedPhotosAlbum(image, receiver, "saved:error:context:", ns("first"));
    UIImageWriteToSavedPhotosAlbum(image, receiver, "saved:error:context:", nullptr);
    EXPECT_TRUE(receiver->items.empty());  // not inside the call
    // Both completions arrive in call order on the next run loop pass, and the files are numbered
    // IMG_0001 and IMG_0002.
    advance(0);
    ASSERT_EQ(receiver->items.size(), 2u);
    EXPECT_EQ(receiver->items[0], image);
    EXPECT_EQ(receiver->errors[0], nullptr);
    EXPECT_TRUE(receiver->contexts[0]->isEqual(ns("first")));
    EXPECT_EQ(albumFiles(), (std::vector<std::string>{"IMG_0001.png", "IMG_0002.png"}));
    EXPECT_EQ(UISavedPhotosAlbumPath(), environment.home().home() + "/Pictures");
    auto back = UIImage::imageWithData(NSData::dataWithContentsOfFile(ns(UISavedPhotosAlbumPath() + "/IMG_0001.png")));
    ASSERT_TRUE(back);
    // The bottom-right pixel reads back as opaque red, 0xFF0000FF.
    EXPECT_EQ(back->CGImage()->pixelAt(2, 1), 0xFF0000FFu);

    // The album cannot be made: the completion carries the error.
    std::filesystem::remove_all(UISavedPhotosAlbumPath());
    // A plain file at the album's path keeps the folder from being made, so the third completion
    // carries a Cocoa-domain error.
    std::ofstream(UISavedPhotosAlbumPath()) << "in the way";
    UIImageWriteToSavedPhotosAlbum(image, receiver, "saved:error:context:", nullptr);
    advance(0);
    ASSERT_EQ(receiver->errors.size(), 3u);
    ASSERT_TRUE(receiver->errors[2]);
    EXPECT_EQ(receiver->errors[2]->domain()->utf8(), NSCocoaErrorDomain->utf8());
}

TEST_F(PickerAndAlbum, OnlyVideosInTheAlbumsContainersAndCodecsAreCompatible) {
    // The upper-case extension is still accepted.
    std::string video = folder() + "/clip.MP4";
    ASSERT_TRUE(writeTestVideo(video));
    std::string bytes = readFile(video);
    auto write = [&](const std::string& name, const std::string& content) {
        std::ofstream(folder() + "/" + name, std::ios::binary) << content;
        return folder() + "/" + name;
    };
    std::string otherCodec = folder() + "/vp9.mp4";
    // Same container, other codec: only the codec makes it incompatible.
    ASSERT_TRUE(writeTestVideo(otherCodec, 64, 48, AV_CODEC_ID_VP9));  // a codec the album does not play
    struct Case {
        std::string path;
        bool compatible;
    } cases[] = {
        {video, true},
        {otherCodec, false},
        {write("text.mp4", "not a video at all"), false},
        {write("cut.mp4", bytes.substr(0, bytes.size() / 3)), false},
        {folder() + "/missing.mp4", false},
        {folder(), false},  // a folder
        // A playlist naming the good file: nothing that a file names is opened.
        {write("list.m3u8", "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\nclip.MP4\n#EXT-X-ENDLIST\n"), false},
        {write("concat.txt", "ffconcat version 1.0\nfile clip.MP4\n"), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UIVideoAtPathIsCompatibleWithSavedPhotosAlbum(ns(c.path)), c.compatible) << c.path;
    }
    EXPECT_FALSE(UIVideoAtPathIsCompatibleWithSavedPhotosAlbum(nullptr));

    auto receiver = make<Receiver>();
    UISaveVideoAtPathToSavedPhotosAlbum(ns(video), receiver, "saved:error:context:", nullptr);
    // cases[2] is the text file, so this save fails and its completion carries an error.
    UISaveVideoAtPathToSavedPhotosAlbum(ns(cases[2].path), receiver, "saved:error:context:", nullptr);
    advance(0);
    ASSERT_EQ(receiver->errors.size(), 2u);
    EXPECT_EQ(receiver->errors[0], nullptr);
    EXPECT_TRUE(receiver->items[0]->isEqual(ns(video)));
    ASSERT_TRUE(receiver->errors[1]);
    // Only the good clip is copied, byte for byte, as VID_0001.mp4; the failed save leaves no
    // file.
    EXPECT_EQ(albumFiles(), std::vector<std::string>{"VID_0001.mp4"});
    EXPECT_EQ(readFile(UISavedPhotosAlbumPath() + "/VID_0001.mp4"), bytes);
}
