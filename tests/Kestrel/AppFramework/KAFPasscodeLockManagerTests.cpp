/*
 * Tests the keychain manager and the passcode lock manager, each started through a framework test
 * fixture that captures console lines in console. The keychain tests set, replace and read generic
 * passwords, and check that failures come back as NSError codes plus log lines rather than
 * assertions. The passcode tests type on the on-screen pad through application events. They check
 * the stored salted hash, the failed-attempt counting and the lock that follows it, and how lock
 * intervals and maximum counts merged from a remote configuration are accepted or replaced. They
 * also check when the check screen is presented on lifecycle notifications. Each test makes its
 * set() calls before launch(), which starts the context, records posted notifications and puts a
 * root controller in a key window.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/AppFramework/KeychainManager/KAFKeychainManager.h"
#include "Kestrel/AppFramework/PasscodeLockManager/KAFPasscodeLockManager.h"
#include "Kestrel/AppFramework/PasscodeLockManager/KAFPasscodeViewController.h"
#include "Kestrel/Misc/KDictionaryFastAccessor.h"
#include "Platform/CoreGraphics/CGImage.h"
#include "Platform/Security/SecGenericPassword.h"
#include "Platform/Security/SecItem.h"
#include "Platform/UIKit/UIBarButtonItem.h"
#include "Platform/UIKit/UIButton.h"
#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UINavigationController.h"
#include "Platform/UIKit/UINavigationItem.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIWindow.h"
#include "tests/Kestrel/AppFramework/FrameworkTest.h"

namespace {

// Reads the whole file as raw bytes into a string. A path that cannot be opened leaves the stream
// failed, so the iterator range is empty and the result is "".
std::string fileText(const Ref<NSString>& path) {
    std::ifstream file(path->utf8(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Substring search over every captured line; an empty list gives false.
bool consoleHas(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& line : lines) {
        if (line.find(text) != std::string::npos) return true;
    }
    return false;
}

// Sets the keychain key's setting to a text that is no key for one scope: the keychain can read its
// items' attributes but seal nothing.
struct UnusableKeychainKey {
    // The third argument 1 overwrites any value already there. The destructor unsets the variable,
    // so the unusable key holds only while the object is in scope.
    UnusableKeychainKey() { ::setenv("KESTREL_KEYCHAIN_KEY", "not a key", 1); }
    ~UnusableKeychainKey() { ::unsetenv("KESTREL_KEYCHAIN_KEY"); }
};

class KeychainManagerTest : public FrameworkTest {
protected:
    // The log component at level 3 is what puts the "Error: ..." lines into console for consoleHas
    // to find. The result is the keychain manager of the started context.
    Ref<KAFKeychainManager> start() {
        enable("log");
        set("KAF.context.components.log.logLevel", ns(3));  // the level of the error lines
        enable("keychainManager");
        return FrameworkTest::start()->keychainManager();
    }
};

TEST_F(KeychainManagerTest, PasswordsAreSetReplacedAndReadUnderTheApplicationsService) {
    Ref<KAFKeychainManager> keychain = start();
    ASSERT_TRUE(keychain);
    // Before anything is set, a read gives nullptr and the data query gives an empty array, not
    // nil.
    EXPECT_EQ(keychain->genericPasswordForKey(ns("token")), nullptr);
    Ref<NSData> key = ns("token")->dataUsingEncoding(NSUTF8StringEncoding);
    Ref<NSArray> none = keychain->datasForKeyAccountClass(key, ns("token"), kSecClassGenericPassword);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->count(), 0u);

    // Setting the same key twice replaces the item rather than adding one: the read below gives
    // "second" and the query finds exactly one data item.
    ASSERT_TRUE(keychain->setGenericPasswordForKey(ns("first"), ns("token")));
    ASSERT_TRUE(keychain->setGenericPasswordForKey(ns("second"), ns("token")));
    ASSERT_TRUE(keychain->setGenericPasswordForKey(ns("other"), ns("name")));
    EXPECT_TRUE(keychain->genericPasswordForKey(ns("token"))->isEqualToString("second"));
    Ref<NSArray> all = keychain->datasForKeyAccountClass(key, ns("token"), kSecClassGenericPassword);
    ASSERT_EQ(all->count(), 1u);
    EXPECT_TRUE(all->objectAtIndex(0)->isEqual(ns("second")->dataUsingEncoding(NSUTF8StringEncoding)));

    // The item is the application's: its service is the application identifier.
    Id result;
    // Queries the keychain directly, without the manager, with the service and account the item is
    // expected to carry.
    EXPECT_EQ(SecItemCopyMatching(nsdict({{kSecClass, kSecClassGenericPassword},
                                          {kSecAttrService, "org.kestrel.test"},
                                          {kSecAttrAccount, "token"},
                                          {kSecReturnData, true}}),
                                  &result),
              errSecSuccess);
    EXPECT_TRUE(result->isEqual(ns("second")->dataUsingEncoding(NSUTF8StringEncoding)));
}

TEST_F(KeychainManagerTest, AKeychainFailureIsAnErrorAndALogLineNotAnAssertion) {
    Ref<KAFKeychainManager> keychain = start();
    // A keychain of another version of the file's format: refused, and left as it is.
    const std::string otherVersion =
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>version</key><integer>2</integer>"
        "<key>nextID</key><integer>1</integer><key>items</key><array/></dict></plist>";
    // Writes a plist that declares version 2 over the keychain file, so every later operation
    // meets a format it refuses.
    std::ofstream(SecKeychainPath()->utf8(), std::ios::binary) << otherVersion;
    Ref<NSError> error;
    // The set fails and fills error with the decode code in the manager's own error domain.
    EXPECT_FALSE(keychain->setGenericPasswordForKey(ns("secret"), ns("token"), &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), errSecDecode);
    EXPECT_TRUE(error->domain()->isEqualToString("com.kestrel.KAFKeychainManager"));
    // Cleared so the read below must set a fresh error rather than leave the earlier one in place.
    error = nullptr;
    EXPECT_EQ(keychain->genericPasswordForKey(ns("token"), &error), nullptr);
    EXPECT_EQ(error->code(), errSecDecode);
    // A nil key with only an account also fails and gives nullptr rather than an empty array.
    EXPECT_EQ(keychain->datasForKeyAccountClass(nullptr, ns("token"), kSecClassGenericPassword, &error), nullptr);
    EXPECT_TRUE(consoleHas(console, "Error: -26275"));
    // The refused operations left the file byte for byte as written, so nothing rewrote it.
    EXPECT_EQ(fileText(SecKeychainPath()), otherVersion);
}

TEST_F(KeychainManagerTest, AReplacementThatFailsKeepsTheOldPasswordAndNilArgumentsAreErrors) {
    Ref<KAFKeychainManager> keychain = start();
    ASSERT_TRUE(keychain->setGenericPasswordForKey(ns("first"), ns("token")));
    Ref<NSError> error;
    {
        // The key is unusable only inside this block, so only the replacement meets it and the
        // earlier "first" stays readable.
        UnusableKeychainKey key;
        EXPECT_FALSE(keychain->setGenericPasswordForKey(ns("second"), ns("token"), &error));
    }
    ASSERT_TRUE(error);
    // A seal that fails reports errSecNotAvailable, and the old item is not lost.
    EXPECT_EQ(error->code(), errSecNotAvailable);
    Ref<NSString> kept = keychain->genericPasswordForKey(ns("token"));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->utf8(), "first");

    // Each entry passes a nil password or nil key. Each must return false and set errSecParam. The
    // read's nullptr result is turned into false so all three share one signature.
    const std::pair<const char*, std::function<bool(Ref<NSError>*)>> calls[] = {
        {"no password", [&](Ref<NSError>* e) { return keychain->setGenericPasswordForKey(nullptr, ns("token"), e); }},
        {"no key to set", [&](Ref<NSError>* e) { return keychain->setGenericPasswordForKey(ns("x"), nullptr, e); }},
        {"no key to read", [&](Ref<NSError>* e) { return keychain->genericPasswordForKey(nullptr, e) != nullptr; }},
    };
    for (const auto& [name, call] : calls) {
        // Labels any failure inside the loop with the case's name.
        SCOPED_TRACE(name);
        error = nullptr;
        EXPECT_FALSE(call(&error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), errSecParam);
    }
    EXPECT_TRUE(consoleHas(console, "Error: -50"));
}

class PasscodeLockTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        enable("passcodeLockManager");
        // Shared prefix of the lock settings. The passcode and the failure count share one
        // keychain service under separate accounts. The maximum is 3 failures, and presentation on
        // resign-active and background is off, so tests present screens themselves unless they
        // switch it back on.
        const std::string lock = "KAF.context.components.passcodeLockManager.passcodeLock.";
        set(lock + "passcode.keychain.service", ns("org.kestrel.test.passcode"));
        set(lock + "passcode.keychain.account", ns("passcode"));
        set(lock + "checkPasscodeUI.failedAttempt.count.keychain.service", ns("org.kestrel.test.passcode"));
        set(lock + "checkPasscodeUI.failedAttempt.count.keychain.account", ns("failures"));
        set(lock + "checkPasscodeUI.failedAttempt.count.maximum", ns(3));
        set(lock + "viewController.passcodeStyle", ns(0));
        set(lock + "checkPasscodeUI.presentOn.UIApplicationWillResignActiveNotification", ns(false));
        set(lock + "checkPasscodeUI.presentOn.UIApplicationDidEnterBackgroundNotification", ns(false));
    }

    void launch() {
        // Starts the context with whatever settings the test set before this call.
        context = start();
        manager = context->passcodeLockManager();
        ASSERT_TRUE(manager);
        // Every notification the context's center posts is appended to posted, which takePosted
        // drains.
        record(context->notificationCenter(), posted);
        root = UIViewController::controller();
        window = UIWindow::windowWithFrame(UIScreen::mainScreen()->bounds());
        window->setRootViewController(root);
        // The root controller must sit in a visible key window for presenting and dismissing
        // screens to work.
        window->makeKeyAndVisible();
    }

    // Types on the pad on screen, as the program's event input does.
    void type(const std::string& digits) {
        std::string message;
        // sendEvent fills message with a reason when it fails, and the assertion prints that
        // reason.
        ASSERT_TRUE(UIApplication::sharedApplication()->sendEvent("passcode", digits, &message)) << message;
    }

    // Returns the names posted since the last call and empties the list, so each check sees only
    // new notifications.
    std::vector<std::string> takePosted() {
        std::vector<std::string> names;
        for (const auto& n : posted) names.push_back(n->name()->utf8());
        posted.clear();
        return names;
    }

    // Gives nullptr unless root presents a navigation controller whose top controller is a
    // passcode screen.
    Ref<KAFPasscodeViewController> shownScreen() {
        auto navigation = as<UINavigationController>(root->presentedViewController());
        return navigation ? as<KAFPasscodeViewController>(navigation->topViewController()) : nullptr;
    }

    // Enters the passcode once and once more to confirm it, then dismisses the create screen
    // through its presenting controller. advance(1) lets the dismissal finish before the test goes
    // on.
    void setPasscode(const char* passcode) {
        manager->presentCreatePasscodeUIFromViewController(root, false);
        type(passcode);
        type(passcode);
        manager->createPasscodeNavigationController()->presentingViewController()->dismissViewControllerAnimated(false);
        advance(1);
    }

    Ref<KAFContext> context;
    Ref<KAFPasscodeLockManager> manager;
    Ref<UIViewController> root;
    Ref<UIWindow> window;
    std::vector<Ref<NSNotification>> posted;
};

// Names compared against the posted notifications' names.
const std::string kFail = "KAFPasscodeLockManagerDidFailAttemptNotification";
const std::string kMaximum = "KAFPasscodeLockManagerDidFailAttemptMaximumCountNotification";
const std::string kSucceed = "KAFPasscodeLockManagerDidSucceedAttemptNotification";
using Names = std::vector<std::string>;

TEST_F(PasscodeLockTest, CreatingAPasscodeConfirmsItAndStoresASaltedHash) {
    launch();
    manager->presentCreatePasscodeUIFromViewController(root, false);
    // The create screen is presented inside a navigation controller on root.
    Ref<KAFPasscodeViewController> screen = shownScreen();
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->title()->isEqualToString("Set passcode"));
    EXPECT_TRUE(screen->promptText()->isEqualToString("Enter a new passcode"));
    // Two digits are held as a partial entry and nothing more happens yet.
    type("12");
    EXPECT_EQ(screen->enteredLength(), 2u);
    // The fourth digit completes the entry and moves the screen to confirmation.
    type("34");
    EXPECT_TRUE(screen->promptText()->isEqualToString("Re-enter your new passcode"));
    // A confirmation that differs stores nothing and starts the entry over, which is why two more
    // entries follow.
    type("1235");
    EXPECT_TRUE(screen->messageText()->isEqualToString("Passcodes did not match. Try again."));
    EXPECT_EQ(manager->passcode(), nullptr);

    type("1234");
    type("1234");
    Ref<NSString> stored = manager->passcode();
    ASSERT_TRUE(stored);
    // Stored as text with a scheme-and-iteration prefix, and the raw digits never appear in it.
    EXPECT_TRUE(stored->hasPrefix("pbkdf2-sha256$10000$"));
    EXPECT_EQ(stored->utf8().find("1234"), std::string::npos);
    EXPECT_TRUE(manager->passcodeMatches(ns("1234")));
    EXPECT_FALSE(manager->passcodeMatches(ns("4321")));
    // The same passcode set again gets a new salt.
    manager->setPasscode(ns("1234"));
    EXPECT_FALSE(manager->passcode()->isEqualToString(stored));

    // The manager leaves the screen up; its Cancel item takes it down.
    EXPECT_EQ(shownScreen(), screen);
    // The left bar button item is the Cancel action, and advance(1) lets the dismissal finish.
    screen->navigationItem()->leftBarButtonItem()->performAction();
    advance(1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(PasscodeLockTest, APasscodeThatCannotBeStoredLeavesTheOldOneAndLogsAnError) {
    enable("log");
    set("KAF.context.components.log.logLevel", ns(3));  // the level of the error lines
    launch();
    // Sets a passcode while the keychain key is still usable, so there is an old one to keep.
    manager->setPasscode(ns("1234"));
    {
        UnusableKeychainKey key;
        manager->setPasscode(ns("5678"));
    }
    // The failed seal is logged as an error line carrying its numeric code.
    EXPECT_TRUE(consoleHas(console, "Error: -25291"));
    EXPECT_TRUE(manager->passcodeMatches(ns("1234")));  // still locked, by the old passcode
    EXPECT_FALSE(manager->passcodeMatches(ns("5678")));
}

// The setting the next test merges over, with the shipped value 120 set before launch.
const std::string kLockIntervalKeyPath =
    "KAF.context.components.passcodeLockManager.passcodeLock.checkPasscodeUI.failedAttempt.lockInterval";

// The lock's interval comes from the configuration, which the server may have merged: it is taken only as a
// number of seconds above 0 and up to a day, else the shipped one is, so that no lock never comes nor
// never ends.
TEST_F(PasscodeLockTest, LockIntervalsOutsideTheirRangeGiveWayToTheShippedOne) {
    set(kLockIntervalKeyPath, ns(120));
    launch();
    // Pairs of merged value and expected lock seconds. 30 and 86400 are taken, so a day is
    // included. 86401, 1e308, -5, NaN and 0 all fall back to the shipped 120.
    const std::pair<Id, double> cases[] = {
        {ns(30), 30},    {ns(86400), 86400},      {ns(86401), 120}, {ns(1e308), 120},
        {ns(-5), 120},   {ns(std::nan("")), 120}, {ns(0), 120},
    };
    for (const auto& [merged, seconds] : cases) {
        auto remote = NSMutableDictionary::dictionary();
        // setObjectForKeyPath builds the nested dictionaries along the dotted path, so remote
        // mirrors the shape of the configuration.
        KDictionaryFastAccessor::accessorWithDictionary(remote)->setObjectForKeyPath(merged, ns(kLockIntervalKeyPath));
        context->config()->mergeWithConfigInDictionary(remote);
        manager->setPasscode(ns("1234"));  // no failures, no lock
        // Three failures meet the configured maximum of 3 and start the lock. A null view
        // controller is enough for the count.
        for (int i = 0; i < 3; ++i) manager->passcodeViewControllerDidFailAttempt(nullptr);
        ASSERT_TRUE(manager->lockUntilDate()) << merged->description()->utf8();
        // The lock should end about the expected seconds from now, within 10 ms.
        EXPECT_NEAR(manager->lockUntilDate()->timeIntervalSinceNow(), seconds, 0.01) << merged->description()->utf8();
    }
}

// The maximum count of failed attempts, merged past the range of a count, gives way to the shipped one (3)
// rather than read as the nearest count, which would never lock or lock at once.
TEST_F(PasscodeLockTest, MaximumCountsOutsideTheirRangeGiveWayToTheShippedOne) {
    enable("log");
    set("KAF.context.components.log.logLevel", ns(3));
    launch();
    const std::string keyPath = "KAF.context.components.passcodeLockManager.passcodeLock.checkPasscodeUI.failedAttempt."
                                "count.maximum";
    // Pairs of merged maximum and the failure that locks. 2.9 is truncated to 2 and 1 locks on the
    // first failure. 1e308, 4294967301 (past 32 bits), -1e308, -1 and NaN all fall back to 3.
    const std::pair<Id, int> cases[] = {
        {ns(5), 5},           {ns(1), 1},        {ns(2.9), 2}, {ns(1e308), 3},
        {ns(4294967301LL), 3}, {ns(-1e308), 3}, {ns(-1), 3},  {ns(std::nan("")), 3},
    };
    for (const auto& [merged, locksAfter] : cases) {
        SCOPED_TRACE(merged->description()->utf8());
        auto remote = NSMutableDictionary::dictionary();
        KDictionaryFastAccessor::accessorWithDictionary(remote)->setObjectForKeyPath(merged, ns(keyPath));
        context->config()->mergeWithConfigInDictionary(remote);
        manager->setPasscode(ns("1234"));  // no failures, no lock
        // For 5, four failures leave no lock and the fifth below starts it.
        for (int i = 1; i < locksAfter; ++i) manager->passcodeViewControllerDidFailAttempt(nullptr);
        EXPECT_FALSE(manager->lockUntilDate());
        manager->passcodeViewControllerDidFailAttempt(nullptr);
        EXPECT_TRUE(manager->lockUntilDate());
    }
    // The out-of-range cases produce this log line, which names the accepted range and the value
    // taken.
    EXPECT_TRUE(
        consoleHas(console, "The maximum count of failed attempts is no count from 0 to 2147483647: 3 is taken"));

    // The server may take the maximum away with its section, as it may switch the lock off: there is then
    // no maximum, and the line says so rather than that a count is out of range.
    console.clear();
    // Merges an empty dictionary at the parent path, cut at the last '.', which removes the
    // maximum setting along with its section.
    auto emptied = NSMutableDictionary::dictionary();
    KDictionaryFastAccessor::accessorWithDictionary(emptied)->setObjectForKeyPath(
        NSDictionary::dictionary(), ns(keyPath.substr(0, keyPath.rfind('.'))));
    context->config()->mergeWithConfigInDictionary(emptied);
    manager->setPasscode(ns("1234"));
    // With no maximum, even five failures never start a lock.
    for (int i = 0; i < 5; ++i) manager->passcodeViewControllerDidFailAttempt(nullptr);
    EXPECT_FALSE(manager->lockUntilDate());
    EXPECT_TRUE(consoleHas(console, "the merged configuration took away the setting at " + keyPath + "; it reads as nothing"));
    // The removal is logged as a taken-away setting, not as a count out of range.
    EXPECT_FALSE(consoleHas(console, "The maximum count of failed attempts is no count"));
}

// Where no interval that makes sense shipped, the lock is 60 s. A lock-until date far beyond any count of
// seconds (as the keychain may hold one) is told as the largest count rather than made an integer out of
// range.
TEST_F(PasscodeLockTest, AFarLockIsToldWithinTheRangeOfACount) {
    set(kLockIntervalKeyPath, ns(1e300));
    // The shipped interval 1e300 is out of range, so the lock falls back to 60 s.
    launch();
    setPasscode("1234");
    manager->presentCheckPasscodeUIFromViewController(root, false);
    Ref<KAFPasscodeViewController> screen = shownScreen();
    ASSERT_TRUE(screen);
    // Three wrong entries reach the maximum and show the 60 s wait.
    for (int i = 0; i < 3; ++i) type("0000");
    EXPECT_TRUE(screen->messageText()->isEqualToString("Try again in 60 seconds")) << screen->messageText()->utf8();
    // Writes a lock-until text of 1e300 straight into the keychain account next to the failure
    // count, past any manager check.
    ASSERT_EQ(SecGenericPasswordSet(ns("1e300"), ns("org.kestrel.test.passcode"), ns("failures.lockUntil")), errSecSuccess);
    // One typed digit makes the screen tell the wait again from the stored date. The count shown
    // is 2^64−1 rather than a value out of range.
    type("1");
    EXPECT_TRUE(screen->messageText()->isEqualToString("Try again in 18446744073709551615 seconds"))
        << screen->messageText()->utf8();
}

TEST_F(PasscodeLockTest, FailedChecksCountAcrossShowingsAndTheLockWaitsAtTheMaximum) {
    launch();
    setPasscode("1234");
    takePosted();
    manager->presentCheckPasscodeUIFromViewController(root, false);
    Ref<KAFPasscodeViewController> screen = shownScreen();
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->title()->isEqualToString("Locked"));
    type("0000");
    // After one failure the message uses the singular.
    EXPECT_TRUE(screen->messageText()->isEqualToString("1 failed passcode attempt"));
    type("0000");
    // Each wrong entry below the maximum posts only the failure notification.
    EXPECT_EQ(takePosted(), (Names{kFail, kFail}));

    // Showing the screen again keeps the count.
    root->dismissViewControllerAnimated(false);
    // The dismissal must finish before presenting again, and the count kept in the keychain
    // outlives the screen.
    advance(1);
    manager->presentCheckPasscodeUIFromViewController(root, false);
    screen = shownScreen();
    EXPECT_EQ(manager->failedAttemptCount(), 2u);
    EXPECT_EQ(manager->lockUntilDate(), nullptr);

    // The third failure reaches the maximum: the next attempt waits 60 seconds.
    type("0000");
    // The failure that reaches the maximum posts only the failure notification; the maximum
    // notification comes with failures past it.
    EXPECT_EQ(takePosted(), (Names{kFail}));
    ASSERT_TRUE(manager->lockUntilDate());
    EXPECT_NEAR(manager->lockUntilDate()->timeIntervalSinceNow(), 60, 0.01);
    EXPECT_TRUE(screen->messageText()->isEqualToString("Try again in 60 seconds"));
    type("1234");  // not taken, not even the right one
    // Digits typed during the lock are discarded, so nothing is entered or counted.
    EXPECT_EQ(screen->enteredLength(), 0u);
    EXPECT_EQ(manager->failedAttemptCount(), 3u);
    EXPECT_EQ(takePosted(), Names{});
    bool accepted = true;
    // The delegate call the screen would make also refuses during the lock, and its completion
    // gets false.
    manager->passcodeViewControllerAuthenticatePasscode(screen, ns("1234"), [&](bool ok) { accepted = ok; });
    EXPECT_FALSE(accepted);

    // After the wait, failures above the maximum post the maximum-count notification each time.
    advance(59);
    // One second of the wait is left, and typing makes the screen tell it in the singular.
    type("1");
    EXPECT_TRUE(screen->messageText()->isEqualToString("Try again in 1 second"));
    advance(1);
    // A failure past the maximum posts both notifications and starts a new 60 s lock, which is why
    // 60 s pass before the next attempt.
    type("9999");
    EXPECT_EQ(takePosted(), (Names{kFail, kMaximum}));
    EXPECT_EQ(manager->failedAttemptCount(), 4u);
    advance(60);
    type("9999");
    EXPECT_EQ(takePosted(), (Names{kFail, kMaximum}));

    // The right passcode after the wait: the screen goes, the count and the lock are cleared.
    advance(60);
    // The right passcode posts only the success notification and clears both the count and the
    // lock.
    type("1234");
    EXPECT_EQ(takePosted(), (Names{kSucceed}));
    EXPECT_EQ(manager->failedAttemptCount(), 0u);
    EXPECT_EQ(manager->lockUntilDate(), nullptr);
    advance(1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(PasscodeLockTest, EditingAsksForTheOldPasscodeThenTheNewOneTwice) {
    launch();
    setPasscode("1234");
    takePosted();
    manager->presentEditPasscodeUIFromViewController(root, false);
    Ref<KAFPasscodeViewController> screen = shownScreen();
    EXPECT_TRUE(screen->title()->isEqualToString("Edit passcode"));
    EXPECT_TRUE(screen->promptText()->isEqualToString("Enter your old passcode"));
    // A wrong old passcode while editing counts and posts like a failed check.
    type("1111");
    EXPECT_EQ(takePosted(), (Names{kFail}));
    EXPECT_EQ(manager->failedAttemptCount(), 1u);
    // The right old passcode resets the count and moves on to entering the new one.
    type("1234");
    EXPECT_TRUE(screen->promptText()->isEqualToString("Enter a new passcode"));
    EXPECT_EQ(manager->failedAttemptCount(), 0u);
    type("5678");
    type("5678");
    EXPECT_TRUE(manager->passcodeMatches(ns("5678")));
    EXPECT_FALSE(manager->passcodeMatches(ns("1234")));
    // Neither the accepted old passcode nor the change posts a notification.
    EXPECT_EQ(takePosted(), Names{});
}

TEST_F(PasscodeLockTest, ResigningActiveShowsTheCheckScreenOnceWhenAPasscodeIsStored) {
    set("KAF.context.components.passcodeLockManager.passcodeLock.checkPasscodeUI.presentOn."
        "UIApplicationWillResignActiveNotification",
        ns(true));
    launch();
    // With no passcode stored, resigning active presents nothing.
    UIApplication::sharedApplication()->resignActive();
    EXPECT_EQ(root->presentedViewController(), nullptr);  // no passcode yet

    setPasscode("1234");
    // With a passcode stored, resigning active presents the manager's check navigation controller.
    UIApplication::sharedApplication()->resignActive();
    Ref<UIViewController> shown = root->presentedViewController();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown, manager->checkPasscodeNavigationController());
    UIApplication::sharedApplication()->becomeActive();
    UIApplication::sharedApplication()->resignActive();
    // Resigning again while the screen is still up keeps the same controller rather than
    // presenting a second one.
    EXPECT_EQ(root->presentedViewController(), shown);
    // The switch for entering the background is off.
    root->dismissViewControllerAnimated(false);
    advance(1);
    // Background presentation is still off from SetUp, so nothing is shown.
    UIApplication::sharedApplication()->enterBackground();
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(PasscodeLockTest, TheCheckScreenIsDrawn) {
    launch();
    manager->presentCheckPasscodeUIFromViewController(root, false);
    advance(1);
    // Two typed digits give the screen entered state when it is drawn.
    type("12");
    Ref<NSString> path = ns(home.root() + "/check.png");
    // Rendered at scale 1, so one pixel is one point and the window's width in points is the
    // image's width.
    ASSERT_TRUE(UIViewRenderToPNGFile(window, path, 1));
    Ref<UIImage> image = UIImage::imageWithContentsOfFile(path);
    ASSERT_TRUE(image);
    CGImageRef bitmap = image->CGImage();
    ASSERT_EQ(bitmap->width(), 320u);
    // Dark ink inside the frame of the key "5": its title.
    Ref<UIButton> five;
    // Depth-first search of the view tree; the last button titled "5" that it reaches is kept.
    std::function<void(const Ref<UIView>&)> find = [&](const Ref<UIView>& view) {
        for (const auto& subview : view->subviews()) find(subview);
        if (auto button = as<UIButton>(view); button && button->currentTitle()->isEqualToString("5")) five = button;
    };
    find(window);
    ASSERT_TRUE(five);
    // The key's bounds in window coordinates, which at scale 1 are the bitmap's pixel coordinates.
    CGRect frame = five->convertRectToView(five->bounds(), window);
    int dark = 0;
    for (int y = int(frame.origin.y); y < int(CGRectGetMaxY(frame)); ++y) {
        for (int x = int(frame.origin.x); x < int(CGRectGetMaxX(frame)); ++x) {
            // Counts pixels whose most significant byte is below 0x60 inside the key's frame. More
            // than 10 such pixels shows its title was drawn.
            if ((bitmap->pixelAt(x, y) >> 24) < 0x60) ++dark;
        }
    }
    EXPECT_GT(dark, 10);
}

}  // namespace
