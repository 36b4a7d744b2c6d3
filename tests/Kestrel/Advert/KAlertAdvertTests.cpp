// The alert view, action sheet and alert controller adverts: made and loaded at once, shown over the
// window, their buttons opening http and https links only, the store product action, and an alert
// description that makes no alert controller failing the load.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Kestrel/Advert/KActionSheetModalAdvert.h"
#include "Kestrel/Advert/KAlertControllerModalAdvert.h"
#include "Kestrel/Advert/KAlertViewModalAdvert.h"
#include "Platform/Foundation/Foundation.h"
#include "Platform/StoreKit/SKStoreProductViewController.h"
#include "Platform/UIKit/UINavigationController.h"
#include "Platform/UIKit/UITabBarController.h"
#include "tests/Kestrel/Advert/DrawnAdvertTest.h"

namespace {

using Names = std::vector<std::string>;

const Names kLoaded = {"KAdvertDidStartLoadingNotification", "KAdvertDidFinishLoadingNotification",
                       "KAdvertDidFinishLoadingFirstTimeNotification"};

class AlertAdvertTest : public DrawnAdvertTest {
protected:
    Ref<KModalAdvert> make(const Ref<NSDictionary>& description) {
        auto advert = as<KModalAdvert>(KAdvert::newAdvertWithDictionary(description));
        record(advert);
        return advert;
    }
    // Presents the advert, taps the button of the title on the alert shown, and lets the alert go.
    void presentAndTap(const Ref<KModalAdvert>& advert, const char* title) {
        advert->present(true);
        advance(0.1);
        Ref<UIAlertContentView> alert = window->topAlert();
        ASSERT_TRUE(alert);
        ASSERT_TRUE(alert->tapButtonWithTitle(ns(title)));
        advance(0.5);
        EXPECT_FALSE(window->topAlert());
    }
};

}  // namespace

