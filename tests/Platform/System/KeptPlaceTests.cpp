// The places that the program keeps for itself, as their owners declare them: what each covers in the
// home, and that an owner names its files through its declaration.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Platform/System/ApplicationHome.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/TestEnvironment.h"

namespace {

// Places declared here as owners declare theirs: a file, a folder and a pattern of names.
const ApplicationHome::KeptPlace kTestFile("Library/KeptPlaceTests.plist");
const ApplicationHome::KeptPlace kTestFolder("Library/Caches/KeptPlaceTests");
const ApplicationHome::KeptPlace kTestStore("Documents/*.keptplacetests");

TEST(DeclaredKeptPlaces, AnOwnerNamesItsFilesThroughItsDeclaration) {
    TestEnvironment environment;
    const std::string home = environment.home().home();
    EXPECT_EQ(kTestFile.path(), home + "/Library/KeptPlaceTests.plist");
    EXPECT_EQ(kTestFolder.path(), home + "/Library/Caches/KeptPlaceTests");
    EXPECT_EQ(kTestStore.path("org.kestrel.app"), home + "/Documents/org.kestrel.app.keptplacetests");
    EXPECT_EQ(kTestStore.name("org.kestrel.app"), "org.kestrel.app.keptplacetests");
    const std::vector<std::string> places = ApplicationHome::keptPlaces();
    for (const char* place : {"Library/KeptPlaceTests.plist", "Library/Caches/KeptPlaceTests", "Documents/*.keptplacetests"}) {
        EXPECT_NE(std::find(places.begin(), places.end(), place), places.end()) << place;
    }
}

TEST(DeclaredKeptPlaces, APlaceCoversItsCompanionsAndTheFoldersThatHoldIt) {
    TestEnvironment environment;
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

}  // namespace
