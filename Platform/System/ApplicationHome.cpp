#include "Platform/System/ApplicationHome.h"

#include <errno.h>
#include <pwd.h>
#include <sys/stat.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <optional>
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

// Whether a name at the top of the home is one that the program makes there (defined with the kept places).
bool madeByTheProgramAtTheTop(std::string_view name);

// The most symbolic links followed on the way to the home, as the system's own bound (ELOOP).
constexpr int kMaximumLinksOnTheWay = 40;
// The most entries looked at in a home that an earlier version left open to other users, before it is
// closed: one that holds more is refused, since what lies past them could be another user's.
constexpr size_t kMaximumEntriesClosed = size_t(1) << 16;
constexpr mode_t kOthersRights = S_IRWXG | S_IRWXO;

// The names of a path in order, without empty ones and "." ("/a//b/./c" is a, b, c).
std::deque<std::string> namesOf(std::string_view path) {
    std::deque<std::string> names;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        if (!name.empty() && name != ".") names.emplace_back(name);
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return names;
}

// What failed and the system's reason, read before anything else can change errno.
std::string systemError(const std::string& what, int code) { return what + ": " + std::strerror(code); }

// Whether a folder or link on the way to the home is one that no other user controls: the user's own or
// the system's (root's), and, for a folder, writable by no one else unless it is sticky (as /tmp is, where
// others cannot rename or remove what is not theirs).
bool trustedOnTheWay(const struct stat& entry) {
    if (entry.st_uid != ::geteuid() && entry.st_uid != 0) return false;
    return S_ISLNK(entry.st_mode) || !(entry.st_mode & (S_IWGRP | S_IWOTH)) || (entry.st_mode & S_ISVTX);
}

// The folders that claiming a home made, in the order made. A claim that is refused removes them again,
// the last first, so that a refusal leaves nothing of its own behind (each only while it is still empty).
class MadeFolders {
public:
    MadeFolders() = default;
    MadeFolders(const MadeFolders&) = delete;
    MadeFolders& operator=(const MadeFolders&) = delete;
    ~MadeFolders() {
        if (kept_) return;
        for (auto folder = folders_.rbegin(); folder != folders_.rend(); ++folder) ::rmdir(folder->c_str());
    }
    // Makes a folder with mode 0700; true when it was made now or was there (errno tells which failed).
    bool make(const std::string& path) {
        if (::mkdir(path.c_str(), 0700) == 0) {
            folders_.push_back(path);
            return true;
        }
        return errno == EEXIST;
    }
    bool madeNow(const std::string& path) const {
        return std::find(folders_.begin(), folders_.end(), path) != folders_.end();
    }
    // The claim succeeded: what was made stays.
    void keep() { kept_ = true; }

private:
    std::vector<std::string> folders_;
    bool kept_ = false;
};

// Walks the way to the home from the root folder, name by name, making the missing folders (mode 0700)
// and following the links, as the system would, and answers the home's real path. Every folder and link
// on the way must be one that no other user controls (trustedOnTheWay): another user who could rename a
// folder on it, or who made a link on it, could put a folder of their own in the home's place while the
// program runs and receive what it keeps. The home itself must be a folder of the user (`entry` tells of
// it). Nothing is made inside before this holds.
bool claimHome(const std::string& home, std::string& real, struct stat& entry, MadeFolders& made, std::string& why) {
    std::deque<std::string> names = namesOf(home);
    std::string current = "/";
    if (::lstat("/", &entry) != 0) {
        const int code = errno;
        why = systemError("the root folder cannot be examined", code);
        return false;
    }
    if (!trustedOnTheWay(entry)) {
        why = "the root folder can be changed by other users";
        return false;
    }
    int links = 0;
    while (!names.empty()) {
        const std::string name = std::move(names.front());
        names.pop_front();
        if (name == "..") {
            current = std::filesystem::path(current).parent_path().string();
            continue;
        }
        const std::string next = (current == "/" ? "" : current) + "/" + name;
        const bool last = names.empty();
        if (::lstat(next.c_str(), &entry) != 0) {
            if (errno != ENOENT || !made.make(next)) {
                const int code = errno;
                why = systemError(last ? "it cannot be made" : "the folder " + next + " on its way cannot be made", code);
                return false;
            }
            if (::lstat(next.c_str(), &entry) != 0) {
                const int code = errno;
                why = systemError("the folder " + next + " cannot be examined", code);
                return false;
            }
        }
        if (S_ISLNK(entry.st_mode)) {
            if (!trustedOnTheWay(entry)) {
                why = last ? "it is a symbolic link that another user made"
                           : "the symbolic link " + next + " on its way was made by another user";
                return false;
            }
            std::vector<char> target(PATH_MAX + 1);
            const ssize_t length = ::readlink(next.c_str(), target.data(), target.size());
            if (length <= 0 || static_cast<size_t>(length) >= target.size() || ++links > kMaximumLinksOnTheWay) {
                why = "the symbolic link " + next + " on its way cannot be followed";
                return false;
            }
            const std::string_view to(target.data(), static_cast<size_t>(length));
            std::deque<std::string> more = namesOf(to);
            names.insert(names.begin(), more.begin(), more.end());
            if (to.front() == '/') current = "/";
            continue;
        }
        if (!S_ISDIR(entry.st_mode)) {
            why = last ? "it is not a folder" : next + " on its way is not a folder";
            return false;
        }
        // The home itself is the user's (checked below), and closed if it was left open.
        if (!last && !trustedOnTheWay(entry)) {
            why = entry.st_uid != ::geteuid() && entry.st_uid != 0
                      ? "the folder " + next + " on its way belongs to another user"
                      : "the folder " + next + " on its way can be written by other users";
            return false;
        }
        current = next;
    }
    if (::lstat(current.c_str(), &entry) != 0 || !S_ISDIR(entry.st_mode)) {
        why = "it is not a folder";
        return false;
    }
    if (entry.st_uid != ::geteuid()) {
        why = "it belongs to another user";
        return false;
    }
    real = current;
    return true;
}

