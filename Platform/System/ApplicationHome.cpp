#include "Platform/System/ApplicationHome.h"

#include <errno.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <system_error>
#include <vector>

#include "Platform/System/PlatformClock.h"

namespace {

struct State {
    std::mutex mutex;
    std::string path;
};

State& state() {
    static State* instance = new State;  // read by objects that may outlive static destruction
    return *instance;
}

// The effective user's home folder from the password database; empty when the user has no entry.
std::string accountHome() {
    const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<size_t>(suggested) : 4096);
    passwd entry{};
    passwd* found = nullptr;
    int error = 0;
    while ((error = ::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
           buffer.size() < (size_t(1) << 20)) {
        buffer.resize(buffer.size() * 2);
    }
    if (error || !found || !found->pw_dir || found->pw_dir[0] != '/') return {};
    return found->pw_dir;
}

// Makes the home folder itself (with its missing parents) and checks that it is the user's: a folder that
// the effective user owns, or a symbolic link that the user made to one. Another user could have made a
// name in a shared folder first, a folder or a link to the user's own files, to receive what the program
// keeps. Nothing is made inside before this holds.
bool claimHome(const std::string& home, std::string& why) {
    std::error_code error;
    const std::filesystem::path parent = std::filesystem::path(home).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, error);  // mkdir reports what failed
    if (::mkdir(home.c_str(), 0777) != 0 && errno != EEXIST) {
        why = std::string("it cannot be made: ") + std::strerror(errno);
        return false;
    }
    struct stat name {};
    if (::lstat(home.c_str(), &name) != 0) {
        why = std::string("it cannot be examined: ") + std::strerror(errno);
        return false;
    }
    const uid_t user = ::geteuid();
    if (S_ISLNK(name.st_mode) && name.st_uid != user) {
        why = "it is a symbolic link that another user made";
        return false;
    }
    struct stat folder {};
    if (::stat(home.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) {
        why = "it is not a folder";
        return false;
    }
    if (folder.st_uid != user) {
        why = "it belongs to another user";
        return false;
    }
    return true;
}

bool makeFolders(const std::string& home) {
    std::error_code error;
    for (const char* folder : {"", "/Documents", "/Documents/Inbox", "/Library", "/Library/Caches", "/tmp"}) {
        std::filesystem::create_directories(home + folder, error);
        if (error || !std::filesystem::is_directory(home + folder)) return false;
    }
    return true;
}

}  // namespace

std::string ApplicationHome::defaultPath(std::string_view name) {
    std::string safeName(name);
    if (safeName.empty() || safeName == "." || safeName == ".." || safeName.find('/') != std::string::npos) {
        safeName = "application";
    }
    std::string base;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/') {
        base = data;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::string(home) + "/.local/share";
    } else if (std::string account = accountHome(); !account.empty()) {
        base = account + "/.local/share";
    } else {
        return {};
    }
    return base + "/kestrel/" + safeName;
}

std::string ApplicationHome::path() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (s.path.empty()) {
        std::string home = defaultPath(program_invocation_short_name), why;
        if (home.empty() || !claimHome(home, why) || !makeFolders(home)) {
            // A folder that mkdtemp makes new, for this process's user alone. Should even that fail, a
            // name below a file, in which no one can make anything, so every use fails.
            std::string made = "/tmp/kestrel-XXXXXX";
            home = ::mkdtemp(made.data()) && makeFolders(made) ? made : std::string("/dev/null/kestrel");
        }
        s.path = home;
    }
    return s.path;
}

bool ApplicationHome::makeFolder(const std::string& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    return !error;
}

bool ApplicationHome::setPath(const std::string& path, std::string* why) {
    std::string reason;
    auto refuse = [&](std::string text) {
        if (why) *why = std::move(text);
        return false;
    };
    if (path.empty()) return refuse("no folder is named");
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error) return refuse("its location cannot be found: " + error.message());
    std::string home = absolute.lexically_normal().string();
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    if (!claimHome(home, reason)) return refuse(reason);
    if (!makeFolders(home)) return refuse("its folders (Documents, Library, Library/Caches, tmp) cannot be made");
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.path = home;
    return true;
}

std::string ApplicationHome::chosenPath() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.path;
}

void ApplicationHome::restoreChosenPath(const std::string& path) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.path = path;
}

namespace {

// The path without a trailing empty component ("a/b/" is "a/b"), so that paths compare by their names.
std::filesystem::path withoutTrailingSeparator(std::filesystem::path path) {
    while (!path.has_filename() && path.has_relative_path()) path = path.parent_path();
    return path;
}

}  // namespace

