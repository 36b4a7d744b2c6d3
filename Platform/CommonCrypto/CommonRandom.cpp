#include "Platform/CommonCrypto/CommonRandom.h"

#include <sys/random.h>

#include <cerrno>

CCRNGStatus CCRandomGenerateBytes(void* bytes, size_t count) {
    if (!bytes && count) return kCCParamError;
    auto* out = static_cast<unsigned char*>(bytes);
    while (count) {
        // Blocks only until the kernel's pool has been seeded once after boot; large requests may be
        // answered in parts.
        ssize_t n = getrandom(out, count, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return kCCRNGFailure;
        }
        out += n;
        count -= static_cast<size_t>(n);
    }
    return kCCSuccess;
}
