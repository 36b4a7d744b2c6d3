/*
 * Checks the object, Bezier-path, defaults, bundle, operation and device helpers. Player and
 * Scoreboard provide key-value observation with a subject and a listener. The other tests use a
 * TemporaryHome, so defaults, bundle files and the stored device identifier live in a throwaway
 * home folder.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "Kestrel/Categories/NSBundle+KNSBundleEnhancements.h"
#include "Kestrel/Categories/NSObject+KNSObjectEnhancements.h"
#include "Kestrel/Categories/NSOperation+KNSOperationEnhancements.h"
#include "Kestrel/Categories/NSUserDefaults+KNSUserDefaultsEnhancements.h"
#include "Kestrel/Categories/UIBezierPath+KUIBezierPathEnhancements.h"
#include "Kestrel/Categories/UIDevice+KUIDeviceEnhancements.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/TestEnvironment.h"

namespace {

// An observable object: each setter runs its assignment through announce, so observers registered
// on "name", "score" or "level" are told of the change.
class Player : public NSObject {
    K_CLASS(Player, NSObject)
    void setName(const Ref<NSString>& name) { announce("name", [&] { name_ = name; }); }
    void setScore(int score) { announce("score", [&] { score_ = score; }); }
    void setLevel(int level) { announce("level", [&] { level_ = level; }); }

protected:
    Player() = default;

private:
    // Sends will-change before the assignment and did-change after it, the bracketing observers
    // need in order to be notified.
    template <class F>
    void announce(const char* key, F change) {
        willChangeValueForKey(ns(key));
        change();
        didChangeValueForKey(ns(key));
    }
    Ref<NSString> name_;
    int score_ = 0, level_ = 0;
};
K_DEFINE_CLASS(Player)

class Scoreboard : public NSObject {
    K_CLASS(Scoreboard, NSObject)
    std::vector<std::string> heard;
    // The context pointer from the most recent notification.
    void* context = nullptr;
    // Records the key path and the context and ignores the object and the change dictionary.
    void observeValueForKeyPathOfObjectChangeContext(const Ref<NSString>& keyPath, const Id&, const Ref<NSDictionary>&,
                                                     void* context) override {
        heard.push_back(keyPath->utf8());
        this->context = context;
    }

protected:
    Scoreboard() = default;
};
K_DEFINE_CLASS(Scoreboard)

TEST(ObjectEnhancements, ObservingSeveralKeyPathsAtOnce) {
    auto player = make<Player>();
    auto board = make<Scoreboard>();
    int marker = 0;
    // One call registers board on both key paths with the same options, and passes marker's
    // address through as the context of each notification.
    addObserverForKeyPaths(player, board, nsarray({"name", "score"}), NSKeyValueObservingOptionNew, &marker);
    player->setName(ns("Ada"));
    player->setLevel(2);  // not observed
    player->setScore(10);
    EXPECT_EQ(board->heard, (std::vector<std::string>{"name", "score"}));
    EXPECT_EQ(board->context, &marker);

    // After both key paths are removed, further changes add nothing, so the count stays at 2.
    removeObserverForKeyPaths(player, board.get(), nsarray({"name", "score"}));
    player->setName(ns("Bea"));
    player->setScore(11);
    EXPECT_EQ(board->heard.size(), 2u);
}

TEST(BezierPathEnhancements, StartAndEndPointsFromTheElements) {
    auto closed = UIBezierPath::bezierPath();
    closed->moveToPoint({1, 1});
    closed->addLineToPoint({5, 5});
    closed->closePath();
    // Closing the path returns to its start, so the end point is (1, 1) too.
    EXPECT_EQ(startPoint(closed), CGPointMake(1, 1));
    EXPECT_EQ(endPoint(closed), CGPointMake(1, 1));

    // The last move-to counts; curves end at their last point.
    auto curves = UIBezierPath::bezierPath();
    curves->moveToPoint({0, 0});
    curves->addLineToPoint({2, 0});
    curves->moveToPoint({10, 10});
    curves->addQuadCurveToPoint({20, 10}, {15, 0});
    EXPECT_EQ(startPoint(curves), CGPointMake(10, 10));
    EXPECT_EQ(endPoint(curves), CGPointMake(20, 10));
    curves->addCurveToPoint({30, 40}, {22, 12}, {28, 30});
    EXPECT_EQ(endPoint(curves), CGPointMake(30, 40));

    // An empty path gives CGPointZero for both ends.
    EXPECT_EQ(startPoint(UIBezierPath::bezierPath()), CGPointZero);
    EXPECT_EQ(endPoint(UIBezierPath::bezierPath()), CGPointZero);
}

TEST(FoundationObjectEnhancements, DefaultsBundleURLsAndOperations) {
    TemporaryHome home;
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setObjectForKey(ns(3), ns("launches"));
    // A stored value wins over the default. A missing key returns the default, and a null default
    // gives null.
    EXPECT_TRUE(objectForKeyDefaultObject(defaults, ns("launches"), ns(0))->isEqual(ns(3)));
    EXPECT_TRUE(objectForKeyDefaultObject(defaults, ns("missing"), ns("fallback"))->isEqual(ns("fallback")));
    EXPECT_EQ(objectForKeyDefaultObject(defaults, ns("missing"), nullptr), nullptr);

    std::ofstream(home.root() + "/scan.caf") << "sound";
    auto bundle = NSBundle::bundleWithPath(ns(home.root()));
    // The resource is found by name and type in the bundle folder. A missing one throws instead of
    // returning null.
    auto url = fileURLForResourceOfType(bundle, ns("scan"), ns("caf"));
    EXPECT_TRUE(url->isFileURL());
    EXPECT_EQ(url->path()->utf8(), home.root() + "/scan.caf");
    EXPECT_THROW(fileURLForResourceOfType(bundle, ns("absent"), ns("caf")), NSException);

    // Only a running operation is cancelled.
    Ref<NSBlockOperation> operation;
    bool cancelledWhileRunning = false;
    // The block cancels its own operation while it runs, then reads whether that took effect.
    operation = NSBlockOperation::blockOperationWithBlock([&] {
        cancelIfIsExecuting(operation);
        cancelledWhileRunning = operation->isCancelled();
    });
    auto waiting = NSBlockOperation::blockOperationWithBlock([] {});
    cancelIfIsExecuting(waiting);
    EXPECT_FALSE(waiting->isCancelled());
    operation->start();
    EXPECT_TRUE(cancelledWhileRunning);
    waiting->start();
    cancelIfIsExecuting(waiting);
    EXPECT_FALSE(waiting->isCancelled());
}

TEST(DeviceEnhancements, TheInstallationsIdentifierStaysAcrossLaunches) {
    TestEnvironment environment;
    // The identifier is 36 characters and all uppercase.
    Ref<NSString> first = KUIDeviceEnhancements_UUIDString(UIDevice::currentDevice());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->length(), 36u);
    EXPECT_EQ(first->utf8(), first->uppercaseString()->utf8());
    UIDevice::resetCurrentDevice();  // a new launch in the same home
    EXPECT_TRUE(KUIDeviceEnhancements_UUIDString(UIDevice::currentDevice())->isEqual(first));

    TemporaryHome other;  // another installation
    // A different home gives a different identifier, so the identifier is kept per home.
    EXPECT_FALSE(KUIDeviceEnhancements_UUIDString(UIDevice::currentDevice())->isEqual(first));
}

}  // namespace
