#pragma once
// The application's home: the folder in which the application keeps its files, as a phone gives every
// application a container of its own. It holds Documents (with Documents/Inbox), Library (with
// Library/Caches) and a private tmp. The program chooses it from its command line (default under the
// user's data directory); tests give every case a fresh one. The folders are made when the home is set.

#include <string>
#include <string_view>
#include <vector>

class ApplicationHome {
public:
    // The home's path (no trailing slash). When none was set, the default home for the process's name,
    // or, when there is none or it cannot be used, a new private folder that the process makes for itself.
    static std::string path();
    // Makes the home and its standard folders (missing parents included) and uses it from now on. The
    // home must belong to the process's user: a folder of another user, or a symbolic link that another
    // user made, is refused before anything is made in it. Answers false, keeping the previous home, with
    // the reason in `why` (when given), for an empty path, a home that is not the user's, or folders that
    // cannot be made.
    static bool setPath(const std::string& path, std::string* why = nullptr);
    // The home that setPath chose; empty while none was (path() then makes the default one).
    static std::string chosenPath();
    // Goes back to a home that chosenPath answered, empty for none, without making folders (tests).
    static void restoreChosenPath(const std::string& path);
    // "$XDG_DATA_HOME/kestrel/<name>" (an absolute XDG_DATA_HOME), else "<home>/.local/share/kestrel/<name>"
    // with the user's home from HOME, or, when HOME is unset or empty, from the user's own account (the
    // password database's entry of the effective user). Empty when none of them names a folder: no shared
    // place stands in, since another user could make it first.
    // A name that could leave that folder ("", ".", "..", or one holding "/") becomes "application".
    static std::string defaultPath(std::string_view name);
    // Makes a folder for files kept in the home (missing parents included); false when it cannot.
    static bool makeFolder(const std::string& path);
    // The real location of a file that outside input names: an absolute path, one beginning with "~"
    // (the home) or one relative to the home, with symbolic links and ".." resolved (for a file that does
    // not exist yet, through its nearest existing parent). Empty unless it lies inside `folder` (the
    // home when empty), below the folder itself; a dangling link on the way, another user's "~name", a
    // NUL byte or a location that cannot be examined is refused too. Callers use the answer, not the text
    // they gave, so that what was checked is what is opened.
    static std::string resolvedPathInside(std::string_view path, std::string_view folder = {});
    class KeptPlace;
    // Whether a real location (as resolvedPathInside answers it) is one of the places that the program
    // keeps for itself in the home (each declared by its owner as a KeptPlace), lies inside one, or holds
    // one. What outside input names is refused there (KDictionaryConfinedFiles.h): a download or a body
    // file must neither replace nor read what the program reads back at its next launch or what holds
    // the user's data.
    static bool isKeptPath(std::string_view resolved);
    // The places declared so far, as their owners wrote them ("Library/Preferences", "Documents/*.sqlite").
    static std::vector<std::string> keptPlaces();
    // Moves a kept file that cannot be used out of the way, beside it, as "<name>.unreadable-<seconds>"
    // ("-2", "-3", ... when that is taken), so that it is made anew and can still be looked at. Answers
    // the new path, empty when it could not be moved.
    static std::string setAside(const std::string& path);

    static std::string documentsPath() { return path() + "/Documents"; }
    static std::string inboxPath() { return path() + "/Documents/Inbox"; }
    static std::string libraryPath() { return path() + "/Library"; }
    static std::string cachesPath() { return path() + "/Library/Caches"; }
    static std::string temporaryPath() { return path() + "/tmp"; }
};

// A place in the home that the program keeps for itself: a file or folder that holds its own state or the
// user's data. Its owner declares it once, at namespace scope in the source that names the file, and
// names the file through it, so that what is kept and what is refused to outside input cannot differ:
//     const ApplicationHome::KeptPlace kKeychain("Library/keychain.plist");
//     ... KeptFile(kKeychain.path(), ...)
// The declaration registers the place as the program starts, with the owner's code: a place is refused
// before its owner first runs, in every program that can write or read it. The place is its names below
// the home, "/"-separated; its last name may hold one "*", which the owner fills in with a name that holds
// no "/" ("Documents/*.sqlite": the store named after the application's identifier, whichever it is).
// A place covers the names beside it that go on from its own with "." or "-" (the files set aside as
// "<name>.unreadable-...", a store's "-journal", "-wal" and "-shm"), the hidden new file of an atomic
// write (".<name>-....tmp"), what lies inside it, and the folders that hold it, less those that hold it
// only as a pattern of names (Documents stays a folder in which outside input may name a new file).
class ApplicationHome::KeptPlace {
public:
    explicit KeptPlace(std::string_view place);
    KeptPlace(const KeptPlace&) = delete;
    KeptPlace& operator=(const KeptPlace&) = delete;

    // The place in the current home, its "*" filled with `fill`.
    std::string path(std::string_view fill = {}) const;
    // Its last name, its "*" filled with `fill`.
    std::string name(std::string_view fill = {}) const;

private:
    std::string place_;
};
