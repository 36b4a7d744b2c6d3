#include "Platform/Foundation/KeptFile.h"

#include <sys/stat.h>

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
