/*
 * Tests how kept remote-notification payloads are charged to a shared memory budget. A payload is
 * charged once however many handles keep it, and a payload that doesn't fit is refused with a log
 * line. The byte count must cover strings, data, deep nesting and wide dictionaries. The fixture
 * captures NSLog output for checks, and TearDown sets the budget's limit back to 0 so one test's
 * limit does not carry into the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Platform/Foundation/Foundation.h"
#include "Platform/UIKit/UIKeptRemoteNotification.h"
#include "tests/support/VirtualTime.h"

namespace {

class UIKeptRemoteNotificationTest : public VirtualTimeTest {
protected:
    void SetUp() override { NSLogSetOutput([this](const std::string& text) { console.push_back(text); }); }
    void TearDown() override { UIKeptRemoteNotification::memoryBudget().setLimit(0); }

    // Builds a dictionary whose "pad" string holds padding 'p' characters, so its byte count is
    // above padding.
    static Ref<NSDictionary> payload(size_t padding) {
        return nsdict({{"aps", nsdict({{"alert", "Hi"}})}, {"pad", ns(std::string(padding, 'p'))}});
    }

    std::vector<std::string> console;
};

// A payload is charged once however many keep it, and given back when the last keep goes; one that does
// not fit in what is left is not kept.
TEST_F(UIKeptRemoteNotificationTest, APayloadIsChargedOnceWhileItIsKept) {
    ResourceBudget& budget = UIKeptRemoteNotification::memoryBudget();
    // With a 3 MiB limit and each payload over 1 MiB (asserted just below), two payloads fit and a
    // third would pass the limit.
    budget.setLimit(3 << 20);
    Ref<NSDictionary> first = payload(1 << 20), second = payload(1 << 20), third = payload(1 << 20);
    const size_t each = UIRemoteNotificationPayloadBytes(first);
    ASSERT_GT(each, size_t(1) << 20);
    {
        UIKeptRemoteNotification kept = UIKeptRemoteNotification::keep(first);
        UIKeptRemoteNotification again = UIKeptRemoteNotification::keep(first);
        // The copy is a third handle to the first payload, yet the charge stays at one payload.
        UIKeptRemoteNotification copy = again;
        ASSERT_TRUE(kept && again && copy);
        EXPECT_EQ(budget.inUse(), each);
        UIKeptRemoteNotification other = UIKeptRemoteNotification::keep(second);
        ASSERT_TRUE(other);
        EXPECT_EQ(budget.inUse(), 2 * each);
        EXPECT_FALSE(UIKeptRemoteNotification::keep(third));
        EXPECT_TRUE(std::any_of(console.begin(), console.end(), [](const std::string& line) {
            return line.find("does not fit in what is left of the remote notifications' memory") != std::string::npos;
        }));
        // Clearing two of the three handles leaves the copy holding the charge. When the block
        // ends, the copy and the other handle are destroyed and the charge drops to zero, so the
        // third payload fits.
        kept = {};
        again = {};
        EXPECT_EQ(budget.inUse(), 2 * each);  // the copy still keeps it
    }
    EXPECT_EQ(budget.inUse(), 0u);
    EXPECT_TRUE(UIKeptRemoteNotification::keep(third));
    // A null payload gives a handle that keeps nothing.
    EXPECT_FALSE(UIKeptRemoteNotification::keep(nullptr));
}

// Each case sets only a lower bound on the count. The nested case needs the 1000-character string
// plus at least one byte per array level, and the wide case needs its 10,000 values of 100
// characters, which is 1,000,000 bytes.
TEST_F(UIKeptRemoteNotificationTest, APayloadIsCountedWhateverItsShape) {
    struct Case {
        const char* name;
        Id payload;
        size_t atLeast;
    };
    // As deep as the JSON reader builds a payload (512 levels); deeper values only come from code.
    Id deep = ns(std::string(1000, 'x'));
    for (int level = 0; level < 512; ++level) deep = nsarray({deep});
    auto wide = NSMutableDictionary::dictionary();
    for (int i = 0; i < 10'000; ++i) wide->setObjectForKey(ns(std::string(100, 'v')), ns("k" + std::to_string(i)));
    for (const Case& c : {Case{"texts", payload(1 << 20), size_t(1) << 20},
                          Case{"data", nsdict({{"d", NSData::dataWithVector(std::vector<uint8_t>(1 << 20))}}), size_t(1) << 20},
                          Case{"nested 512 deep", nsdict({{"deep", deep}}), 512 + 1000},
                          Case{"10,000 entries", wide, 10'000 * 100}}) {
        SCOPED_TRACE(c.name);
        EXPECT_GE(UIRemoteNotificationPayloadBytes(c.payload), c.atLeast);
    }
}

}  // namespace
