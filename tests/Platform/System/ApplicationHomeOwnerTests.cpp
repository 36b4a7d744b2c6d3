// Where the home comes from when none is named, and which folders may be the home: the environment, else
// the user's own account, never a shared place; a folder or a link that another user made is refused
// before anything is made in it, as is a named folder that is no application's home and an open home that
// holds another user's entry, and a refusal leaves nothing that it made.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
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

// Every entry below a folder, the folder itself included, by its path below it: its type and mode and
// its owner, as lstat tells them.
std::map<std::string, std::string> entriesBelow(const std::string& folder) {
    std::map<std::string, std::string> entries;
    auto add = [&](const fs::path& path) {
        struct stat entry {};
        if (::lstat(path.c_str(), &entry) != 0) return;
        char text[48];
        std::snprintf(text, sizeof text, "%07o %u", static_cast<unsigned>(entry.st_mode),
                      static_cast<unsigned>(entry.st_uid));
        entries[path.string().substr(std::min(folder.size() + 1, path.string().size()))] = text;
    };
    add(folder);
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        add(it->path());
    }
    return entries;
}

// Gives a folder, the folders below it and the files below it their modes (links left as they are).
void setModes(const std::string& home, unsigned self, unsigned folders, unsigned files) {
    for (const auto& entry : fs::recursive_directory_iterator(home)) {
        if (!entry.is_symlink()) fs::permissions(entry.path(), fs::perms(entry.is_directory() ? folders : files));
    }
    fs::permissions(home, fs::perms(self));
}

// As an earlier version left its home with the umask 0: folders 0777 below it (0755 itself), files 0644.
void openAsAnEarlierVersionLeftIt(const std::string& home) { setModes(home, 0755, 0777, 0644); }

