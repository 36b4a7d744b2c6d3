/*
 * Whole files are written in two ways, each answering 0 or an errno. writeFileAtomically fills a
 * freshly created temporary file beside the target and renames it over the path, so the path
 * always names either the old file whole or the new one whole. writeFileInPlace truncates and
 * rewrites the regular file already at the path. uniqueSuffix supplies the temporary names.
 */
#include "Platform/Foundation/FileWriting.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>

#include "Platform/System/DescriptorWrite.h"

namespace {

// A name that no other writer of this process or of another one takes at the same moment.
std::string uniqueSuffix() {
    static std::atomic<uint64_t> counter{0};
    uint64_t value = 0;
    // When the kernel gives fewer than eight random bytes (GRND_NONBLOCK makes it fail rather than
    // wait), the process id and the monotonic clock are mixed in instead.
    if (::getrandom(&value, sizeof value, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof value)) {
        timespec now {};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        value = (static_cast<uint64_t>(::getpid()) << 40) ^ static_cast<uint64_t>(now.tv_nsec) ^
                (static_cast<uint64_t>(now.tv_sec) << 20);
    }
    // The per-process counter makes two calls that got equal random or clock values still differ.
    value ^= counter.fetch_add(1, std::memory_order_relaxed) * 0x9E3779B97F4A7C15ull;
    char text[17];
    // Sixteen hex digits and the terminator fill the 17 bytes.
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

}  // namespace

int writeFileAtomically(const std::string& path, const void* bytes, size_t length, mode_t mode, bool durable) {
    const size_t slash = path.rfind('/');
    // For "/data/app.plist" the folder is "/data/" and the name "app.plist", giving
    // "/data/.app.plist-<16 hex digits>.tmp"; a path with no slash puts the temporary in the
    // current directory.
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Hidden, beside the file (so that the rename stays on one file system), and short whatever the
    // name's length.
    std::string temporary;
    int fd = -1;
    // O_EXCL with O_NOFOLLOW only ever creates a new file; a name already taken (EEXIST) is
    // retried with a new suffix, up to 8 attempts, and any other error ends the write at once.
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        temporary = folder + "." + name.substr(0, 64) + "-" + uniqueSuffix() + ".tmp";
        do {
            fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0 && errno != EEXIST) return errno;
    }
    if (fd < 0) return EEXIST;
    int code = writeAllBytes(fd, bytes, length);
    if (code == 0 && durable && ::fsync(fd) != 0) code = errno;
    // A file system may report a failed write only when the file is closed.
    if (::close(fd) != 0 && code == 0 && errno != EINTR) code = errno;
    // The rename runs only after a clean write and close, replacing the path in one step.
    if (code == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) code = errno;
    // Any failure removes the temporary, so the file at the path is left untouched.
    if (code != 0) ::unlink(temporary.c_str());
    return code;
}

int writeFileInPlace(const std::string& path, const void* bytes, size_t length, mode_t mode) {
    int fd;
    do {
        // O_NONBLOCK keeps a FIFO with no reader from blocking the open (it fails with ENXIO);
        // without O_EXCL or O_NOFOLLOW, an existing file or the target of a symbolic link is
        // written.
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return errno;
    struct stat status {};
    int code = ::fstat(fd, &status) != 0 ? errno : (S_ISREG(status.st_mode) ? 0 : EINVAL);
    // Truncating first means a failed write leaves the file shorter, holding only the new bytes
    // written so far, never old bytes after them.
    if (code == 0 && ::ftruncate(fd, 0) != 0) code = errno;
    if (code == 0) code = writeAllBytes(fd, bytes, length);
    if (::close(fd) != 0 && code == 0 && errno != EINTR) code = errno;
    return code;
}
