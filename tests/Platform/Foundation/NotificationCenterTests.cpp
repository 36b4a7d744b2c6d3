/*
 * Tests the notification center, where each test registers observers, posts names and checks who
 * heard what. A small listener class serves as the target observer: it records the name of each
 * notification it hears and can run a hook from inside a post. Observers are registered either as
 * a target and method, which the center does not keep alive, or as a block, which stays until it
 * is removed with its token. The cases cover matching by name and by sender, removal by name,
 * changes made while a post runs, and a userInfo dictionary that carries answers back to the
 * poster.
 */
#include <gtest/gtest.h>

#include "Platform/Foundation/Foundation.h"

namespace {

// hear appends the name as UTF-8 text before running onHear, so a hook that edits the center runs
// after the notification is recorded.
class NotificationListener : public NSObject {
    K_CLASS(NotificationListener, NSObject)
    std::vector<std::string> heard;
    // Empty by default; when set, it runs inside the post, which lets a test change registrations
    // while a post is in progress.
    std::function<void()> onHear;
    void hear(const Ref<NSNotification>& note) {
        heard.push_back(note->name()->utf8());
        if (onHear) onHear();
    }

protected:
    // Protected, so instances come from make<NotificationListener>() and never from a plain
    // constructor call.
    NotificationListener() = default;
};
K_DEFINE_CLASS(NotificationListener)

const Ref<NSString> kPing = ns("Ping");
const Ref<NSString> kPong = ns("Pong");

}  // namespace

TEST(NotificationCenter, ObserversMatchByNameAndSender) {
    auto center = NSNotificationCenter::center();
    auto sender = make<NotificationListener>();
    auto other = make<NotificationListener>();
    auto byName = make<NotificationListener>();
    auto bySender = make<NotificationListener>();
    auto everything = make<NotificationListener>();
    center->addObserver(byName, &NotificationListener::hear, kPing, nullptr);
    center->addObserver(bySender, &NotificationListener::hear, nullptr, sender);
    center->addObserver(everything, &NotificationListener::hear, nullptr, nullptr);

    center->postNotificationName(kPing, sender);
    center->postNotificationName(kPong, other);
    center->postNotificationName(ns("Ping"), other);  // names compare by text

    // Trace of the three posts: (Ping, sender) reaches all three observers, (Pong, other) reaches
    // only everything, and (Ping, other) reaches byName and everything. That gives byName two
    // Pings, bySender one Ping, and everything three notifications.
    EXPECT_EQ(byName->heard, (std::vector<std::string>{"Ping", "Ping"}));
    EXPECT_EQ(bySender->heard, (std::vector<std::string>{"Ping"}));
    EXPECT_EQ(everything->heard.size(), 3u);
}

TEST(NotificationCenter, TargetObserversAreNotOwnedAndBlockObserversLiveUntilRemoved) {
    auto center = NSNotificationCenter::center();
    Weak<NotificationListener> weak;
    {
        // temporary holds the only strong reference, so leaving the braces destroys the listener;
        // the expired check below then shows the center held no strong reference of its own.
        auto temporary = make<NotificationListener>();
        weak = temporary;
        center->addObserver(temporary, &NotificationListener::hear, kPing, nullptr);
    }
    EXPECT_TRUE(weak.expired());
    center->postNotificationName(kPing, nullptr);  // no call on a dead observer
    // The registration of the destroyed listener counts no more, so the count is zero.
    EXPECT_EQ(center->observerCount(), 0u);

    int calls = 0;
    // calls is captured by reference, so the block must be removed while calls is still alive; the
    // second post after removal shows that removal stops delivery.
    Id token = center->addObserverForName(kPing, nullptr, [&](const Ref<NSNotification>&) { ++calls; });
    center->postNotificationName(kPing, nullptr);
    center->removeObserver(token);
    center->postNotificationName(kPing, nullptr);
    EXPECT_EQ(calls, 1);
}

TEST(NotificationCenter, RemovalByNameKeepsTheOtherRegistrations) {
    auto center = NSNotificationCenter::center();
    auto listener = make<NotificationListener>();
    center->addObserver(listener, &NotificationListener::hear, kPing, nullptr);
    center->addObserver(listener, &NotificationListener::hear, kPong, nullptr);
    // A nil sender together with the name kPing removes only the Ping registration of this
    // listener, and its Pong registration keeps working.
    center->removeObserver(listener, kPing, nullptr);
    center->postNotificationName(kPing, nullptr);
    center->postNotificationName(kPong, nullptr);
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"Pong"}));
}

TEST(NotificationCenter, ChangesDuringAPostAreSafe) {
    auto center = NSNotificationCenter::center();
    auto first = make<NotificationListener>();
    auto second = make<NotificationListener>();
    auto late = make<NotificationListener>();
    // The first observer removes the second and adds a third while the post runs.
    first->onHear = [&] {
        center->removeObserver(second);
        center->addObserver(late, &NotificationListener::hear, kPing, nullptr);
    };
    center->addObserver(first, &NotificationListener::hear, kPing, nullptr);
    center->addObserver(second, &NotificationListener::hear, kPing, nullptr);
    center->postNotificationName(kPing, nullptr);
    EXPECT_TRUE(second->heard.empty());  // removed before its turn: not called
    EXPECT_TRUE(late->heard.empty());    // added during the post: called from the next post on
    center->postNotificationName(kPing, nullptr);
    EXPECT_EQ(late->heard.size(), 1u);

    // A block observer that removes itself while being called.
    Id token;
    int calls = 0;
    // token is captured by reference and assigned once addObserverForName returns, so by the first
    // post the block sees the real token and can remove itself; the second post then finds no
    // observer.
    token = center->addObserverForName(kPong, nullptr, [&](const Ref<NSNotification>&) {
        ++calls;
        center->removeObserver(token);
    });
    center->postNotificationName(kPong, nullptr);
    center->postNotificationName(kPong, nullptr);
    EXPECT_EQ(calls, 1);
}

TEST(NotificationCenter, UserInfoCarriesAnswersBackToThePoster) {
    auto center = NSNotificationCenter::center();
    Id token = center->addObserverForName(kPing, nullptr, [](const Ref<NSNotification>& note) {
        // The cast works because the poster passes a mutable dictionary; the observer writes into
        // that same object, so the poster reads "return" once postNotificationName returns.
        as<NSMutableDictionary>(note->userInfo())->setObjectForKey(ns(false), "return");
    });
    auto info = NSMutableDictionary::dictionary();
    center->postNotificationName(kPing, nullptr, info);
    EXPECT_TRUE(info->objectForKey("return")->isEqual(ns(false)));
    center->removeObserver(token);
}
