/*
 * Checks that the shared application stays one object until it is reset, that openURL and
 * exitProcess hand their work to hooks the test sets, and that ignoring interaction events works
 * as a counter that nests.
 */
#include <gtest/gtest.h>

#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/UIKit/UIApplication.h"
#include "tests/support/TestEnvironment.h"

TEST(UIApplication, SharedInstanceHooksAndInteractionCounter) {
    TestEnvironment environment;
    auto app = UIApplication::sharedApplication();
    EXPECT_EQ(app, UIApplication::sharedApplication());

    std::vector<std::string> opened;
    int exitStatus = -1;
    app->setOpenURLHook([&](const Ref<NSURL>& url) {
        opened.push_back(url->absoluteString()->utf8());
        return true;
    });
    app->setExitHook([&](int status) { exitStatus = status; });
    EXPECT_TRUE(app->openURL(NSURL::URLWithString(ns("https://example.com/"))));
    // A null URL returns false without calling the hook, so only the example URL is recorded.
    EXPECT_FALSE(app->openURL(nullptr));
    app->exitProcess(0);
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.com/"});
    EXPECT_EQ(exitStatus, 0);

    // Two begins and one end leave the count at one, so events are still ignored. The third end
    // would go below zero and is dropped, which is why a single begin afterwards ignores again.
    app->beginIgnoringInteractionEvents();
    app->beginIgnoringInteractionEvents();
    app->endIgnoringInteractionEvents();
    EXPECT_TRUE(app->isIgnoringInteractionEvents());
    app->endIgnoringInteractionEvents();
    app->endIgnoringInteractionEvents();  // never below zero
    EXPECT_FALSE(app->isIgnoringInteractionEvents());
    app->beginIgnoringInteractionEvents();
    EXPECT_TRUE(app->isIgnoringInteractionEvents());

    // After a reset, sharedApplication builds a different object, so the old pointer no longer
    // matches.
    UIApplication::resetSharedApplication();
    EXPECT_NE(app, UIApplication::sharedApplication());
}
