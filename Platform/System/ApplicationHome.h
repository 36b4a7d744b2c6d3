#pragma once
// The application's home: the folder in which the application keeps its files, as a phone gives every
// application a container of its own. It holds Documents (with Documents/Inbox), Library (with
// Library/Caches) and a private tmp. The program chooses it from its command line (default under the
// user's data directory); tests give every case a fresh one. The folders are made when the home is set.
// The home is the user's alone: it and its folders are made with mode 0700, reached through no folder or
// link that another user controls, and a home that an earlier version left open is closed when it is set.

#include <string>
#include <string_view>
#include <system_error>
#include <vector>

class ApplicationHome {
public:
    // The home's path (no trailing slash). When none was set, the default home for the process's name,
    // or, when there is none or it cannot be used, a new private folder that the process makes for itself.
    static std::string path();
    // Who chose the folder given to setPath. A folder that the person named (--home) may hold their own
    // things: it becomes the home only when it is new or empty or holds the home's own layout and nothing
    // else at its top (the standard folders and the kept places' first names, as the program makes them).
    // The program's own folder (its default home under the user's data folder) is used as it is found.
    enum class Origin { Named, Default };
    // Makes the home and its standard folders (missing parents included, mode 0700) and uses it from now
    // on, by its real path. The home must be the user's alone: every folder and link on the way to it must
    // be the user's or the system's (root's), and no folder on the way may be writable by other users
    // unless it is sticky (as /tmp), so that no one else can put another folder in its place; the home is
    // a folder of the user's, and its standard folders are real folders of the user's, never links. When
    // the home or a standard folder is open to other users (as an earlier version made them), what the
    // home holds is looked at first, up to a bound of entries: it must all be the user's or the system's.
    // Then the home is closed, and what it holds; `note` (when given) tells of it, else it is emptied.
    // Answers false, keeping the previous home and removing again every folder it made, with the reason in
    // `why` (when given), for an empty path, a home that is not the user's alone, a named folder that is no
    // application's home, an open home that holds another user's entry or more entries than the bound, or
    // folders that cannot be made.
    static bool setPath(const std::string& path, std::string* why = nullptr, std::string* note = nullptr,
                        Origin origin = Origin::Named);
    // The home that setPath chose; empty while none was (path() then makes the default one).
    static std::string chosenPath();
    // Goes back to a home that chosenPath answered, empty for none, without making folders (tests).
    static void restoreChosenPath(const std::string& path);
    // "$XDG_DATA_HOME/kestrel/<name>" (an absolute XDG_DATA_HOME), else "<home>/.local/share/kestrel/<name>"
    // with the user's home from an absolute HOME, or, when HOME is unset, empty or relative, from the user's own account (the
    // password database's entry of the effective user). Empty when none of them names a folder: no shared
    // place stands in, since another user could make it first.
    // A name that could leave that folder ("", ".", "..", or one holding "/") becomes "application".
    static std::string defaultPath(std::string_view name);
    // Makes a folder (missing parents included, each new one with mode 0700); false, with the reason in
    // `error` when given, when it cannot.
    static bool makeFolder(const std::string& path, std::error_code* error = nullptr);
    // The real location of a file that outside input names: an absolute path, one beginning with "~"
    // (the home) or one relative to the home, with symbolic links and ".." resolved (for a file that does
    // not exist yet, through its nearest existing parent). Empty unless it lies inside `folder` (the
    // home when empty), below the folder itself; a dangling link on the way, another user's "~name", a
    // NUL byte or a location that cannot be examined is refused too. Callers use the answer, not the text
    // they gave, so that what was checked is what is opened.
    static std::string resolvedPathInside(std::string_view path, std::string_view folder = {});
    class KeptPlace;
    // Whether a real location (as resolvedPathInside answers it) is one of the places that the program
    // keeps for itself in the home (each declared by its owner as a KeptPlace and kept by its module's
    // registration, or a recording declared by its recorder), lies inside one, or holds one. What outside
    // input names is refused there (KDictionaryConfinedFiles.h): a download or a body file must neither
    // replace nor read what the program reads back at its next launch or what holds the user's data.
    static bool isKeptPath(std::string_view resolved);
    // The places kept so far, once each, as their owners wrote them ("Library/Preferences",
    // "Documents/*.sqlite"), then the recordings declared, by their names below the home.
    static std::vector<std::string> keptPlaces();
    // Declares, for the rest of the run, a file of the home in which the program records the user (a
    // recorder's file, which configuration names): it is kept as the declared places are, so that outside
    // input neither reads nor replaces it, and a recorder may record into it again (isRecordingPath); its
    // folder stays one in which outside input may name other files. A
    // location outside the home declares nothing. At most 1024 are declared in a run; false past them.
    static bool declareRecording(std::string_view resolved);
    // Whether a real location is a recording declared so, by its whole name (not what lies beside it).
    static bool isRecordingPath(std::string_view resolved);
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
// user's data. Its owner defines it once, as a constant in the source that names the file, and names the
// file through it; its module's registration header declares it and the module's registration function
// keeps it, so that what is kept and what is refused to outside input cannot differ:
//     constexpr ApplicationHome::KeptPlace kKeychainFile("Library/keychain.plist");  // SecItem.cpp
//     ... KeptFile(kKeychainFile.path(), ...)
//     extern const ApplicationHome::KeptPlace kKeychainFile;  // SecurityPlaces.h
//     kKeychainFile.keep();                                    // registerSecurityPlaces()
// The constant does nothing as the program starts: nothing relies on static initialisers, which the linker
// leaves out of a static library with the parts that the program does not use. Every program and test of
// the module calls its registration function (through its kit's) before it reads outside input, so a
// place is refused before its owner first runs, in every program that can write or read it, whichever of
// its owner's code the program links. A place that one module writes and another names is the writer's:
// "Documents/*.sqlite", the object stores that CoreData writes and the application's model names.
// The place is its names below the home, "/"-separated; its last name may hold one "*", which the owner
// fills in with a name that holds no "/" ("Documents/*.sqlite": the store named after the application's
// identifier, whichever it is).
// A place covers the names beside it that go on from its own with "." or "-" (the files set aside as
// "<name>.unreadable-...", a store's "-journal", "-wal" and "-shm"), the hidden new file of an atomic
// write (".<name>-....tmp"), what lies inside it, and the folders that hold it, less those that hold it
// only as a pattern of names (Documents stays a folder in which outside input may name a new file).
class ApplicationHome::KeptPlace {
public:
    // `place` lasts as long as the program (a literal): the constant holds it, not a copy.
    explicit constexpr KeptPlace(std::string_view place) : place_(place) {}
    KeptPlace(const KeptPlace&) = delete;
    KeptPlace& operator=(const KeptPlace&) = delete;

    // Registers the place for the rest of the run: from now on isKeptPath refuses it and keptPlaces
    // lists it. The registry keeps its own copy; keeping a place again does nothing.
    void keep() const;
    // The place in the current home, its "*" filled with `fill`.
    std::string path(std::string_view fill = {}) const;
    // Its last name, its "*" filled with `fill`.
    std::string name(std::string_view fill = {}) const;

private:
    std::string_view place_;
};
