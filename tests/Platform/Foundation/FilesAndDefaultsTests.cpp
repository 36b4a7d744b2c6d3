/*
 * Checks bundle resource lookup, the standard folders, file manager listing and removal, and user
 * defaults that persist through synchronize. Each test runs inside a temporary folder or home. The
 * defaults test relies on resetStandardUserDefaults dropping the shared instance, so that the next
 * one reads back what synchronize wrote.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Platform/Foundation/Foundation.h"
#include "tests/support/TemporaryHome.h"

namespace {

TEST(NSBundle, ResourcesAndInfoDictionary) {
    TemporaryFolder folder;
    std::filesystem::create_directories(folder.path() + "/bundle/sounds");
    std::ofstream(folder.path() + "/bundle/scan.caf") << "x";
    std::ofstream(folder.path() + "/bundle/sounds/beep.caf") << "x";
    std::ofstream(folder.path() + "/secret.txt") << "x";
    NSPropertyListSerialization::writePropertyListToFile(nsdict({{"CFBundleIdentifier", "org.kestrel.test"}}),
                                                         ns(folder.path() + "/bundle/Info.plist"),
                                                         NSPropertyListXMLFormat_v1_0, true);
    // The path ends in a slash, and lookups still produce paths with a single separator.
    Ref<NSBundle> bundle = NSBundle::bundleWithPath(ns(folder.path() + "/bundle/"));
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->bundleIdentifier()->utf8(), "org.kestrel.test");
    EXPECT_EQ(bundle->pathForResourceOfType(ns("scan"), ns("caf"))->utf8(), folder.path() + "/bundle/scan.caf");
    // With no type, the name may carry its own extension.
    EXPECT_EQ(bundle->pathForResourceOfType(ns("scan.caf"), nullptr)->utf8(), folder.path() + "/bundle/scan.caf");
    EXPECT_TRUE(bundle->pathForResourceOfType(ns("sounds/beep"), ns("caf")));
    EXPECT_EQ(bundle->pathForResourceOfType(ns("missing"), ns("caf")), nullptr);
    // A name that climbs out with .. or is an absolute path outside the bundle gives nullptr, even
    // though secret.txt exists.
    EXPECT_EQ(bundle->pathForResourceOfType(ns("../secret"), ns("txt")), nullptr);
    EXPECT_EQ(bundle->pathForResourceOfType(ns(folder.path() + "/secret"), ns("txt")), nullptr);
    EXPECT_TRUE(bundle->URLForResourceWithExtension(ns("scan"), ns("caf"))->isFileURL());
    EXPECT_EQ(NSBundle::bundleWithPath(ns(folder.path() + "/none")), nullptr);

    NSBundle::setMainBundle(bundle);
    EXPECT_EQ(NSBundle::mainBundle(), bundle);
    // Clearing the main bundle makes mainBundle return some other bundle, not the one set before.
    NSBundle::setMainBundle(nullptr);
    EXPECT_NE(NSBundle::mainBundle(), bundle);
}

TEST(NSFileManager, StandardFoldersListingAndRemoval) {
    TemporaryHome home;
    EXPECT_EQ(NSTemporaryDirectory()->utf8(), home.home() + "/tmp/");
    EXPECT_EQ(NSHomeDirectory()->utf8(), home.home());
    // With tilde expansion off, the path keeps its leading ~.
    EXPECT_TRUE(NSSearchPathForDirectoriesInDomains(NSCachesDirectory, NSUserDomainMask, false)
                    ->isEqual(nsarray({"~/Library/Caches"})));
    // An empty domain mask gives no paths at all.
    EXPECT_EQ(NSSearchPathForDirectoriesInDomains(NSDocumentDirectory, NSSearchPathDomainMask(0), true)->count(), 0u);

    Ref<NSFileManager> files = NSFileManager::defaultManager();
    Ref<NSString> folder = ns(home.home() + "/Documents/x/y");
    // Without intermediate folders the create fails, because Documents/x does not exist yet.
    EXPECT_FALSE(files->createDirectoryAtPath(folder, false));
    EXPECT_TRUE(files->createDirectoryAtPath(folder, true));
    std::ofstream(home.home() + "/Documents/b.txt") << "b";
    Ref<NSArray> names = files->contentsOfDirectoryAtPath(ns(home.home() + "/Documents"));
    // The listing holds bare names in this order; Inbox is already in the home's Documents folder
    // before the test writes anything.
    EXPECT_TRUE(names->isEqual(nsarray({"Inbox", "b.txt", "x"})));
    auto documents = as<NSURL>(files->URLsForDirectoryInDomains(NSDocumentDirectory, NSUserDomainMask)->firstObject());
    Ref<NSArray> urls = files->contentsOfDirectoryAtURL(documents);
    ASSERT_EQ(urls->count(), 3u);
    // Removal also takes folders, so x goes with the y inside it.
    for (const Id& url : *urls) EXPECT_TRUE(files->removeItemAtURL(as<NSURL>(url)));
    EXPECT_EQ(files->contentsOfDirectoryAtPath(ns(home.home() + "/Documents"))->count(), 0u);

    Ref<NSError> error;
    EXPECT_FALSE(files->removeItemAtPath(ns(home.home() + "/none"), &error));
    EXPECT_EQ(error->domain(), NSPOSIXErrorDomain);
    EXPECT_EQ(files->contentsOfDirectoryAtPath(ns(home.home() + "/none"), &error), nullptr);
}

TEST(NSUserDefaults, ValuesPersistThroughSynchronize) {
    TemporaryHome home;
    Ref<NSUserDefaults> defaults = NSUserDefaults::standardUserDefaults();
    EXPECT_EQ(defaults, NSUserDefaults::standardUserDefaults());
    defaults->setObjectForKey(nsdict({{"a", 1}}), ns("dictionary"));
    defaults->setObjectForKey(ns("text"), ns("text"));
    EXPECT_THROW(defaults->setObjectForKey(NSNull::null(), ns("bad")), NSException);
    // Nothing reaches disk until synchronize.
    EXPECT_FALSE(std::filesystem::exists(defaults->filePath()->utf8()));
    EXPECT_TRUE(defaults->synchronize());
    EXPECT_TRUE(defaults->filePath()->hasPrefix(ns(home.home() + "/Library/Preferences/")));

    // After this reset, the next standardUserDefaults reads back from the file written above.
    NSUserDefaults::resetStandardUserDefaults();
    Ref<NSUserDefaults> reread = NSUserDefaults::standardUserDefaults();
    EXPECT_TRUE(reread->objectForKey(ns("dictionary"))->isEqual(nsdict({{"a", 1}})));
    reread->removeObjectForKey(ns("text"));
    // The removal reaches the file only through this second synchronize.
    reread->synchronize();
    NSUserDefaults::resetStandardUserDefaults();
    EXPECT_EQ(NSUserDefaults::standardUserDefaults()->objectForKey(ns("text")), nullptr);
}

}  // namespace
