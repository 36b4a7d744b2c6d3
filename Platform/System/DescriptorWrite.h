#pragma once
// The one loop that writes a whole buffer to a descriptor, for files, pipes and the console alike. A
// write that fails is a failed write: the program ignores SIGPIPE and SIGXFSZ, so a pipe whose reader has
// gone answers EPIPE and a file past its size limit EFBIG, and the caller decides what to drop.

#include <cstddef>

// Writes every byte, again where a signal interrupted a write. Answers 0, or the errno of the write that
// failed (EPIPE, EFBIG, ENOSPC, EAGAIN for a descriptor that would block ...).
int writeAllBytes(int fd, const void* bytes, size_t length);
