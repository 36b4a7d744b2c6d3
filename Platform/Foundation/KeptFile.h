#pragma once
// A file that the program keeps in its home for itself and reads back at a later launch: the identifiers,
// the device token, the user defaults, the local notifications, the keychain. What a launch finds at its
// name is outside input: a crash or a full disk leaves a file cut short, and anything can stand there (a
// folder, a named pipe, a link, a file of gigabytes). So a kept file is read only as a regular file (not
// a link), within a bound of its own and without blocking, and its owner parses it with the checked
// readers. What cannot be read, or what the owner refuses, is set aside beside it
// (ApplicationHome::setAside) with a log line, and made anew; nothing else is lost. It is written into a
// new file beside it that is renamed into place, so that a failed write leaves the previous file whole.
// No path that outside input names reaches a kept file (ApplicationHome::isKeptPath).

#include <sys/types.h>

#include <cstddef>
#include <string>

#include "Platform/Foundation/FoundationFwd.h"
#include "Platform/Foundation/NSObject.h"

class KeptFile {
public:
    // The file at the path, of at most `limit` bytes; `what` names it in log lines ("User defaults").
    KeptFile(std::string path, size_t limit, std::string what);

    const std::string& path() const { return path_; }
    size_t limit() const { return limit_; }

    // Its bytes; nil when there is none, and nil when it cannot be used. What stands at its name and is no
    // such file (a link, anything but a regular file, more than its bound) is set aside. What the system
    // cannot read now (no descriptor left, an input error, no permission) is left as it is, with a log
    // line, and sets `unavailable`: its owner then replaces nothing that it could not read.
    Ref<NSData> read(bool* unavailable = nullptr) const;
    // Sets the file aside, with a log line that says why: its owner refuses what it holds.
    void setAside(const std::string& why) const;
    // Writes the bytes in its place, atomically and durably (a new file takes the mode), making its folder
    // when missing; more bytes than the bound are not written. false with a log line when the write fails:
    // the previous file is then whole.
    bool write(const Ref<NSData>& data, mode_t mode = 0600) const;

    // How a file that the program writes in place is opened: its bytes kept and written after them, or
    // emptied first.
    enum class InPlace { Append, Empty };
    // Opens the file to be written in place, for the files that the program keeps writing into rather than
    // replacing (a journal, a log), making its folder when missing. What stands at its name is used only
    // when it is a regular file of the user's with no other name (one link), opened without following a
    // link and without blocking, so that nothing the program writes reaches another user or another
    // file: anything else (a link, a named pipe, a folder, another user's file, a hard link) is set aside
    // with a log line and a new file made (0600). Nothing is emptied before it is judged. The descriptor,
    // or -1 with errno set when no file can be opened (a home that cannot be written).
    int openInPlace(InPlace how) const;

    // An identifier kept as the text of a UUID: the one the file holds, else a new one, kept from then on
    // (a file that holds none is set aside; one that cannot be read now is left as it is, and the new
    // identifier not kept). Callers hold a lock where two threads may ask at once.
    Ref<NSUUID> identifier() const;

private:
    std::string path_;
    size_t limit_;
    std::string what_;
};
