// Where the home comes from when none is named, and which folders may be the home: the environment, else
// the user's own account, never a shared place; a folder or a link that another user made is refused
// before anything is made in it.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/System/ApplicationHome.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

// Sets (or, for nullopt, unsets) environment variables, and puts them back as they were when it ends.
class ScopedVariables {
public:
    explicit ScopedVariables(const std::vector<std::pair<const char*, std::optional<std::string>>>& values) {
        for (const auto& [name, value] : values) {
            const char* previous = std::getenv(name);
            saved_.emplace_back(name, previous ? std::optional<std::string>(previous) : std::nullopt);
            if (value) {
                ::setenv(name, value->c_str(), 1);
            } else {
                ::unsetenv(name);
            }
        }
    }
    ~ScopedVariables() {
        for (const auto& [name, value] : saved_) {
            if (value) {
                ::setenv(name, value->c_str(), 1);
            } else {
                ::unsetenv(name);
            }
        }
    }
    ScopedVariables(const ScopedVariables&) = delete;
    ScopedVariables& operator=(const ScopedVariables&) = delete;

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

std::string accountFolder() {
    const passwd* entry = ::getpwuid(::geteuid());
    return entry && entry->pw_dir ? entry->pw_dir : "";
}

TEST(ApplicationHomeOwner, TheDefaultHomeComesFromTheEnvironmentElseTheUsersAccount) {
    const std::string account = accountFolder();
    ASSERT_FALSE(account.empty()) << "the user has no entry in the password database";
    struct Case {
        std::optional<std::string> data, home;
        std::string expected;
    } cases[] = {
        {"/x/data", "/h", "/x/data/kestrel/org.kestrel.app"},
        {"relative", "/h", "/h/.local/share/kestrel/org.kestrel.app"},
        {std::nullopt, "/h", "/h/.local/share/kestrel/org.kestrel.app"},
        {std::nullopt, std::nullopt, account + "/.local/share/kestrel/org.kestrel.app"},
        {"", "", account + "/.local/share/kestrel/org.kestrel.app"},
    };
    for (const Case& c : cases) {
        ScopedVariables variables({{"XDG_DATA_HOME", c.data}, {"HOME", c.home}});
        EXPECT_EQ(ApplicationHome::defaultPath("org.kestrel.app"), c.expected)
            << "XDG_DATA_HOME " << c.data.value_or("(unset)") << ", HOME " << c.home.value_or("(unset)");
    }
}

// Another user's folder, or a link that another user made (even to the user's own folder), is refused
// with the reason and nothing is made in it; the user's own link is the user's choice. Another user's
// files can be made here only by the superuser; elsewhere the root folder is another user's.
TEST(ApplicationHomeOwner, AHomeThatIsNotTheUsersIsRefusedBeforeAnythingIsMadeInIt) {
    TestEnvironment environment;  // gives the previous home back
    TemporaryFolder folder;
    const std::string root = folder.path();
    const bool superuser = ::geteuid() == 0;
    constexpr uid_t kOtherUser = 65534;
    fs::create_directories(root + "/own");
    fs::create_symlink(root + "/own", root + "/own-link");
    std::ofstream(root + "/file") << "x";
    std::string others = "/";
    if (superuser) {
        others = root + "/others";
        fs::create_directories(others);
        ASSERT_EQ(::chown(others.c_str(), kOtherUser, kOtherUser), 0);
        fs::create_directories(root + "/target");
        fs::create_symlink(root + "/target", root + "/planted-link");
        ASSERT_EQ(::lchown((root + "/planted-link").c_str(), kOtherUser, kOtherUser), 0);
    }
    struct Case {
        std::string path;
        const char* reason;  // nullptr: accepted
    };
    std::vector<Case> cases = {
        {"", "no folder is named"},
        {others, "it belongs to another user"},
        {root + "/file", "it is not a folder"},
        {root + "/own-link", nullptr},
        {root + "/own", nullptr},
    };
    if (superuser) cases.push_back({root + "/planted-link", "it is a symbolic link that another user made"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string before = ApplicationHome::chosenPath();
        std::string why;
        const bool accepted = ApplicationHome::setPath(c.path, &why);
        if (!c.reason) {
            EXPECT_TRUE(accepted) << why;
            EXPECT_TRUE(fs::is_directory(c.path + "/Library/Caches"));
            continue;
        }
        EXPECT_FALSE(accepted);
        EXPECT_EQ(why, c.reason);
        EXPECT_EQ(ApplicationHome::chosenPath(), before);
        if (!c.path.empty() && c.path != "/") EXPECT_FALSE(fs::exists(c.path + "/Documents"));
    }
}

}  // namespace
