/*
 * Tests KReachability against the SCNetworkReachabilityFakeBackend that the fixture installs for
 * each test. The fake's flags can be set for all targets or per target, made unreadable, and made
 * impossible to watch. The tests check how the flags map to status and connection-required and how
 * the description prints them. They also check which target each factory asks for and which host
 * names are refused. Finally they check begin/end nesting, delivery through the run loop, and the
 * log written when an object goes while still generating.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <string>
#include <vector>

#include "Kestrel/Misc/KException.h"
#include "Kestrel/Reachability/KReachability.h"
#include "Platform/Foundation/Foundation.h"
#include "Platform/SystemConfiguration/SCNetworkReachability.h"
#include "Platform/SystemConfiguration/SCNetworkReachabilityFakeBackend.h"
#include "tests/support/VirtualTime.h"

namespace {

// One-letter aliases for the flags, using the same letters the description prints for them.
constexpr SCNetworkReachabilityFlags R = kSCNetworkReachabilityFlagsReachable;
constexpr SCNetworkReachabilityFlags W = kSCNetworkReachabilityFlagsIsWWAN;
constexpr SCNetworkReachabilityFlags t = kSCNetworkReachabilityFlagsTransientConnection;
constexpr SCNetworkReachabilityFlags c = kSCNetworkReachabilityFlagsConnectionRequired;
constexpr SCNetworkReachabilityFlags C = kSCNetworkReachabilityFlagsConnectionOnTraffic;
constexpr SCNetworkReachabilityFlags i = kSCNetworkReachabilityFlagsInterventionRequired;
constexpr SCNetworkReachabilityFlags D = kSCNetworkReachabilityFlagsConnectionOnDemand;
constexpr SCNetworkReachabilityFlags l = kSCNetworkReachabilityFlagsIsLocalAddress;
constexpr SCNetworkReachabilityFlags d = kSCNetworkReachabilityFlagsIsDirect;

class KReachabilityTest : public VirtualTimeTest {
protected:
    // Counts the change notifications the object posts on its own centre.
    int* countNotifications(const Ref<KReachability>& reachability) {
        reachability->notificationCenter()->addObserverForName(
            KReachabilityReachabilityDidChangeNotification, reachability,
            [this, object = reachability.get()](const Ref<NSNotification>& notification) {
                EXPECT_EQ(notification->object().get(), object);
                EXPECT_EQ(notification->userInfo(), nullptr);
                ++notifications;
            });
        return &notifications;
    }

    // Installed as a field initializer, so the fake is in place before any test makes a
    // KReachability.
    std::shared_ptr<SCNetworkReachabilityFakeBackend> fake = SCNetworkReachabilityFakeBackend::install();
    int notifications = 0;
};

TEST_F(KReachabilityTest, StatusAndConnectionRequiredFollowTheFlags) {
    struct Case {
        SCNetworkReachabilityFlags flags;
        bool localWiFi;
        int status;
    };
    // Host-name cases: R|W gives 2, R alone gives 1, as do R|c with D or C, while adding i or
    // leaving c alone gives 0. Local Wi-Fi cases need both R and d for 1, and R|W|d still gives 1,
    // not 2.
    const std::vector<Case> cases = {
        {R | W, false, 2},     {R, false, 1},         {R | c | D, false, 1}, {R | c | C, false, 1},
        {R | c | D | i, false, 0}, {R | c, false, 0}, {W, false, 0},         {0, false, 0},
        {R | d, true, 1},      {R, true, 0},          {d, true, 0},          {R | W | d, true, 1},
    };
    for (const Case& test : cases) {
        fake->setFlags(test.flags);
        auto reachability = test.localWiFi ? KReachability::reachabilityForLocalWiFi()
                                           : KReachability::reachabilityWithHostName(ns("example.com"));
        ASSERT_NE(reachability, nullptr);
        SCOPED_TRACE(reachability->description()->utf8());
        EXPECT_EQ(reachability->localWiFiRef(), test.localWiFi);
        EXPECT_EQ(reachability->currentReachabilityStatus(), test.status);
        // Connection-required follows the c bit alone, whatever the status.
        EXPECT_EQ(reachability->isConnectionRequired(), (test.flags & c) != 0);
    }
}

TEST_F(KReachabilityTest, UnreadableFlagsGiveNotReachable) {
    fake->setFlags(R | c);
    fake->setFlagsReadable(false);
    auto reachability = KReachability::reachabilityForInternetConnection();
    // Unreadable flags count as none, so the c bit set in the fake does not show.
    EXPECT_EQ(reachability->currentReachabilityStatus(), 0);
    EXPECT_FALSE(reachability->isConnectionRequired());
    EXPECT_TRUE(reachability->description()->hasSuffix(" [(null)]")) << reachability->description()->utf8();
}

TEST_F(KReachabilityTest, DescriptionShowsEachFlag) {
    // Two slots for W and R, a space, then seven slots for t c C i D l d, with '-' for each unset
    // flag: R|d prints " [-R ------d]".
    const std::vector<std::pair<SCNetworkReachabilityFlags, std::string>> cases = {
        {R | d, " [-R ------d]"},
        {W | R | t | c | C | i | D | l | d, " [WR tcCiDld]"},
        {0, " [-- -------]"},
    };
    for (const auto& [flags, suffix] : cases) {
        fake->setFlags(flags);
        Ref<NSString> text = KReachability::reachabilityWithHostName(ns("example.com"))->description();
        EXPECT_TRUE(text->hasPrefix("<KReachability: 0x")) << text->utf8();
        EXPECT_TRUE(text->hasSuffix(ns(suffix))) << text->utf8();
    }
}

TEST_F(KReachabilityTest, FactoriesAskForTheirTargets) {
    fake->setFlagsForTarget("0.0.0.0", R | W);
    fake->setFlagsForTarget("169.254.0.0", R | d);
    fake->setFlagsForTarget("192.0.2.7", R);
    fake->setFlagsForTarget("server.example", R | c | i);
    EXPECT_EQ(KReachability::reachabilityForInternetConnection()->currentReachabilityStatus(), 2);
    EXPECT_EQ(KReachability::reachabilityForLocalWiFi()->currentReachabilityStatus(), 1);
    EXPECT_EQ(KReachability::reachabilityWithHostName(ns("server.example"))->currentReachabilityStatus(), 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    inet_pton(AF_INET, "192.0.2.7", &address.sin_addr);
    EXPECT_EQ(KReachability::reachabilityWithAddress(&address)->currentReachabilityStatus(), 1);
    // A family other than AF_INET gives nil, as does a null address.
    address.sin_family = AF_UNIX;
    EXPECT_EQ(KReachability::reachabilityWithAddress(&address), nullptr);
    EXPECT_EQ(KReachability::reachabilityWithAddress(nullptr), nullptr);
}

TEST_F(KReachabilityTest, RefusedHostNamesGiveNil) {
    const std::vector<std::string> refused = {
        "", "two words", "a..b", ".leading", std::string(64, 'a') + ".com", std::string(254, 'a'), "caf\xc3\xa9.fr",
        std::string("host\0name", 9),
    };
    for (const auto& name : refused) {
        EXPECT_EQ(KReachability::reachabilityWithHostName(NSString::stringWithUTF8String(name)), nullptr) << name;
    }
    EXPECT_EQ(KReachability::reachabilityWithHostName(nullptr), nullptr);
    // Accepted: a trailing dot, a leading underscore, an IPv4 or IPv6 literal, and a hyphen.
    for (const char* name : {"localhost", "api.example.com.", "_service.example", "192.0.2.1", "::1", "x-1.io"}) {
        EXPECT_NE(KReachability::reachabilityWithHostName(ns(name)), nullptr) << name;
    }
}

TEST_F(KReachabilityTest, NotificationsNestAndFollowChanges) {
    auto reachability = KReachability::reachabilityWithHostName(ns("example.com"));
    int* count = countNotifications(reachability);

    EXPECT_TRUE(reachability->beginGeneratingReachabilityNotifications());
    EXPECT_TRUE(reachability->beginGeneratingReachabilityNotifications());
    EXPECT_TRUE(fake->isWatching());
    fake->setFlags(R);
    // Notifications come only from the run loop, and setting the same flags again posts nothing.
    EXPECT_EQ(*count, 0) << "changes arrive through the run loop";
    advance(0);
    EXPECT_EQ(*count, 1);
    fake->setFlags(R);  // no change of the flags: nothing to report
    advance(0);
    EXPECT_EQ(*count, 1);

    reachability->endGeneratingReachabilityNotifications();
    // One end after two begins leaves the count at 1, and changes are still reported.
    EXPECT_EQ(reachability->generatingReachabilityNotificationsNestingCount(), 1);
    fake->setFlags(R | W);
    advance(0);
    EXPECT_EQ(*count, 2);

    reachability->endGeneratingReachabilityNotifications();
    EXPECT_FALSE(fake->isWatching());
    fake->setFlags(0);
    advance(0);
    EXPECT_EQ(*count, 2);
    // Once the count is 0, a further end raises KLogicException and leaves the count at 0.
    try {
        reachability->endGeneratingReachabilityNotifications();
        FAIL() << "a third end must raise";
    } catch (const KLogicException& e) {
        EXPECT_EQ(e.reason()->utf8(), "Cannot end reachability notifications, not currently generating them");
    }
    EXPECT_EQ(reachability->generatingReachabilityNotificationsNestingCount(), 0);
}

// Two objects share the one fake, and it keeps watching until the last of them ends.
TEST_F(KReachabilityTest, SeveralObjectsHearTheSameChange) {
    auto first = KReachability::reachabilityWithHostName(ns("example.com"));
    auto second = KReachability::reachabilityForInternetConnection();
    int firstCount = 0;
    first->notificationCenter()->addObserverForName(KReachabilityReachabilityDidChangeNotification, first,
                                                    [&](const Ref<NSNotification>&) { ++firstCount; });
    int* secondCount = countNotifications(second);
    ASSERT_TRUE(first->beginGeneratingReachabilityNotifications());
    ASSERT_TRUE(second->beginGeneratingReachabilityNotifications());
    fake->setFlags(R);
    advance(0);
    EXPECT_EQ(firstCount, 1);
    EXPECT_EQ(*secondCount, 1);
    first->endGeneratingReachabilityNotifications();
    EXPECT_TRUE(fake->isWatching()) << "the second object still follows the changes";
    second->endGeneratingReachabilityNotifications();
    EXPECT_FALSE(fake->isWatching());
}

TEST_F(KReachabilityTest, BeginAnswersNoWhenChangesCannotBeFollowed) {
    fake->setWatchingPossible(false);
    auto reachability = KReachability::reachabilityWithHostName(ns("example.com"));
    // A failed begin leaves the count at 0, so a later successful begin needs only one end.
    EXPECT_FALSE(reachability->beginGeneratingReachabilityNotifications());
    EXPECT_EQ(reachability->generatingReachabilityNotificationsNestingCount(), 0);
    fake->setWatchingPossible(true);
    EXPECT_TRUE(reachability->beginGeneratingReachabilityNotifications());
    reachability->endGeneratingReachabilityNotifications();
}

TEST_F(KReachabilityTest, GoingWhileGeneratingLogsAndStops) {
    std::vector<std::string> lines;
    // NSLogSetOutput captures the log lines so the test can read them.
    NSLogSetOutput([&](const std::string& text) { lines.push_back(text); });
    fake->setFlags(R | d);
    {
        auto reachability = KReachability::reachabilityWithHostName(ns("example.com"));
        ASSERT_TRUE(reachability->beginGeneratingReachabilityNotifications());
    }
    ASSERT_EQ(lines.size(), 1u);
    // The single log line embeds the object's description, flags included.
    EXPECT_TRUE(lines[0].starts_with("-dealloc sent to <KReachability: 0x")) << lines[0];
    EXPECT_TRUE(lines[0].ends_with(" [-R ------d], but still generating reachability notifications")) << lines[0];
    EXPECT_FALSE(fake->isWatching());
    fake->setFlags(0);
    advance(0);  // nobody is called for the object that went
}

}  // namespace
