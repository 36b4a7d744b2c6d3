/*
 * Lowers only the soft RLIMIT_FSIZE, keeping the hard limit, and ignores SIGXFSZ; the destructor
 * restores both saved values.
 */
#include "tests/support/FileSizeLimit.h"

FileSizeLimit::FileSizeLimit(size_t bytes) {
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limit = previous_;
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
}