// The alert view advert loads in prepareToPresent; each button opens its entry of "buttonActions" when
// that is an http or https link, and the advert reports its dismissal after the link has opened.
TEST_F(AlertAdvertTest, AlertViewButtonsOpenTheirLinks) {
    Ref<KModalAdvert> advert = make(description(
        "KAdvertTypeAlertViewModal",
        nsdict({{"title", "Kite"}, {"message", "Fly it"}, {"cancelButtonTitle", "No"},
                {"otherButtonTitles", nsarray({"Visit", "Files", "Later"})},
                {"buttonActions", nsarray({"", "https://example.com/kite", "file:///etc/hosts"})}})));
    EXPECT_THROW(advert->present(true), NSException);
    advert->prepareToPresent();
    EXPECT_EQ(posted, kLoaded);
    Ref<UIAlertView> alertView = as<KAlertViewModalAdvert>(advert)->alertView();
    EXPECT_EQ(alertView->title()->utf8(), "Kite");
    EXPECT_EQ(alertView->message()->utf8(), "Fly it");
    EXPECT_EQ(alertView->numberOfButtons(), 4);

    struct Case {
        const char* button;
        std::vector<std::string> opened;
    };
    const Case cases[] = {
        {"Visit", {"https://example.com/kite"}}, {"No", {}}, {"Files", {}}, {"Later", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        posted.clear();
        opened.clear();
        presentAndTap(advert, c.button);
        EXPECT_EQ(opened, c.opened);
        Names expected = {"KModalAdvertWillPresentNotification+animated=1", "KModalAdvertDidPresentNotification+animated=1",
                          "KModalAdvertWillDismissNotification+animated=1"};
        if (!c.opened.empty()) expected.push_back("KAdvertWillLeaveApplicationNotification");
        expected.push_back("KModalAdvertDidDismissNotification+animated=1");
        EXPECT_EQ(posted, expected);
    }
    EXPECT_TRUE(logged("refused to open a link of the scheme \"file\""));

    // Dismissed in code: no button's link, the same events.
    posted.clear();
    opened.clear();
    advert->present(false);
    advance(0.1);
    advert->dismiss(false);
    advance(0.5);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(count("KModalAdvertDidDismissNotification+animated=1"), 1u);
    EXPECT_FALSE(window->topAlert());
}

// The action sheet advert reads its settings directly in "advert" (the style as a boolean), shows from
// every kind of containing controller, and its buttons (destructive, cancel, then the others) open
// their links.
TEST_F(AlertAdvertTest, ActionSheetShowsFromEveryPlaceAndItsButtonsOpenTheirLinks) {
    struct Place {
        const char* name;
        std::function<Ref<UIViewController>()> containing;
        bool best;
    };
    auto navigation = [](bool toolbarHidden) {
        auto controller = UINavigationController::controllerWithRootViewController(UIViewController::controller());
        controller->setToolbarHidden(toolbarHidden);
        return controller;
    };
    const Place places[] = {
        {"toolbar", [&] { return navigation(false); }, true},
        {"tab bar", [&] {
             auto tabs = UITabBarController::controller();
             tabs->setViewControllers(nsarray({navigation(true)}));
             return tabs;
         }, true},
        {"view", [] { return UIViewController::controller(); }, true},
        {"view by choice", [&] { return navigation(false); }, false},
        {"key window", [] { return nullptr; }, true},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        Ref<UIViewController> containing = place.containing();
        if (containing) window->setRootViewController(containing);
        posted.clear();
        opened.clear();
        Ref<KModalAdvert> advert = make(nsdict(
            {{"type", "KAdvertTypeActionSheetModal"},
             {"advert", nsdict({{"title", "Kite"}, {"cancelButtonTitle", "No"}, {"destructiveButtonTitle", "Never"},
                                {"otherButtonTitles", "Visit,Later"}, {"actionSheetStyle", 2},
                                {"showFromBestUIElement", place.best},
                                {"buttonActions", nsarray({"https://example.com/never", "", "https://example.com/visit"})}})}}));
        advert->setContainingViewController(containing);
        advert->prepareToPresent();
        EXPECT_EQ(posted, kLoaded);
        Ref<UIActionSheet> sheet = as<KActionSheetModalAdvert>(advert)->actionSheet();
        EXPECT_EQ(sheet->actionSheetStyle(), UIActionSheetStyleBlackOpaque);
        EXPECT_EQ(sheet->buttonTitles().size(), 4u);
        presentAndTap(advert, "Visit");
        EXPECT_EQ(opened, std::vector<std::string>{"https://example.com/visit"});
        presentAndTap(advert, "No");
        EXPECT_EQ(opened.size(), 1u);
        EXPECT_EQ(count("KModalAdvertDidDismissNotification+animated=1"), 2u);
    }

    auto plain = as<KActionSheetModalAdvert>(
        KAdvert::newAdvertWithDictionary(nsdict({{"type", "KAdvertTypeActionSheetModal"}, {"advert", nsdict({{"actionSheetStyle", false}})}})));
    EXPECT_EQ(plain->actionSheetStyle(), 0);
    EXPECT_TRUE(plain->showFromBestUIElement());
}

// The alert controller advert: its "showStoreProduct" action shows the product sheet while the settings
// name a store product, and is the alert controller's own (nothing here) otherwise.
TEST_F(AlertAdvertTest, AlertControllerShowsTheStoreProductOnItsAction) {
    auto alert = nsdict({{"title", "Kite"}, {"message", "Fly it"}, {"preferredStyle", 1},
                         {"buttons", nsarray({nsdict({{"title", "Get it"}, {"userInfo", nsdict({{"name", "showStoreProduct"}})}}),
                                              nsdict({{"title", "No"}, {"style", 1}})})}});
    for (bool withProduct : {true, false}) {
        SCOPED_TRACE(withProduct ? "with a product" : "without");
        posted.clear();
        Ref<KModalAdvert> advert = make(description("KAdvertTypeAlertControllerModal", alert,
                                                    withProduct ? nsdict({{"storeProduct", storeProduct()}}) : nullptr));
        advert->prepareAndPresent(true);
        // Made, the alert controller asks for the product sheet, which starts loading.
        Names loaded = kLoaded;
        if (withProduct) loaded.insert(loaded.begin() + 1, "KAdvertStoreProductWillStartLoadingNotification");
        ASSERT_GE(posted.size(), loaded.size());
        EXPECT_EQ(Names(posted.begin(), posted.begin() + long(loaded.size())), loaded);
        Ref<KAlertController> controller = as<KAlertControllerModalAdvert>(advert)->alertController();
        ASSERT_TRUE(controller);
        EXPECT_EQ(controller->title()->utf8(), "Kite");
        if (withProduct) ASSERT_TRUE(AppServer::runUntil([&] { return advert->canPresentStoreProductViewController(); }));
        advance(0.5);
        EXPECT_EQ(count("KModalAdvertDidPresentNotification+animated=1"), 1u);
        Ref<UIAlertContentView> shown = window->topAlert();
        ASSERT_TRUE(shown);
        ASSERT_TRUE(shown->tapButtonWithTitle(ns("Get it")));
        advance(1);
        EXPECT_EQ(count("KModalAdvertDidDismissNotification+animated=1"), 1u);
        EXPECT_EQ(static_cast<bool>(as<SKStoreProductViewController>(root->presentedViewController())), withProduct);
        if (root->presentedViewController()) root->dismissViewControllerAnimated(false);
    }
}

// The plan's alert is the server's: a button that asks to raise when its link does not open, or that
// links to a file, a script or a further alert doing the same, does nothing when tapped; a web link opens.
TEST_F(AlertAdvertTest, AlertControllerButtonsOfThePlanNeitherRaiseNorOpenFiles) {
    auto open = [](const char* title, const char* link) {
        return nsdict({{"title", title}, {"action", "openURL"}, {"info", nsdict({{"URL", link}, {"failWithException", true}})}});
    };
    auto further = nsdict({{"title", "Further"}, {"buttons", nsarray({open("Deeper", "file:///etc/hosts")})}});
    Ref<KModalAdvert> advert = make(description(
        "KAdvertTypeAlertControllerModal",
        nsdict({{"title", "Kite"}, {"preferredStyle", 1},
                {"buttons", nsarray({open("File", "file:///etc/passwd"), open("Script", "javascript:alert(1)"),
                                     open("Web", "https://example.com/kite"),
                                     nsdict({{"title", "More"}, {"action", "showAlertView"}, {"info", nsdict({{"alertView", further}})}})})}})));
    advert->prepareToPresent();
    for (const char* title : {"File", "Script", "Web"}) {
        SCOPED_TRACE(title);
        EXPECT_NO_THROW(presentAndTap(advert, title));
    }
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.com/kite"});
    advert->present(true);
    advance(0.1);
    ASSERT_TRUE(window->topAlert()->tapButtonWithTitle(ns("More")));
    advance(1);  // the alert goes and the further one is presented
    ASSERT_TRUE(window->topAlert());
    EXPECT_EQ(window->topAlert()->title()->utf8(), "Further");
    ASSERT_TRUE(window->topAlert()->tapButtonWithTitle(ns("Deeper")));
    EXPECT_NO_THROW(advance(0.5));
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.com/kite"});
}

// An alert description that makes no alert controller is a failed load: nothing to present, and each
// new preparation tries again.
TEST_F(AlertAdvertTest, AnAlertDescriptionThatMakesNoAlertControllerFailsTheLoad) {
    for (const Id& alert : std::vector<Id>{nullptr, ns("text"), ns(5)}) {
        SCOPED_TRACE(alert ? alert->description()->utf8() : "none");
        posted.clear();
        auto general = NSMutableDictionary::dictionary();
        if (alert) general->setObjectForKey(alert, "KAdvertTypeAlertControllerModal");
        Ref<KModalAdvert> advert = make(nsdict({{"type", "KAdvertTypeAlertControllerModal"}, {"advert", general}}));
        advert->prepareAndPresent(true);
        EXPECT_EQ(posted, (Names{"KAdvertDidStartLoadingNotification", "KAdvertDidFailToLoadNotification+error",
                                 "KAdvertDidFailToLoadFirstTimeNotification+error"}));
        EXPECT_FALSE(advert->didFinishLoadingFirstTime());
        EXPECT_THROW(advert->present(true), NSException);
        advert->prepareToPresent();
        EXPECT_EQ(count("KAdvertDidFailToLoadNotification+error"), 2u);
        EXPECT_FALSE(window->topAlert());
    }
}
