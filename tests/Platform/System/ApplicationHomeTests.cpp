#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Platform/System/ApplicationHome.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

// A fresh home at <root>/home, beside it a folder "outside" with a file, and links from the home: one
// out of it, one dangling out of it, one looping and one that stays inside.
class ResolvedPaths : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root + "/outside");
        std::ofstream(root + "/outside/secret") << "x";
        std::ofstream(home + "/Documents/kept.txt") << "x";
        fs::create_symlink(root + "/outside", home + "/out");
        fs::create_symlink(root + "/missing", home + "/Library/dangling");
        fs::create_symlink(home + "/loop", home + "/loop");
        fs::create_symlink(home + "/Documents", home + "/docs");
        fs::create_symlink(home, root + "/alias");
    }

    TestEnvironment environment;
    const std::string root = environment.home().root();
    const std::string home = environment.home().home();
};

TEST_F(ResolvedPaths, InsideTheHomeAnswersTheRealLocation) {
    const struct {
        std::string path;
        std::string resolved;
    } cases[] = {
        {"Documents/kept.txt", home + "/Documents/kept.txt"},
        {"~/Documents/kept.txt", home + "/Documents/kept.txt"},
        {home + "/Documents/kept.txt", home + "/Documents/kept.txt"},
        {"~/tmp/new/deeper/file.bin", home + "/tmp/new/deeper/file.bin"},  // nothing of it exists yet
        {"Documents/../Library/x", home + "/Library/x"},
        {"docs/kept.txt", home + "/Documents/kept.txt"},  // a link that stays inside
        {root + "/alias/Library/Caches/", home + "/Library/Caches"},  // the home through a link
        {"~//Documents/kept.txt", home + "/Documents/kept.txt"},
    };
    for (const auto& c : cases) EXPECT_EQ(ApplicationHome::resolvedPathInside(c.path), c.resolved) << c.path;
}

TEST_F(ResolvedPaths, LocationsThatLeaveTheHomeAreRefused) {
    const std::string refused[] = {
        "",
        "~",
        home,
        home + "/",
        "../outside/secret",
        "~/../outside/secret",
        "Documents/../../outside/secret",
        "~/tmp/new/../../../outside/secret",
        "/etc/passwd",
        "~root/x",
        "out/secret",                // a link out of the home, to an existing file
        "out/new.txt",               // and to one that does not exist yet
        "Library/dangling",          // a dangling link: writing would make a file outside
        "loop/x",
        std::string("Documents/a") + '\0' + "/../../../x",
    };
    for (const std::string& path : refused) EXPECT_EQ(ApplicationHome::resolvedPathInside(path), "") << path;
}

TEST_F(ResolvedPaths, AnotherFolderConfinesInItsPlace) {
    const std::string folder = root + "/outside";
    EXPECT_EQ(ApplicationHome::resolvedPathInside(folder + "/secret", folder), folder + "/secret");
    EXPECT_EQ(ApplicationHome::resolvedPathInside(home + "/out/secret", folder), folder + "/secret");
    EXPECT_EQ(ApplicationHome::resolvedPathInside(folder + "/../home/Documents/kept.txt", folder), "");
    EXPECT_EQ(ApplicationHome::resolvedPathInside("Documents/kept.txt", folder), "");  // relative: in the home
}

}  // namespace