// Takes the rights of other users off a folder or file of the user's, made open by an earlier version of
// the program (which made them with the umask's modes).
bool closeEntry(const std::string& path, const struct stat& entry) {
    if (S_ISLNK(entry.st_mode) || entry.st_uid != ::geteuid() || !(entry.st_mode & kOthersRights)) return true;
    return ::chmod(path.c_str(), entry.st_mode & 07777 & ~kOthersRights) == 0;
}

// Looks at what a home that was open to other users holds, at most kMaximumEntriesClosed entries, and,
// when `close` is set, takes other users' rights off the user's own entries; `unclosed` counts those that
// could not be closed (the system's, when the user is not the superuser). Another user could have put an
// entry of theirs in it (a hard link to a file of theirs, which they go on writing), which the program
// would then read as its own: answers why the home cannot be used when an entry belongs to another user,
// when there are more entries than are looked at, or when a folder cannot be listed; else empty.
std::string walkOpenHome(const std::string& home, bool close, size_t& unclosed) {
    namespace fs = std::filesystem;
    const std::string opened = "it was open to other users and ";
    auto below = [&](const fs::path& path) { return path.lexically_relative(home).string(); };
    size_t entries = 0;
    std::error_code error;
    fs::recursive_directory_iterator it(home, fs::directory_options::none, error), end;
    for (; !error && it != end; it.increment(error)) {
        if (++entries > kMaximumEntriesClosed) {
            return opened + "holds more than " + std::to_string(kMaximumEntriesClosed) +
                   " entries, more than are looked at; close it to other users or name another folder";
        }
        struct stat entry {};
        const std::string path = it->path().string();
        if (::lstat(path.c_str(), &entry) != 0) {
            const int code = errno;
            return systemError(opened + "its entry " + below(it->path()) + " cannot be examined", code);
        }
        if (entry.st_uid != ::geteuid() && entry.st_uid != 0) {
            return opened + "holds " + below(it->path()) + ", which belongs to another user";
        }
        if (close && !closeEntry(path, entry)) ++unclosed;
    }
    if (error) return opened + "what it holds cannot all be looked at (" + error.message() + ")";
    return {};
}

// A named folder is the home only when it is new or empty or holds nothing at its top that the program
// does not make there: a folder of the user's that is no home (their own home folder, the root folder)
// would otherwise be closed and its tmp emptied. Answers why it is refused, else empty.
std::string whyNotAHome(const std::string& home) {
    std::error_code error;
    for (std::filesystem::directory_iterator it(home, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!madeByTheProgramAtTheTop(name)) {
            return "it is not an application's home: it holds " + name +
                   ", which the application did not make; name a new or empty folder";
        }
    }
    if (error) return "what it holds cannot be listed (" + error.message() + ")";
    return {};
}

constexpr const char* kStandardFolders[] = {"Documents", "Documents/Inbox", "Library", "Library/Caches", "tmp"};

// Makes the home's standard folders that are missing (mode 0700), and checks that each is a real folder of
// the user's (never a link). `open` tells whether one was open to other users.
bool makeFolders(const std::string& home, MadeFolders& made, bool& open, std::string& why) {
    for (const char* folder : kStandardFolders) {
        const std::string path = home + "/" + folder;
        struct stat entry {};
        if (!made.make(path)) {
            const int code = errno;
            why = systemError(std::string("its folder ") + folder + " cannot be made", code);
            return false;
        }
        if (::lstat(path.c_str(), &entry) != 0 || !S_ISDIR(entry.st_mode) || entry.st_uid != ::geteuid()) {
            why = std::string("its folder ") + folder + " is not a folder of the user's own";
            return false;
        }
        open = open || (entry.st_mode & kOthersRights);
    }
    return true;
}

