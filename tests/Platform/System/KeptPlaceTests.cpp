// The places that the program keeps for itself, as their owners declare them and their modules keep them:
// what each covers in the home, that an owner names its files through its declaration, and that the
// platform's registration keeps every place of the platform, whatever this program links of its owners.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Platform/System/ApplicationHome.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/TestEnvironment.h"

namespace {

// Places declared here as owners declare theirs: a file, a folder and a pattern of names, which the
// fixture keeps (twice, as kits registered more than once do); and one that nothing keeps.
constexpr ApplicationHome::KeptPlace kTestFile("Library/KeptPlaceTests.plist");
constexpr ApplicationHome::KeptPlace kTestFolder("Library/Caches/KeptPlaceTests");
constexpr ApplicationHome::KeptPlace kTestStore("Documents/*.keptplacetests");
constexpr ApplicationHome::KeptPlace kUnkeptFile("Library/KeptPlaceTestsUnkept.plist");
const std::vector<std::string> kTestPlaces = {"Library/KeptPlaceTests.plist", "Library/Caches/KeptPlaceTests",
                                              "Documents/*.keptplacetests"};

class DeclaredKeptPlaces : public ::testing::Test {
protected:
    void SetUp() override {
        for (int twice = 0; twice < 2; ++twice) {
            for (const ApplicationHome::KeptPlace* place : {&kTestFile, &kTestFolder, &kTestStore}) place->keep();
        }
    }
    TestEnvironment environment;
};

TEST_F(DeclaredKeptPlaces, AnOwnerNamesItsFilesThroughItsDeclaration) {
    const std::string home = environment.home().home();
    EXPECT_EQ(kTestFile.path(), home + "/Library/KeptPlaceTests.plist");
    EXPECT_EQ(kTestFolder.path(), home + "/Library/Caches/KeptPlaceTests");
    EXPECT_EQ(kTestStore.path("org.kestrel.app"), home + "/Documents/org.kestrel.app.keptplacetests");
    EXPECT_EQ(kTestStore.name("org.kestrel.app"), "org.kestrel.app.keptplacetests");
    const std::vector<std::string> places = ApplicationHome::keptPlaces();
    for (const std::string& place : kTestPlaces) {
        EXPECT_EQ(std::count(places.begin(), places.end(), place), 1) << place;
    }
    // A declaration keeps nothing by itself: its module keeps it.
    EXPECT_EQ(std::count(places.begin(), places.end(), "Library/KeptPlaceTestsUnkept.plist"), 0);
    EXPECT_FALSE(ApplicationHome::isKeptPath(kUnkeptFile.path()));
}

TEST_F(DeclaredKeptPlaces, APlaceCoversItsCompanionsAndTheFoldersThatHoldIt) {
    const std::string home = environment.home().home();
    const struct {
        const char* path;  // below the home
        bool kept;
    } cases[] = {
        {"Library/KeptPlaceTests.plist", true},
        {"Library/KeptPlaceTests.plist.unreadable-1400000000-2", true},  // set aside
        {"Library/.KeptPlaceTests.plist-0123456789abcdef.tmp", true},   // an atomic write's new file
        {"Library/KeptPlaceTests.plistx", false},
        {"Library/KeptPlaceTests", false},
        {"Library/Caches/KeptPlaceTests", true},
        {"Library/Caches/KeptPlaceTests/entries/a", true},
        {"Library/Caches/KeptPlaceTestsOld", false},
        {"Documents/org.kestrel.app.keptplacetests", true},  // whichever name fills the pattern
        {"Documents/other.keptplacetests", true},
        {"Documents/org.kestrel.app.keptplacetests-journal", true},
        {"Documents/org.kestrel.app.keptplacetests-wal", true},
        {"Documents/org.kestrel.app.keptplacetests-shm", true},
        {"Documents/org.kestrel.app.keptplacetests.unreadable-1400000000", true},
        {"Documents/org.kestrel.app.keptplacetestsx", false},
        {"Documents/keptplacetests", false},
        {"Documents/Inbox/org.kestrel.app.keptplacetests", false},  // the pattern names the folder's own files
        {"Documents/plan.json", false},
        {"Library/Caches", true},  // folders that hold a kept place
        {"", true},
        {"Documents", false},  // where a pattern's names may come, among the files that outside input names
    };
    for (const auto& c : cases) {
        const std::string path = std::string(c.path).empty() ? home : home + "/" + c.path;
        EXPECT_EQ(ApplicationHome::isKeptPath(path), c.kept) << c.path;
    }
    // The same names outside the home are no business of the home's.
    EXPECT_FALSE(ApplicationHome::isKeptPath(environment.home().root() + "/Library/KeptPlaceTests.plist"));
}

// The platform's registration (registerPlatformClasses, which the main of this program calls) keeps each
// place of the platform, once, whichever owners' code this program links: the places that it holds are
// those, with this file's own and the recordings that other tests declared.
TEST(PlatformKeptPlaces, ThePlatformsRegistrationKeepsEveryPlaceOfThePlatform) {
    TestEnvironment environment;
    const std::string home = environment.home().home();
    std::vector<std::string> places;
    for (const std::string& place : ApplicationHome::keptPlaces()) {
        const bool own = std::find(kTestPlaces.begin(), kTestPlaces.end(), place) != kTestPlaces.end();
        if (!own && !ApplicationHome::isRecordingPath(home + "/" + place)) places.push_back(place);
    }
    std::sort(places.begin(), places.end());
    const std::vector<std::string> expected = {
        "Documents/*.sqlite",  // the object stores, the model's among them
        "Drafts",
        "Library/AdNetworks",
        "Library/AddressBook",
        "Library/Caches/Analytics",
        "Library/Caches/HTTPDownloadCache",
        "Library/LocalNotifications.plist",
        "Library/Preferences",
        "Library/RemoteNotificationDeviceToken",
        "Library/identifierForVendor",
        "Library/keychain.key",
        "Library/keychain.plist",
        "Outbox",
        "Pictures",
    };
    EXPECT_EQ(places, expected);
    // The model's store, named after the application's identifier, and its journals.
    for (const char* journal : {"", "-journal", "-wal"}) {
        EXPECT_TRUE(ApplicationHome::isKeptPath(home + "/Documents/org.kestrel.app.sqlite" + journal)) << journal;
    }
}

}  // namespace
