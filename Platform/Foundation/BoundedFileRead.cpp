#include "Platform/Foundation/BoundedFileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <vector>

#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSString.h"

namespace {
std::atomic<size_t> readLimit{kBoundedFileReadDefaultLimit};

Ref<NSData> refuse(const Ref<NSString>& path, NSInteger code, const Ref<NSString>& reason,
                   Ref<NSError>* error) {
    NSLog("Refused to read %@: %@", path, reason);
    if (error) {
        auto info = NSMutableDictionary::dictionary();
        info->setObjectForKey(NSString::stringWithFormat("The file “%@” couldn’t be read: %@.",
                                                         path->lastPathComponent(), reason),
                              NSLocalizedDescriptionKey);
        info->setObjectForKey(path, NSFilePathErrorKey);
        *error = NSError::errorWithDomain(NSCocoaErrorDomain, code, info);
    }
    return nullptr;
}

Ref<NSData> refuseKind(const Ref<NSString>& path, Ref<NSError>* error) {
    return refuse(path, NSFileReadUnknownError, ns("it is not a regular file"), error);
}

Ref<NSData> refuseSize(const Ref<NSString>& path, size_t limit, Ref<NSError>* error) {
    return refuse(path, NSFileReadTooLargeError,
                  NSString::stringWithFormat("it is longer than the limit of %zu bytes", limit), error);
}

struct Descriptor {
    int fd;
    ~Descriptor() { ::close(fd); }
};
}  // namespace

size_t boundedFileReadLimit() {
    return readLimit.load(std::memory_order_relaxed);
}

void setBoundedFileReadLimit(size_t limit) {
    readLimit.store(limit ? limit : kBoundedFileReadDefaultLimit, std::memory_order_relaxed);
}

Ref<NSData> readBoundedRegularFile(const Ref<NSString>& path, Ref<NSError>* error) {
    return readBoundedRegularFile(path, boundedFileReadLimit(), error);
}

Ref<NSData> readBoundedRegularFile(const Ref<NSString>& path, size_t callerLimit, Ref<NSError>* error) {
    if (!path) {
        if (error) *error = NSError::errorWithDomain(NSCocoaErrorDomain, NSFileReadNoSuchFileError, nullptr);
        return nullptr;
    }
    const char* name = path->UTF8String();
    // What is not a regular file is not even opened: opening some devices acts on them.
    struct stat status {};
    if (::stat(name, &status) != 0) {
        if (error) *error = NSError::errorWithPOSIXCode(errno, path);
        return nullptr;
    }
    if (!S_ISREG(status.st_mode)) return refuseKind(path, error);
    // The path may name something else by the time it is opened: without blocking, a FIFO opens at once
    // and is refused below rather than waiting for a writer.
    int fd = ::open(name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        if (error) *error = NSError::errorWithPOSIXCode(errno, path);
        return nullptr;
    }
    Descriptor descriptor{fd};
    if (::fstat(fd, &status) != 0) {
        if (error) *error = NSError::errorWithPOSIXCode(errno, path);
        return nullptr;
    }
    if (!S_ISREG(status.st_mode)) return refuseKind(path, error);
    const size_t limit = std::min(callerLimit, boundedFileReadLimit());
    if (status.st_size < 0 || static_cast<uint64_t>(status.st_size) > limit)
        return refuseSize(path, limit, error);
    // Read straight into a buffer of the file's size (one allocation, no copy), one byte longer to see the
    // end at once; it grows, up to one byte past the limit, for files longer than they said (growing
    // ones, and those of /proc, which say 0).
    std::vector<uint8_t> bytes(static_cast<size_t>(status.st_size) + 1);
    size_t filled = 0;
    while (true) {
        if (filled == bytes.size()) {
            if (filled > limit) return refuseSize(path, limit, error);
            bytes.resize(std::min(std::max<size_t>(bytes.size() * 2, 65536), limit + 1));
        }
        ssize_t n = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (error) *error = NSError::errorWithPOSIXCode(errno, path);
            return nullptr;
        }
        if (n == 0) break;
        filled += static_cast<size_t>(n);
    }
    if (filled > limit) return refuseSize(path, limit, error);
    bytes.resize(filled);
    return NSData::dataWithVector(std::move(bytes));
}