// Closes a home that was open to other users: the home first, so that nothing in it can be reached by
// others while the rest is walked, then what it holds, its standard folders included. Answers what was
// done, for the log, or empty with the reason in `why`.
std::string closeOpenHome(const std::string& home, const struct stat& entry, std::string& why) {
    if (!closeEntry(home, entry)) {
        const int code = errno;
        why = systemError("it cannot be closed to other users", code);
        return {};
    }
    size_t unclosed = 0;
    why = walkOpenHome(home, true, unclosed);
    if (!why.empty()) return {};
    std::string note = "the home was open to other users: it is closed now";
    if (unclosed) note += "; " + std::to_string(unclosed) + " entries could not be closed";
    return note;
}

// Claims the home and makes its folders; answers its real path, or empty with the reason, having removed
// again what it made. A folder that the person named must be an application's home (whyNotAHome). A home
// left open to other users is looked at before anything in it changes, then closed, with a note of it.
std::string useHome(const std::string& home, ApplicationHome::Origin origin, std::string& why, std::string& note) {
    MadeFolders made;
    std::string real;
    struct stat entry {};
    if (!claimHome(home, real, entry, made, why)) return {};
    if (origin == ApplicationHome::Origin::Named && !made.madeNow(real)) {
        why = whyNotAHome(real);
        if (!why.empty()) return {};
    }
    bool open = entry.st_mode & kOthersRights;
    if (!makeFolders(real, made, open, why)) return {};
    if (open) {
        size_t unclosed = 0;
        why = walkOpenHome(real, false, unclosed);
        if (!why.empty()) return {};
        note = closeOpenHome(real, entry, why);
        if (note.empty()) return {};
    }
    made.keep();
    return real;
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
    } else if (const char* home = std::getenv("HOME"); home && *home == '/') {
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
        const std::string named = defaultPath(program_invocation_short_name);
        std::string why, note;
        std::string home = named.empty() ? std::string() : useHome(named, Origin::Default, why, note);
        if (home.empty()) {
            // A folder that mkdtemp makes new, for this process's user alone. Should even that fail, a
            // name below a file, in which no one can make anything, so every use fails.
            std::string made = "/tmp/kestrel-XXXXXX";
            MadeFolders folders;
            bool open = false;
            if (::mkdtemp(made.data()) && makeFolders(made, folders, open, why)) {
                folders.keep();
                home = made;
            } else {
                home = "/dev/null/kestrel";
            }
        }
        s.path = home;
    }
    return s.path;
}

bool ApplicationHome::makeFolder(const std::string& path, std::error_code* error) {
    std::error_code ignored;
    std::error_code& code = error ? *error : ignored;
    code.clear();
    const std::filesystem::path folder(path);
    std::filesystem::path made;
    for (const std::filesystem::path& name : folder) {
        made /= name;
        if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) {
            code = std::error_code(errno, std::generic_category());
            return false;
        }
    }
    if (std::filesystem::is_directory(folder, code)) return true;
    if (!code) code = std::make_error_code(std::errc::not_a_directory);
    return false;
}

