/*
 * Writes a buffer to a descriptor in a loop until every byte is out. Each short write advances
 * past what went out, and an EINTR retries the same write.
 */
#include "Platform/System/DescriptorWrite.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>

int writeAllBytes(int fd, const void* bytes, size_t length) {
    const auto* at = static_cast<const uint8_t*>(bytes);
    size_t done = 0;
    while (done < length) {
        ssize_t n = ::write(fd, at + done, length - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        // A write that takes nothing and reports no error would loop forever, so it ends as EIO.
        if (n == 0) return EIO;
        done += static_cast<size_t>(n);
    }
    return 0;
}
