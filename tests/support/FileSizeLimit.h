#pragma once
// The most bytes a file of this process may grow to, while it lives: a write past it fails with EFBIG, as
// on a disk that is filling. SIGXFSZ is ignored meanwhile, as the program ignores it; the limit and the
// signal's action are put back when it goes.

#include <sys/resource.h>

#include <csignal>
#include <cstddef>

class FileSizeLimit {
public:
    explicit FileSizeLimit(size_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};
