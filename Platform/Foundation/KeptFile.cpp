#include "Platform/Foundation/KeptFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "Platform/Foundation/BoundedFileRead.h"
#include "Platform/Foundation/FileWriting.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSUUID.h"
#include "Platform/System/ApplicationHome.h"

KeptFile::KeptFile(std::string path, size_t limit, std::string what)
    : path_(std::move(path)), limit_(limit), what_(std::move(what)) {}

Ref<NSData> KeptFile::read(bool* unavailable) const {
    if (unavailable) *unavailable = false;
    auto cannotReadNow = [&](int code) -> Ref<NSData> {
        NSLog("%s: the file %s cannot be read now: %s; it is left as it is", what_, path_, std::strerror(code));
        if (unavailable) *unavailable = true;
        return nullptr;
    };
    // Examined without following a link, so that what stands at the name is what is judged; nothing
    // but a regular file is opened, and that without blocking.
    struct stat status {};
    if (::lstat(path_.c_str(), &status) != 0) return errno == ENOENT ? nullptr : cannotReadNow(errno);
    if (S_ISLNK(status.st_mode)) {
        setAside("it is a symbolic link");
        return nullptr;
    }
    if (!S_ISREG(status.st_mode)) {
        setAside("it is not a regular file");
        return nullptr;
    }
    if (status.st_size < 0 || static_cast<uint64_t>(status.st_size) > limit_) {
        setAside("it is longer than its bound of " + std::to_string(limit_) + " bytes");
        return nullptr;
    }
    Ref<NSError> error;
    Ref<NSData> data = readBoundedRegularFile(ns(path_), limit_, &error);
    if (data) return data;
    // A call of the system that failed says nothing of the file (gone meanwhile: there is none); the
    // reader's own refusals say what stands there.
    if (error && error->domain()->isEqualToString(NSPOSIXErrorDomain)) {
        return error->code() == ENOENT ? nullptr : cannotReadNow(static_cast<int>(error->code()));
    }
    setAside(error ? error->localizedDescription()->utf8() : std::string("it cannot be read"));
    return nullptr;
}

void KeptFile::setAside(const std::string& why) const {
    std::string moved = ApplicationHome::setAside(path_);
    if (moved.empty()) {
        NSLog("%s: the file %s is not used (%s); it cannot be set aside", what_, path_, why);
    } else {
        NSLog("%s: the file %s is not used (%s); it is set aside as %s", what_, path_, why, moved);
    }
}

bool KeptFile::write(const Ref<NSData>& data, mode_t mode) const {
    if (!data) return false;
    if (data->length() > limit_) {
        NSLog("%s: %lu bytes pass the bound of %lu bytes; the file %s is left as it was", what_,
              static_cast<unsigned long>(data->length()), static_cast<unsigned long>(limit_), path_);
        return false;
    }
    const size_t slash = path_.rfind('/');
    if (slash != std::string::npos && slash > 0) ApplicationHome::makeFolder(path_.substr(0, slash));
    if (int code = writeFileAtomically(path_, data->bytes(), data->length(), mode, true)) {
        NSLog("%s could not be written to %s: %s; the previous file is left whole", what_, path_, std::strerror(code));
        return false;
    }
    return true;
}

namespace {

// Why what stands at a kept file's name cannot be written in place; empty when it can.
std::string notWritableInPlace(const struct stat& status) {
    if (S_ISLNK(status.st_mode)) return "it is a symbolic link";
    if (!S_ISREG(status.st_mode)) return "it is not a regular file";
    if (status.st_uid != ::geteuid()) return "it belongs to another user";
    if (status.st_nlink != 1) return "it has another name elsewhere";
    return {};
}

// Closes the descriptor and answers -1 with the errno it failed with.
int failedWith(int fd) {
    const int code = errno;
    ::close(fd);
    errno = code;
    return -1;
}

}  // namespace

int KeptFile::openInPlace(InPlace how) const {
    const size_t slash = path_.rfind('/');
    if (slash != std::string::npos && slash > 0) ApplicationHome::makeFolder(path_.substr(0, slash));
    const int flags = O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | (how == InPlace::Append ? O_APPEND : 0);
    auto open = [&](int more) {
        int fd;
        do {
            fd = ::open(path_.c_str(), flags | more, 0600);
        } while (fd < 0 && errno == EINTR);
        return fd;
    };
    // Judged before it is opened, so that no device or pipe is opened at all, and again once open, as what
    // was opened is what is written.
    struct stat status {};
    std::string why;
    if (::lstat(path_.c_str(), &status) == 0) why = notWritableInPlace(status);
    if (why.empty()) {
        const int fd = open(O_CREAT);
        if (fd < 0) {
            // What came to stand at the name meanwhile (a link, a pipe, a folder) is set aside below; any
            // other failure is the machine's, and nothing is moved for it.
            if (errno != ELOOP && errno != ENXIO && errno != EISDIR) return -1;
            why = errno == ELOOP ? "it is a symbolic link" : "it is not a regular file";
        } else {
            if (::fstat(fd, &status) != 0) return failedWith(fd);
            why = notWritableInPlace(status);
            if (why.empty()) return how == InPlace::Empty && ::ftruncate(fd, 0) != 0 ? failedWith(fd) : fd;
            ::close(fd);
        }
    }
    setAside(why);
    // A new file, made here and now: what stood at the name is not opened.
    return open(O_CREAT | O_EXCL);
}

Ref<NSUUID> KeptFile::identifier() const {
    bool unavailable = false;
    if (Ref<NSData> data = read(&unavailable)) {
        // The text up to the end of its first line: files written with a line's end read too.
        std::string_view text = data->view();
        text = text.substr(0, text.find('\n'));
        if (Ref<NSUUID> kept = NSUUID::UUIDWithUUIDString(ns(text))) return kept;
        setAside("it holds no identifier");
    }
    Ref<NSUUID> made = NSUUID::UUID();
    if (!unavailable) write(made->UUIDString()->dataUsingEncoding(NSUTF8StringEncoding));
    return made;
}
