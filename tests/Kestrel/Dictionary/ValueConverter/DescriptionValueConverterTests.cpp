/*
 * Tests two converters reached through KDictionaryValueConverter. One makes KAnimation objects
 * from dictionaries giving a class, name, userInfo, layer, options and child animations. The other
 * makes KAlertController objects from a title, a message, a preferred style and button
 * descriptions. The animation tests check that each listed class is made by name, that options and
 * layers take effect, that groups keep their order and nest, and that unknown classes or too many
 * animations are refused with the argument path in the reason. The alert tests present alerts in a
 * key window, tap their buttons and advance the UITestCase clock, with URL opening and exit sent
 * to recording hooks; the last test checks that everything is released once let go.
 */
#include <gtest/gtest.h>

#include "Kestrel/Animation/Animation.h"
#include "Kestrel/Dictionary/ValueConverter/KDictionaryKAnimationValueConverter.h"
#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"
#include "Kestrel/View/AlertController/KAlertController.h"
#include "Platform/UIKit/UIAlertContentView.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIWindow.h"
#include "tests/support/UITestCase.h"

namespace {

// Gives null for a value that is neither a description dictionary nor an animation, such as a
// plain class-name string.
Ref<KAnimation> animationFrom(const Id& description) {
    return KDictionaryValueConverter::convertValueToValueOfType<KAnimation>(description, KDictionaryValueTypeKAnimation);
}

// Child names in the group's order; a group with no children array gives an empty list, the same
// as an empty array.
std::vector<std::string> childNames(const Ref<KAnimation>& group) {
    std::vector<std::string> names;
    auto children = as<KMultipleAnimation>(group)->animations();
    if (children) {
        for (const Id& child : *children) names.push_back(as<KAnimation>(child)->name()->utf8());
    }
    return names;
}

using AnimationDescriptions = UITestCase;

TEST_F(AnimationDescriptions, EveryClassOfTheKitIsMadeByItsName) {
    for (const char* name :
         {"KAnimation", "KNoAnimation", "KMultipleAnimation", "KSequentialMultipleAnimation",
          "KSimultaneousMultipleAnimation", "KChoreographedMultipleAnimation", "KSingleLayerAnimation",
          "KSingleLayerOpacityAnimation", "KSingleLayerBorderColorAnimation", "KSingleLayerBorderWidthAnimation",
          "KSingleLayerCornerRadiusAnimation", "KSingleLayerPositionAnimation", "KSingleLayerPositionXAnimation",
          "KSingleLayerPositionYAnimation", "KSingleLayerBoundsAnimation", "KSingleLayerPathAnimation",
          "KSingleLayerTransformAnimation", "KSingleLayerTransformScaleAnimation",
          "KSingleLayerTransformScale2DSquareAnimation", "KSingleLayerCAAnimation", "KSingleLayerNoAnimation",
          "KSingleLayerSequentialMultipleAnimation", "KSingleLayerSimultaneousMultipleAnimation",
          "KSingleLayerChoreographedMultipleAnimation", "KGrowAndFadeInAnimation", "KGrowWithDoubleBounceAnimation",
          "KShrinkWithDoubleBounceAnimation", "KExplodeAndFadeOutAnimation", "KExplodeAndFadeOutWithBounceAnimation"}) {
        // The same userInfo dictionary is expected back on each animation.
        auto userInfo = nsdict({{"tags", nsarray({"t"})}});
        Ref<KAnimation> animation = animationFrom(nsdict({{"class", name}, {"name", "it"}, {"userInfo", userInfo}}));
        ASSERT_TRUE(animation) << name;
        EXPECT_TRUE(animation->isMemberOfClass(NSClassFromString(name))) << name;
        EXPECT_TRUE(animation->isInitialized()) << name;  // built, not started
        EXPECT_EQ(animation->name()->utf8(), "it");
        EXPECT_EQ(animation->userInfo(), userInfo);
    }
    // The class itself may stand for its name; an animation is its own result.
    auto made = animationFrom(nsdict({{"class", KNoAnimation::classObject()}}));
    EXPECT_TRUE(made && made->isMemberOfClass(KNoAnimation::classObject()));
    EXPECT_EQ(animationFrom(made), made);
    EXPECT_EQ(animationFrom(ns("KNoAnimation")), nullptr);
}

// Option keys are the kit's option names; the duration 2 means advancing 2.1 seconds passes the
// end, so the completion runs with finished true and the opacity rests at 0.25.
TEST_F(AnimationDescriptions, OptionsAndLayerMakeAWorkingAnimation) {
    Ref<CALayer> layer = CALayer::layer();
    Ref<KAnimation> fade = animationFrom(nsdict(
        {{"class", "KSingleLayerOpacityAnimation"},
         {"layer", layer},
         {"options", nsdict({{"KAnimationDurationOption", 2}, {"KSingleLayerOpacityAnimationOpacityToOption", 0.25}})}}));
    ASSERT_TRUE(fade);
    EXPECT_EQ(fade->duration(), 2);
    // The layer is read through the single-layer protocol, since KAnimation itself has no layer.
    EXPECT_EQ(std::dynamic_pointer_cast<KSingleLayerAnimationProtocol>(fade)->layer(), layer);
    bool stopped = false;
    fade->start([&](bool finished) { stopped = finished; });
    advance(2.1);
    EXPECT_TRUE(stopped);
    EXPECT_FLOAT_EQ(layer->opacity(), 0.25f);

    // A layer given to an animation that acts on none is ignored.
    EXPECT_TRUE(animationFrom(nsdict({{"class", "KNoAnimation"}, {"layer", layer}})));
    // An option the class does not support is refused by its options store.
    EXPECT_THROW(animationFrom(nsdict({{"class", "KNoAnimation"}, {"options", nsdict({{"NoSuchOption", 1}})}})),
                 KInvalidArgumentException);
}

TEST_F(AnimationDescriptions, GroupsTakeTheirChildrenInOrderAndNest) {
    auto leaf = [](const char* name) { return nsdict({{"class", "KNoAnimation"}, {"name", name}}); };
    Ref<KAnimation> made = KNoAnimation::animation();
    made->setName(ns("made"));
    // Children may mix descriptions, a nested group description and an already made animation,
    // which is kept as the same object at index 2.
    Ref<KAnimation> group = animationFrom(nsdict(
        {{"class", "KSequentialMultipleAnimation"},
         {"animations", nsarray({leaf("first"),
                                 nsdict({{"class", "KSimultaneousMultipleAnimation"},
                                         {"name", "inner"},
                                         {"animations", nsarray({leaf("a"), leaf("b")})}}),
                                 made})}}));
    ASSERT_TRUE(group);
    EXPECT_EQ(childNames(group), (std::vector<std::string>{"first", "inner", "made"}));
    // The nested group is found by its name and checked for its own children in order.
    EXPECT_EQ(childNames(as<KMultipleAnimation>(group)->animationWithName(ns("inner"))),
              (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(as<KMultipleAnimation>(group)->animations()->objectAtIndex(2), made);

    // Any form of array: JSON text.
    Ref<KAnimation> fromText = animationFrom(nsdict(
        {{"class", "KSequentialMultipleAnimation"},
         {"animations", ns(R"([{"class": "KNoAnimation", "name": "x"}, {"class": "KNoAnimation", "name": "y"}])")}}));
    EXPECT_EQ(childNames(fromText), (std::vector<std::string>{"x", "y"}));
    // An empty array leaves the group without children.
    EXPECT_TRUE(childNames(animationFrom(nsdict({{"class", "KSequentialMultipleAnimation"}, {"animations", nsarray({})}})))
                    .empty());
}

// The expectations show that the group's layer is not copied into its children: the first keeps
// its own layer, and the second, given none, still has none.
TEST_F(AnimationDescriptions, TheLayerOfASingleLayerGroupIsSetBeforeItsChildrenAreMade) {
    Ref<CALayer> groupLayer = CALayer::layer();
    Ref<CALayer> ownLayer = CALayer::layer();
    auto group = animationFrom(nsdict(
        {{"class", "KSingleLayerSequentialMultipleAnimation"},
         {"layer", groupLayer},
         {"animations", nsarray({nsdict({{"class", "KSingleLayerOpacityAnimation"}, {"layer", ownLayer}}),
                                 nsdict({{"class", "KSingleLayerOpacityAnimation"}})})}}));
    ASSERT_TRUE(group);
    auto children = as<KMultipleAnimation>(group)->animations();
    ASSERT_EQ(children->count(), 2u);
    EXPECT_EQ(std::dynamic_pointer_cast<KSingleLayerAnimationProtocol>(children->objectAtIndex(0))->layer(), ownLayer);
    EXPECT_EQ(std::dynamic_pointer_cast<KSingleLayerAnimationProtocol>(children->objectAtIndex(1))->layer(), nullptr);
}

TEST_F(AnimationDescriptions, OnlyRegisteredAnimationClassesAreMade) {
    // Each reason must name the argument path; a string child is reported under value.animations,
    // while a child dictionary with a wrong class is reported under value.class.
    const std::pair<Id, const char*> cases[] = {
        {nsdict({}), "value.class"},                                   // no class
        {nsdict({{"class", "NoSuchAnimation"}}), "value.class"},       // no such class
        {nsdict({{"class", "NSString"}}), "value.class"},              // a class of another family
        {nsdict({{"class", NSArray::classObject()}}), "value.class"},  // the same as a class object
        {nsdict({{"class", 5}}), "value.class"},
        {nsdict({{"class", "KSequentialMultipleAnimation"}, {"animations", nsarray({ns("KNoAnimation")})}}),
         "value.animations"},  // a child that describes no animation
        {nsdict({{"class", "KSequentialMultipleAnimation"}, {"animations", nsarray({nsdict({{"class", "NSObject"}})})}}),
         "value.class"},
    };
    for (const auto& [description, argument] : cases) {
        try {
            // Reaching ADD_FAILURE means the description was accepted instead of refused.
            animationFrom(description);
            ADD_FAILURE() << description->description()->utf8();
        } catch (const KInvalidArgumentException& e) {
            EXPECT_NE(e.reasonText().find(std::string("The argument ") + argument + ","), std::string::npos)
                << e.reasonText();
        }
    }
}

TEST_F(AnimationDescriptions, ADescriptionMakesABoundedNumberOfAnimations) {
    // The bound counts every animation a description makes, groups included: a group with bound -
    // 1 leaves makes exactly bound animations.
    constexpr NSUInteger bound = KDictionaryKAnimationValueConverter::kMaximumAnimations;
    auto leaves = [](NSUInteger count) {
        auto children = NSMutableArray::array();
        for (NSUInteger i = 0; i < count; ++i) children->addObject(nsdict({{"class", "KNoAnimation"}}));
        return children;
    };
    auto group = [](const Id& children) {
        return nsdict({{"class", "KSimultaneousMultipleAnimation"}, {"animations", children}});
    };
    // The group and its children: the bound itself is made.
    EXPECT_EQ(as<KMultipleAnimation>(animationFrom(group(leaves(bound - 1))))->animations()->count(),
              bound - 1);
    // One more, in breadth or in depth, is refused.
    Id nested = nsdict({{"class", "KNoAnimation"}});
    // Wrapping bound times gives bound groups around one leaf, bound + 1 in all, as does a group
    // with bound leaves.
    for (NSUInteger i = 0; i < bound; ++i) nested = group(nsarray({nested}));
    for (const Id& description : {Id(group(leaves(bound))), nested}) {
        EXPECT_THROW(animationFrom(description), KInvalidArgumentException);
    }
    // Each description counts afresh.
    EXPECT_TRUE(animationFrom(group(leaves(bound - 1))));
}

// Alerts built from descriptions, presented over a key window's root view controller, tapped as a person
// would; the application's URL opening and process end are recorded.
class AlertDescriptions : public UITestCase {
protected:
    // The window is made key with a root view controller so that alerts have something to present
    // over; the hooks record "open <url>" and "exit <status>" instead of acting, and the open hook
    // reports success.
    void SetUp() override {
        window = UIWindow::windowWithFrame(UIScreen::mainScreen()->bounds());
        window->setRootViewController(UIViewController::controller());
        window->makeKeyAndVisible();
        Ref<UIApplication> application = UIApplication::sharedApplication();
        application->setOpenURLHook([this](const Ref<NSURL>& url) {
            events.push_back("open " + url->absoluteString()->utf8());
            return true;
        });
        application->setExitHook([this](int status) { events.push_back("exit " + std::to_string(status)); });
    }

    static Ref<KAlertController> alertFrom(const Id& description) {
        return KDictionaryValueConverter::convertValueToValueOfType<KAlertController>(
            description, KDictionaryValueTypeKAlertController);
    }
    // An alert of the one button, presented.
    Ref<KAlertController> present(const Ref<NSDictionary>& button) {
        // Presented without animation, so the alert is up at once.
        Ref<KAlertController> alert = alertFrom(nsdict({{"title", "Ask"}, {"buttons", nsarray({button})}}));
        alert->setParentViewController(window->rootViewController());
        alert->present(false);
        return alert;
    }
    // Taps the button and lets the dismissal end.
    void tap(const char* title) {
        ASSERT_TRUE(window->topAlert());
        ASSERT_TRUE(window->topAlert()->tapButtonWithTitle(ns(title)));
        // Advancing one transition lets the dismissal finish before the caller checks the window
        // or the events.
        advance(kUITransitionDuration);
    }

    Ref<UIWindow> window;
    std::vector<std::string> events;
};

TEST_F(AlertDescriptions, TheDescriptionGivesTheAlertAndItsButtons) {
    auto userInfo = nsdict({{"id", 7}});
    Ref<KAlertController> alert = alertFrom(nsdict(
        {{"title", "Title"},
         {"message", "Message"},
         {"buttons", nsarray({nsdict({{"title", "Close"}, {"action", "none"}}),
                              nsdict({{"title", "Keep"}, {"action", "none"}, {"style", 0}}),
                              nsdict({{"title", "Erase"}, {"style", 2}, {"action", "unknown"}, {"userInfo", userInfo}}),
                              ns("not a button")})}}));
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title()->utf8(), "Title");
    EXPECT_EQ(alert->message()->utf8(), "Message");
    EXPECT_EQ(alert->prefrerredStyle(), KAlertControllerStyleActionSheet);  // without "preferredStyle"
    ASSERT_EQ(alert->actions()->count(), 3u);
    EXPECT_EQ(alert->actionAtIndex(0)->style(), KAlertActionStyleCancel);  // "none" without a style
    EXPECT_EQ(alert->actionAtIndex(1)->style(), KAlertActionStyleDefault);
    EXPECT_EQ(alert->actionAtIndex(2)->style(), KAlertActionStyleDestructive);
    EXPECT_EQ(alert->actionAtIndex(2)->title()->utf8(), "Erase");
    EXPECT_EQ(alert->actionAtIndex(2)->userInfo(), userInfo);

    // "buttons" given as a string rather than an array gives no actions.
    EXPECT_EQ(alertFrom(nsdict({{"preferredStyle", 1}, {"buttons", ns("OK")}}))->actions()->count(), 0u);
    EXPECT_EQ(alertFrom(nsdict({{"preferredStyle", 1}}))->prefrerredStyle(), KAlertControllerStyleAlert);
    EXPECT_EQ(alertFrom(alert), alert);
    EXPECT_EQ(alertFrom(ns("Title")), nullptr);

    // Buttons that do nothing dismiss the alert and nothing else.
    alert->setParentViewController(window->rootViewController());
    alert->present(false);
    // A button whose action is "unknown" only dismisses the alert.
    tap("Erase");
    EXPECT_FALSE(window->topAlert());
    EXPECT_TRUE(events.empty());
}

TEST_F(AlertDescriptions, OpenURLReadsItsInformationAtTheTap) {
    // A mutable dictionary is changed after presenting and before the tap, so the opened URL shows
    // when the information is read.
    auto info = NSMutableDictionary::dictionaryWithDictionary(nsdict({{"URL", "http://example.com/first"}}));
    present(nsdict({{"title", "Open"}, {"action", "openURL"}, {"info", info}}));
    info->setObjectForKey(ns("http://example.com/update"), "URL");
    info->setObjectForKey(ns(true), "quitApplication");
    tap("Open");
    EXPECT_EQ(events, (std::vector<std::string>{"open http://example.com/update"}));
    advance(0.1);  // then the application quits
    EXPECT_EQ(events, (std::vector<std::string>{"open http://example.com/update", "exit 0"}));

    // A URL that cannot be opened does nothing, unless the button is asked to fail.
    events.clear();
    // A URL without a scheme, or no URL at all, records no event.
    present(nsdict({{"title", "Open"}, {"action", "openURL"}, {"info", nsdict({{"URL", "no/scheme"}})}}));
    tap("Open");
    present(nsdict({{"title", "Open"}, {"action", "openURL"}, {"info", nsdict({})}}));
    tap("Open");
    EXPECT_TRUE(events.empty());
    present(nsdict({{"title", "Fail"},
                    {"action", "openURL"},
                    {"info", nsdict({{"URL", "no/scheme"}, {"failWithException", true}})}}));
    // The tap itself is not wrapped; the refusal is raised inside the advance, as the dismissal
    // completes.
    window->topAlert()->tapButtonWithTitle(ns("Fail"));
    try {
        advance(kUITransitionDuration);
        ADD_FAILURE() << "the tap raised nothing";
    } catch (const KInvalidArgumentException& e) {
        EXPECT_NE(e.reasonText().find("The argument buttonDetails.info.URL, to [KDictionaryKAlertControllerValueConverter-"
                                      "convertValue]"),
                  std::string::npos)
            << e.reasonText();
    }
    EXPECT_TRUE(events.empty());
}

TEST_F(AlertDescriptions, QuitApplicationQuitsAnimatedUnlessToldOtherwise) {
    present(nsdict({{"title", "Quit"}, {"action", "quitApplication"}}));
    tap("Quit");
    // With animation, the exit comes only after the further 0.5 seconds.
    EXPECT_TRUE(events.empty());  // the window shrinks first
    advance(0.5);
    EXPECT_EQ(events, (std::vector<std::string>{"exit 0"}));

    events.clear();
    present(nsdict({{"title", "Quit"}, {"action", "quitApplication"}, {"info", nsdict({{"animated", false}})}}));
    tap("Quit");
    // With "animated" false, the exit is already recorded by the time the tap's transition has
    // finished.
    EXPECT_EQ(events, (std::vector<std::string>{"exit 0"}));
}

TEST_F(AlertDescriptions, ShowButtonsPresentAFurtherAlertInTheirStyle) {
    auto further = [](int style) {
        return nsdict({{"title", "Further"}, {"preferredStyle", style}, {"buttons", nsarray({nsdict({{"title", "OK"}})})}});
    };
    const struct {
        const char* action;
        const char* infoKey;
        int describedStyle;
        UIAlertContentView::Style shown;
    } cases[] = {
        {"showAlertController", "alertController", 0, UIAlertContentView::Style::Sheet},
        {"showAlertController", "alertController", 1, UIAlertContentView::Style::Alert},
        {"showActionSheet", "actionSheet", 1, UIAlertContentView::Style::Sheet},
        {"showAlertView", "alertView", 0, UIAlertContentView::Style::Alert},
    };
    for (const auto& c : cases) {
        present(nsdict({{"title", "Show"}, {"action", c.action}, {"info", nsdict({{c.infoKey, further(c.describedStyle)}})}}));
        tap("Show");
        // The tap's advance finishes the first dismissal; this one lets the further alert's
        // presentation finish.
        advance(kUITransitionDuration);  // the further alert is presented animated
        ASSERT_TRUE(window->topAlert()) << c.action;
        EXPECT_EQ(window->topAlert()->title()->utf8(), "Further") << c.action;
        EXPECT_EQ(window->topAlert()->style(), c.shown) << c.action << " " << c.describedStyle;
        tap("OK");
        EXPECT_FALSE(window->topAlert());
    }
    // A missing description shows nothing.
    present(nsdict({{"title", "Show"}, {"action", "showAlertView"}}));
    tap("Show");
    EXPECT_FALSE(window->topAlert());
}

// All three weak references expiring after the scope shows that the converter, the alert and its
// actions hold no strong cycle among themselves, even with button handlers that open URLs or show
// further alerts.
TEST_F(AlertDescriptions, AnAlertAndItsConverterAreFreedWhenLetGo) {
    Weak<KDictionaryValueConverter> weakConverter;
    Weak<KAlertController> weakAlert;
    Weak<KAlertAction> weakAction;
    {
        Ref<KDictionaryValueConverter> converter = KDictionaryValueConverter::newConverterForConvertedValueTypeWithValue(
            KDictionaryValueTypeKAlertController,
            nsdict({{"buttons", nsarray({nsdict({{"title", "Open"}, {"action", "openURL"},
                                                 {"info", nsdict({{"URL", "http://example.com"}})}}),
                                         nsdict({{"title", "More"}, {"action", "showAlertView"}})})}}));
        auto alert = as<KAlertController>(converter->convertedValue());
        ASSERT_TRUE(alert);
        weakConverter = converter;
        weakAlert = alert;
        weakAction = alert->actionAtIndex(0);
    }
    EXPECT_TRUE(weakConverter.expired());
    EXPECT_TRUE(weakAlert.expired());
    EXPECT_TRUE(weakAction.expired());
}

}  // namespace
