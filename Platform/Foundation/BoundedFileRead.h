#pragma once
// The one read of a whole file by its path, behind NSData's file reads and so behind file URLs, images,
// property lists and sounds read from files. Paths may come from outside (the server's configuration, a
// page's images), so only a regular file is read, and only up to a limit: a FIFO would hang the reader and
// a device such as /dev/zero would never end. Anything else is refused with a log line and an error.

#include <cstddef>

#include "Platform/Foundation/NSObject.h"

// 64 MiB: well above every file the system reads whole (configuration, pages, images, sounds of a few
// minutes), and small enough that a read named by outside input cannot exhaust the process's memory.
inline constexpr size_t kBoundedFileReadDefaultLimit = size_t(64) << 20;

// The most bytes a file read gives; setting 0 restores the default. Any thread.
size_t boundedFileReadLimit();
void setBoundedFileReadLimit(size_t limit);

// The bytes of the regular file at the path (a symbolic link to one counts). nil with an
// NSCocoaErrorDomain error and a log line when the path names anything else (NSFileReadUnknownError) or
// a file longer than the limit (NSFileReadTooLargeError); nil with the POSIX error when it cannot be
// opened or read, and NSFileReadNoSuchFileError for a nil path.
Ref<NSData> readBoundedRegularFile(const Ref<NSString>& path, Ref<NSError>* error = nullptr);
// The same with a limit of the caller's own (a kept file of a known kind is far smaller than the general
// limit); the smaller of the two limits holds.
Ref<NSData> readBoundedRegularFile(const Ref<NSString>& path, size_t limit, Ref<NSError>* error = nullptr);
