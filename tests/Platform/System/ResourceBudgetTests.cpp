#include "Platform/System/ResourceBudget.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <utility>
#include <vector>

TEST(ResourceBudgetTest, ChargesTakeOnlyWhatIsLeftAndGiveItBackWhenTheyGo) {
    ResourceBudget budget("test items", 100);
    {
        ResourceBudget::Charge first = budget.charge(60);
        ASSERT_TRUE(first);
        EXPECT_EQ(budget.inUse(), 60u);
        EXPECT_EQ(budget.available(), 40u);
        EXPECT_FALSE(budget.charge(41));  // does not fit: nothing taken
        EXPECT_EQ(budget.inUse(), 60u);
        ResourceBudget::Charge second = budget.charge(40);
        EXPECT_TRUE(second);
        EXPECT_EQ(budget.available(), 0u);
        EXPECT_TRUE(budget.charge(0));  // nothing always fits

        // Growing needs room; shrinking always works and gives the rest back.
        EXPECT_FALSE(first.resize(61));
        EXPECT_EQ(first.bytes(), 60u);
        EXPECT_TRUE(first.resize(10));
        EXPECT_EQ(budget.inUse(), 50u);
        EXPECT_TRUE(first.resize(60));

        // A moved charge is given back once, by its new owner.
        ResourceBudget::Charge moved = std::move(second);
        EXPECT_FALSE(second);  // NOLINT(bugprone-use-after-move): the moved-from charge is empty
        second.reset();
        EXPECT_EQ(budget.inUse(), 100u);
        moved = budget.charge(1000);  // replaced by an empty charge: the 40 bytes are given back
        EXPECT_FALSE(moved);
        EXPECT_EQ(budget.inUse(), 60u);
    }
    EXPECT_EQ(budget.inUse(), 0u);
}

TEST(ResourceBudgetTest, ALoweredLimitKeepsWhatIsChargedAndAdmitsNothingMoreUntilItGoes) {
    ResourceBudget budget("test items", 100);
    ResourceBudget::Charge kept = budget.charge(80);
    budget.setLimit(50);
    EXPECT_EQ(budget.available(), 0u);
    EXPECT_FALSE(budget.tryCharge(1));
    kept.reset();
    EXPECT_TRUE(budget.tryCharge(50));
    budget.setLimit(0);  // the default again
    EXPECT_EQ(budget.limit(), 100u);
    budget.release(1000);  // never below nothing
    EXPECT_EQ(budget.inUse(), 0u);
}

TEST(ResourceBudgetTest, ChargesFromManyThreadsNeverPassTheLimit) {
    ResourceBudget budget("test items", 1000);
    std::vector<std::thread> threads;
    std::atomic<int> taken{0};
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 1000; ++i) {
                if (budget.tryCharge(3)) ++taken;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(taken.load(), 333);
    EXPECT_EQ(budget.inUse(), 999u);
}

// A buffer's room grows by doubling (from its least, never past its most unless it needs more), charged
// before it grows; near the end of what is left, by all that is left. The parts of an item add up in
// one charge, and what does not fit says so in one wording.
TEST(ResourceBudgetTest, RoomsGrowByDoublingChargedFirstAndPartsAddUpWithinWhatIsLeft) {
    ResourceBudget budget("the test's rooms", 1000);
    ResourceBudget::Charge room;
    const struct {
        size_t room, needed, most, charged;
    } steps[] = {
        {0, 10, 500, 64},     // the least at first
        {64, 65, 500, 128},   // doubled
        {256, 300, 500, 500}, // never past the most
        {500, 600, 500, 600}, // unless it needs more
    };
    for (const auto& step : steps) {
        EXPECT_TRUE(budget.chargeRoom(room, step.room, step.needed, 64, step.most));
        EXPECT_EQ(room.bytes(), step.charged);
    }
    ResourceBudget::Charge other = budget.charge(300);
    EXPECT_TRUE(budget.chargeRoom(room, 600, 650, 64, 2000));  // 1200 does not fit: all that is left does
    EXPECT_EQ(room.bytes(), 700u);
    EXPECT_FALSE(budget.chargeRoom(room, 700, 701, 64, 2000));
    EXPECT_EQ(room.bytes(), 700u);
    ASSERT_TRUE(room.resize(650));

    ResourceBudget::Charge parts;
    EXPECT_TRUE(budget.chargeMore(parts, 30));
    EXPECT_TRUE(budget.chargeMore(parts, 20));
    EXPECT_FALSE(budget.chargeMore(parts, 1));
    EXPECT_EQ(parts.bytes(), 50u);
    EXPECT_EQ(budget.inUse(), 1000u);
    EXPECT_EQ(budget.doesNotFit("an item of 1 byte"),
              "an item of 1 byte does not fit in what is left of the test's rooms (0 of 1000 bytes)");
}

// A buffer that grows one byte at a time near the end of what is left (a body of 8 KiB, then thousands of
// one-byte pieces, while other items hold most of the budget) is grown, and copied, a number of times
// logarithmic in its size, as it is far from the end: not once for every piece.
TEST(ResourceBudgetTest, ABufferNearTheEndOfTheBudgetGrowsLogarithmicallyOften) {
    ResourceBudget budget("the test's bodies", 64 << 10);
    ResourceBudget::Charge others = budget.charge(52 << 10);
    ResourceBudget::Charge held;
    std::vector<uint8_t> body;
    int growths = 0;
    auto keep = [&](size_t length) {
        const size_t needed = body.size() + length;
        if (needed > body.capacity()) {
            if (!budget.chargeRoom(held, body.capacity(), needed, 64, 16 << 10)) return false;
            body.reserve(held.bytes());
            ++growths;
        }
        body.insert(body.end(), length, uint8_t{1});
        return true;
    };
    ASSERT_TRUE(keep(8 << 10));
    size_t pieces = 0;
    while (keep(1)) ++pieces;
    EXPECT_EQ(body.size(), size_t{12} << 10);  // all that the others leave
    EXPECT_EQ(pieces, size_t{4} << 10);
    EXPECT_LE(growths, 4);
    EXPECT_EQ(budget.inUse(), budget.limit());
}