bool ApplicationHome::setPath(const std::string& path, std::string* why, std::string* note, Origin origin) {
    std::string reason, closed;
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
    const std::string real = useHome(home, origin, reason, closed);
    if (real.empty()) return refuse(reason);
    if (note) *note = closed;
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.path = real;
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

// The places that the modules kept, as their owners wrote them, each once. Kept for the whole run, with
// copies of the places' texts: it is looked at by objects that may outlive static destruction.
struct KeptPlaces {
    std::mutex mutex;
    std::vector<std::string> places;
    // The recorders' files, by their names below the home; names, not patterns ("*" is a name's own).
    std::vector<std::string> recordings;
};

// The most recorders' files declared in one run: each is a file that the configuration names.
constexpr size_t kMaximumRecordings = 1024;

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
bool namesKeptName(std::string_view given, std::string_view wanted, bool pattern) {
    auto goesOn = [&](size_t from) { return from == given.size() || given[from] == '.' || given[from] == '-'; };
    for (int hidden = 0; hidden < 2; ++hidden) {
        if (hidden == 1) {
            if (given.size() < 2 || given.front() != '.') return false;
            given.remove_prefix(1);
        }
        const size_t star = pattern ? wanted.find('*') : std::string_view::npos;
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

// The standard folders and the first names of the kept places (a place of one name, as "Outbox", with the
// names that go on from it, as one set aside): what the program itself makes at the top of its home.
bool madeByTheProgramAtTheTop(std::string_view name) {
    if (std::any_of(std::begin(kStandardFolders), std::end(kStandardFolders),
                    [&](std::string_view folder) { return name == folder; })) {
        return true;
    }
    KeptPlaces& kept = declaredPlaces();
    std::lock_guard lock(kept.mutex);
    return std::any_of(kept.places.begin(), kept.places.end(), [&](std::string_view place) {
        const size_t slash = place.find('/');
        return slash == std::string_view::npos ? namesKeptName(name, place, true) : name == place.substr(0, slash);
    });
}

// Whether the names below the home (from `name` to `end`) are the kept place, lie inside it or hold it.
// A folder holds a place of a pattern of names only as any folder holds files that may come: outside
// input may name its other files (a new file in Documents), so it is not refused for that. So does a
// folder that holds a recording (tmp): `pattern` is false for a recording, whose name is taken as it is.
bool touchesKeptPlace(std::filesystem::path::iterator name, std::filesystem::path::iterator end,
                      std::string_view place, bool pattern = true) {
    const std::filesystem::path kept(place);
    auto keptName = kept.begin();
    for (; keptName != kept.end() && name != end; ++keptName, ++name) {
        const std::string wanted = keptName->string(), given = name->string();
        const bool last = std::next(keptName) == kept.end();
        if (last ? !namesKeptName(given, wanted, pattern) : given != wanted) return false;
    }
    return keptName == kept.end() || (pattern && place.find('*') == std::string_view::npos);
}

}  // namespace

void ApplicationHome::KeptPlace::keep() const {
    KeptPlaces& kept = declaredPlaces();
    std::lock_guard lock(kept.mutex);
    if (std::find(kept.places.begin(), kept.places.end(), place_) != kept.places.end()) return;
    kept.places.emplace_back(place_);
}

std::string ApplicationHome::KeptPlace::path(std::string_view fill) const {
    return ApplicationHome::path() + "/" + filled(place_, fill, false);
}

std::string ApplicationHome::KeptPlace::name(std::string_view fill) const { return filled(place_, fill, true); }

std::vector<std::string> ApplicationHome::keptPlaces() {
    KeptPlaces& kept = declaredPlaces();
    std::lock_guard lock(kept.mutex);
    std::vector<std::string> places = kept.places;
    places.insert(places.end(), kept.recordings.begin(), kept.recordings.end());
    return places;
}

namespace {

// The names of a real location below the current home, "/"-separated ("" for the home itself); nothing when
// it is not in the home.
std::optional<std::string> nameBelowHome(std::string_view resolved) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path home = withoutTrailingSeparator(fs::weakly_canonical(ApplicationHome::path(), error));
    if (error || home.empty()) return std::nullopt;
    const fs::path location = withoutTrailingSeparator(fs::path(resolved).lexically_normal());
    const auto names = std::mismatch(home.begin(), home.end(), location.begin(), location.end());
    if (names.first != home.end()) return std::nullopt;
    fs::path below;
    for (auto name = names.second; name != location.end(); ++name) below /= *name;
    return below.generic_string();
}

}  // namespace

bool ApplicationHome::isKeptPath(std::string_view resolved) {
    const std::optional<std::string> below = nameBelowHome(resolved);
    if (!below) return false;
    const std::filesystem::path location(*below);
    KeptPlaces& kept = declaredPlaces();
    std::lock_guard lock(kept.mutex);
    auto touches = [&](bool pattern) {
        return [&, pattern](const std::string& place) {
            return touchesKeptPlace(location.begin(), location.end(), place, pattern);
        };
    };
    return std::any_of(kept.places.begin(), kept.places.end(), touches(true)) ||
           std::any_of(kept.recordings.begin(), kept.recordings.end(), touches(false));
}

bool ApplicationHome::declareRecording(std::string_view resolved) {
    const std::optional<std::string> below = nameBelowHome(resolved);
    if (!below) return true;
    if (below->empty()) return false;  // the home itself is no file
    KeptPlaces& kept = declaredPlaces();
    std::lock_guard lock(kept.mutex);
    if (std::find(kept.recordings.begin(), kept.recordings.end(), *below) != kept.recordings.end()) return true;
    if (kept.recordings.size() >= kMaximumRecordings) return false;
    kept.recordings.push_back(*below);
    return true;
}

bool ApplicationHome::isRecordingPath(std::string_view resolved) {
    const std::optional<std::string> below = nameBelowHome(resolved);
    if (!below || below->empty()) return false;
    KeptPlaces& kept = declaredPlaces();
    std::lock_guard lock(kept.mutex);
    return std::find(kept.recordings.begin(), kept.recordings.end(), *below) != kept.recordings.end();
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
