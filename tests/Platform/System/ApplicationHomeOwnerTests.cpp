// Where the home comes from when none is named, and which folders may be the home: the environment, else
// the user's own account, never a shared place; a folder or a link that another user made is refused
// before anything is made in it.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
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
        {std::nullopt, "relative", account + "/.local/share/kestrel/org.kestrel.app"},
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
// with the reason and nothing is made in it, and so is a home below a folder that others may write (not
// sticky) or below what another user owns; the user's own link is the user's choice. Another user's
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
    fs::create_directories(root + "/open");
    fs::permissions(root + "/open", fs::perms(0777));
    fs::create_directories(root + "/sticky");
    fs::permissions(root + "/sticky", fs::perms(01777));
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
        std::string reason;  // empty: accepted
    };
    std::vector<Case> cases = {
        {"", "no folder is named"},
        {others, "it belongs to another user"},
        {root + "/file", "it is not a folder"},
        {root + "/own-link", ""},
        {root + "/own", ""},
        {root + "/open/home", "the folder " + root + "/open on its way can be written by other users"},
        {root + "/sticky/home", ""},
    };
    if (superuser) {
        cases.push_back({root + "/planted-link", "it is a symbolic link that another user made"});
        cases.push_back({others + "/home", "the folder " + others + " on its way belongs to another user"});
        cases.push_back({root + "/planted-link/home",
                         "the symbolic link " + root + "/planted-link on its way was made by another user"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string before = ApplicationHome::chosenPath();
        std::string why;
        const bool accepted = ApplicationHome::setPath(c.path, &why);
        if (c.reason.empty()) {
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

// The home and its folders are made 0700 whatever the umask, and a home that an earlier version left open
// is closed with what it holds (links left as they are); its standard folders are never links.
TEST(ApplicationHomeOwner, AHomeIsMadeAndKeptClosedToOtherUsers) {
    TestEnvironment environment;  // gives the previous home back
    TemporaryFolder folder;
    const std::string fresh = folder.path() + "/fresh", old = folder.path() + "/old";
    const mode_t umask = ::umask(0);
    const bool made = ApplicationHome::setPath(fresh);
    ::umask(umask);
    ASSERT_TRUE(made);
    auto mode = [](const std::string& path) {
        struct stat entry {};
        return ::lstat(path.c_str(), &entry) == 0 ? entry.st_mode & 07777 : 0;
    };
    for (const char* sub : {"", "/Documents", "/Documents/Inbox", "/Library", "/Library/Caches", "/tmp"}) {
        EXPECT_EQ(mode(fresh + sub), 0700u) << sub;
    }

    fs::create_directories(old + "/Library/Caches/Deep");
    std::ofstream(old + "/Library/Caches/Deep/file") << "x";
    std::ofstream(folder.path() + "/outside") << "x";
    fs::permissions(folder.path() + "/outside", fs::perms(0644));
    fs::create_symlink(folder.path() + "/outside", old + "/Library/link");
    for (const auto& entry : fs::recursive_directory_iterator(old)) {
        if (!entry.is_symlink()) fs::permissions(entry.path(), entry.is_directory() ? fs::perms(0777) : fs::perms(0644));
    }
    fs::permissions(old, fs::perms(0755));
    std::string why, note;
    ASSERT_TRUE(ApplicationHome::setPath(old, &why, &note)) << why;
    EXPECT_EQ(note, "the home was open to other users: it is closed now");
    EXPECT_EQ(mode(old), 0700u);
    EXPECT_EQ(mode(old + "/Library/Caches/Deep"), 0700u);
    EXPECT_EQ(mode(old + "/Library/Caches/Deep/file"), 0600u);
    EXPECT_EQ(mode(folder.path() + "/outside"), 0644u) << "a link's target is not the home's";
    ASSERT_TRUE(ApplicationHome::setPath(old, &why, &note)) << why;
    EXPECT_EQ(note, "");

    const std::string linked = folder.path() + "/linked";
    fs::create_directories(linked);
    fs::create_directory_symlink(folder.path(), linked + "/Library");
    EXPECT_FALSE(ApplicationHome::setPath(linked, &why));
    EXPECT_EQ(why, "its folder Library is not a folder of the user's own");
}

}  // namespace
