#pragma once
// The writes of whole files by their path, behind NSData's writes and so behind property lists, strings
// and the files the program keeps (KeptFile.h). A write can fail for reasons of the machine (a full disk,
// a file-size limit, a folder that cannot be written): each fails with its errno and never ends the
// process (the program ignores SIGXFSZ and SIGPIPE).

#include <sys/types.h>

#include <cstddef>
#include <string>

// Writes the bytes into a new file of a unique name beside the path (created with the mode, so that
// nothing that stands there is ever opened), whole, flushed to the disk when `durable`, closed, and then
// renamed over the path. Answers 0, or the errno of the step that failed (EFBIG, ENOSPC, EISDIR ...)
// after the new file is removed: the file at the path is then as it was, and no part of a file ever
// replaces a whole one.
int writeFileAtomically(const std::string& path, const void* bytes, size_t length, mode_t mode, bool durable = false);

// Writes the bytes over the regular file at the path (made with the mode when there is none), in place.
// What is not a regular file is not written (EINVAL), and a named pipe is not waited for (ENXIO when it
// has no reader). Answers 0 or the errno of the step that failed; a file cut short by a failed write
// stays so.
int writeFileInPlace(const std::string& path, const void* bytes, size_t length, mode_t mode);