void writeFiles(const std::string& folder, const std::vector<std::string>& files) {
    for (const std::string& file : files) {
        fs::create_directories(fs::path(folder + "/" + file).parent_path());
        std::ofstream(folder + "/" + file) << "x";
    }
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
    openAsAnEarlierVersionLeftIt(old);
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

// A folder is the home when it is new or empty or an application's home (its standard folders and kept
// places, left open by an earlier version or not): it is then made, and closed with what it holds. A
// folder of the user's that holds anything else is refused when the person named it, and the program's
// own default folder is used as found. An open home (or an open standard folder) that holds another
// user's entry, a hard link to their file in the place the program reads back, is refused. A refused
// folder is left as it was, its modes and entries, and every folder made on the way or inside is gone.
TEST(ApplicationHomeOwner, AFolderIsTheHomeOnlyWhenItIsNewEmptyOrAnApplicationsHome) {
    TestEnvironment environment;  // gives the previous home back
    using Origin = ApplicationHome::Origin;
    const bool superuser = ::geteuid() == 0;
    constexpr uid_t kOtherUser = 65534;
    const std::vector<std::string> earlierHome = {"Documents/notes.txt", "Library/Caches/Analytics/journal.jsonl",
                                                  "Library/identifierForVendor", "tmp/myapptempfile.Ab12Cd",
                                                  "Pictures/photo.png", "Outbox/1.eml", "Drafts/2.eml"};
    // A file of another user's, hard-linked into the home's analytics journals.
    auto plantOthersFile = [&](const std::string& root, const std::string& home) {
        const std::string others = root + "/others.jsonl";
        std::ofstream(others) << "{}";
        ASSERT_EQ(::chown(others.c_str(), kOtherUser, kOtherUser), 0);
        fs::create_hard_link(others, home + "/Library/Caches/Analytics/planted.jsonl");
    };
    // Past the longest path (4,096 bytes) at the 17th of its long names, once 16 folders are made.
    const std::string tooDeep = [] {
        std::string path;
        for (int i = 0; i < 20; ++i) path += "/" + std::string(250, 'd');
        return path;
    }();
    struct Row {
        std::string name;
        std::function<void(const std::string& root, const std::string& home)> make;
        std::string reason;  // a pattern of the reason; empty: accepted
        std::string note;
        Origin origin = Origin::Named;
        std::string below = "/home";  // the named folder, below the row's folder
        bool needsSuperuser = false;
    };
    const std::string opened = "the home was open to other users: it is closed now";
    const std::string notAHome =
        "^it is not an application's home: it holds (notes\\.txt|sub), which the application did not make; "
        "name a new or empty folder$";
    const std::string othersEntry =
        "^it was open to other users and holds Library/Caches/Analytics/planted\\.jsonl, "
        "which belongs to another user$";
    const std::vector<Row> rows = {
        {"a new folder", [](auto&, auto&) {}, "", ""},
        {"an empty folder",
         [](auto&, const std::string& home) {
             fs::create_directories(home);
             fs::permissions(home, fs::perms(0755));
         },
         "", opened},
        {"an earlier version's home left open",
         [&](auto&, const std::string& home) {
             writeFiles(home, earlierHome);
             openAsAnEarlierVersionLeftIt(home);
         },
         "", opened},
        {"a folder of the user's that is no home",
         [](auto&, const std::string& home) {
             writeFiles(home, {"notes.txt", "sub/x", "tmp/keep.txt"});
             openAsAnEarlierVersionLeftIt(home);
         },
         notAHome, ""},
        {"the program's own folder, as found",
         [](auto&, const std::string& home) {
             writeFiles(home, {"Library/Preferences/org.kestrel.plist", "notes.txt"});
             setModes(home, 0700, 0700, 0600);
         },
         "", "", Origin::Default},
        {"an open home with another user's entry",
         [&](const std::string& root, const std::string& home) {
             writeFiles(home, earlierHome);
             plantOthersFile(root, home);
             openAsAnEarlierVersionLeftIt(home);
         },
         othersEntry,
         "", Origin::Default, "/home", true},
        {"a closed home with an open standard folder and another user's entry",
         [&](const std::string& root, const std::string& home) {
             writeFiles(home, earlierHome);
             plantOthersFile(root, home);
             setModes(home, 0700, 0700, 0600);
             fs::permissions(home + "/Library", fs::perms(0777));
         },
         othersEntry,
         "", Origin::Named, "/home", true},
        {"a path too long, refused after folders were made on the way", [](auto&, auto&) {},
         "on its way cannot be made: File name too long$", "", Origin::Named, tooDeep},
        {"a home whose Library is a link, refused after Documents was made",
         [](const std::string& root, const std::string& home) {
             fs::create_directories(root + "/elsewhere");
             fs::create_directories(home);
             fs::create_directory_symlink(root + "/elsewhere", home + "/Library");
         },
         "^its folder Library is not a folder of the user's own$", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.needsSuperuser && !superuser) {
            std::cout << "[ SKIPPED  ] " << row.name << ": another user's file can be made only by the superuser\n";
            continue;
        }
        TemporaryFolder folder;
        const std::string home = folder.path() + row.below;
        row.make(folder.path(), home);
        const std::map<std::string, std::string> before = entriesBelow(folder.path());
        const std::string previous = ApplicationHome::chosenPath();
        std::string why, note;
        const bool accepted = ApplicationHome::setPath(home, &why, &note, row.origin);
        const std::map<std::string, std::string> after = entriesBelow(folder.path());
        if (!row.reason.empty()) {
            EXPECT_FALSE(accepted);
            EXPECT_TRUE(std::regex_search(why, std::regex(row.reason))) << why;
            EXPECT_EQ(ApplicationHome::chosenPath(), previous);
            EXPECT_EQ(after, before) << "a refused folder is left as it was";
            continue;
        }
        ASSERT_TRUE(accepted) << why;
        EXPECT_EQ(note, row.note);
        EXPECT_EQ(ApplicationHome::chosenPath(), home);
        for (const auto& [path, entry] : before) {
            if (path.starts_with("home")) EXPECT_TRUE(after.count(path)) << path << " is gone";
        }
        // Closed to others and the user's, links aside.
        for (const auto& [path, entry] : after) {
            if (path.starts_with("home") && !entry.starts_with("012")) {
                EXPECT_TRUE(entry.ends_with("00 " + std::to_string(::geteuid()))) << path << " " << entry;
            }
        }
    }
}

}  // namespace