std::string ApplicationHome::resolvedPathInside(std::string_view text, std::string_view folder) {
    namespace fs = std::filesystem;
    if (text.empty() || text.find('\0') != std::string_view::npos || folder.find('\0') != std::string_view::npos) {
        return {};
    }
    const std::string home = path();
    std::string candidate;
    if (text.front() == '~') {
        // "~" and "~/..." name the home; "~name" would be another user's.
        if (text.size() > 1 && text[1] != '/') return {};
        candidate = home + "/" + std::string(text.substr(1));
    } else if (text.front() != '/') {
        candidate = home + "/" + std::string(text);
    } else {
        candidate = text;
    }
    std::error_code error;
    // The existing part is resolved by the system (links, ".."), the rest by its names.
    fs::path resolved = withoutTrailingSeparator(fs::weakly_canonical(candidate, error));
    if (error || resolved.empty()) return {};
    // The existing part holds no link now; the first missing name can still be a dangling link, which
    // would make the file wherever it points.
    fs::path walked;
    for (const fs::path& name : resolved) {
        walked /= name;
        fs::file_status status = fs::symlink_status(walked, error);
        if (fs::is_symlink(status)) return {};
        if (status.type() == fs::file_type::not_found) break;
        if (error) return {};
    }
    fs::path base = withoutTrailingSeparator(fs::weakly_canonical(folder.empty() ? home : std::string(folder), error));
    if (error || base.empty()) return {};
    auto [inBase, inResolved] = std::mismatch(base.begin(), base.end(), resolved.begin(), resolved.end());
    if (inBase != base.end() || inResolved == resolved.end()) return {};
    return resolved.string();
}

namespace {

// The places that the owners declared, as they wrote them. Kept for the whole run: declarations are made
// while the program starts, and looked at by objects that may outlive static destruction.
struct KeptPlaces {
    std::mutex mutex;
    std::vector<std::string> places;
};

KeptPlaces& declaredPlaces() {
    static KeptPlaces* instance = new KeptPlaces;
    return *instance;
}

// The place with its "*" filled; the last name only when asked.
std::string filled(std::string_view place, std::string_view fill, bool lastNameOnly) {
    if (lastNameOnly) {
        const size_t slash = place.rfind('/');
        if (slash != std::string_view::npos) place.remove_prefix(slash + 1);
    }
    std::string text(place);
    if (const size_t star = text.find('*'); star != std::string::npos) text.replace(star, 1, fill);
    return text;
}

// Whether a given name is a kept place's last name (which may hold one "*"), or goes on from it with "."
// or "-" (a file set aside, a journal), or is the hidden new file of an atomic write of either.
bool namesKeptName(std::string_view given, std::string_view wanted) {
    auto goesOn = [&](size_t from) { return from == given.size() || given[from] == '.' || given[from] == '-'; };
    for (int hidden = 0; hidden < 2; ++hidden) {
        if (hidden == 1) {
            if (given.size() < 2 || given.front() != '.') return false;
            given.remove_prefix(1);
        }
        const size_t star = wanted.find('*');
        if (star == std::string_view::npos) {
            if (given.starts_with(wanted) && goesOn(wanted.size())) return true;
            continue;
        }
        const std::string_view prefix = wanted.substr(0, star), suffix = wanted.substr(star + 1);
        if (!given.starts_with(prefix)) continue;
        for (size_t at = given.find(suffix, prefix.size()); at != std::string_view::npos; at = given.find(suffix, at + 1)) {
            if (goesOn(at + suffix.size())) return true;
        }
    }
    return false;
}

// Whether the names below the home (from `name` to `end`) are the kept place, lie inside it or hold it.
// A folder holds a place of a pattern of names only as any folder holds files that may come: outside
// input may name its other files (a new file in Documents), so it is not refused for that.
bool touchesKeptPlace(std::filesystem::path::iterator name, std::filesystem::path::iterator end,
                      std::string_view place) {
    const std::filesystem::path kept(place);
    auto keptName = kept.begin();
    for (; keptName != kept.end() && name != end; ++keptName, ++name) {
        const std::string wanted = keptName->string(), given = name->string();
        const bool last = std::next(keptName) == kept.end();
        if (last ? !namesKeptName(given, wanted) : given != wanted) return false;
    }
    return keptName == kept.end() || place.find('*') == std::string_view::npos;
}

}  // namespace

ApplicationHome::KeptPlace::KeptPlace(std::string_view place) : place_(place) {
    KeptPlaces& kept = declaredPlaces();
    std::lock_guard lock(kept.mutex);
    kept.places.push_back(place_);
}

std::string ApplicationHome::KeptPlace::path(std::string_view fill) const {
    return ApplicationHome::path() + "/" + filled(place_, fill, false);
}

std::string ApplicationHome::KeptPlace::name(std::string_view fill) const { return filled(place_, fill, true); }

std::vector<std::string> ApplicationHome::keptPlaces() {
    KeptPlaces& kept = declaredPlaces();
    std::lock_guard lock(kept.mutex);
    return kept.places;
}

bool ApplicationHome::isKeptPath(std::string_view resolved) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path home = withoutTrailingSeparator(fs::weakly_canonical(path(), error));
    if (error || home.empty()) return false;
    const fs::path location = withoutTrailingSeparator(fs::path(resolved).lexically_normal());
    const auto names = std::mismatch(home.begin(), home.end(), location.begin(), location.end());
    if (names.first != home.end()) return false;
    const std::vector<std::string> places = keptPlaces();
    return std::any_of(places.begin(), places.end(), [&](const std::string& place) {
        return touchesKeptPlace(names.second, location.end(), place);
    });
}

std::string ApplicationHome::setAside(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    const std::string base =
        path + ".unreadable-" + std::to_string(static_cast<long long>(std::floor(PlatformClock::wallNow())));
    // A free name among a thousand; none is taken in place of another file set aside.
    for (int n = 1; n < 1000; ++n) {
        std::string target = n == 1 ? base : base + "-" + std::to_string(n);
        if (fs::symlink_status(target, error).type() != fs::file_type::not_found) continue;
        fs::rename(path, target, error);
        return error ? std::string() : target;
    }
    return std::string();
}
