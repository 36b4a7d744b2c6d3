/*
 * Adapts a file handle to the input stream interface: each read takes at most maxLength bytes from
 * the handle into the caller's buffer and moves the status to at-end or error as needed.
 */
#include "Kestrel/Misc/KStreamFileHandleInputStream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSFileHandle.h"

K_DEFINE_CLASS(KStreamFileHandleInputStream)

void KStreamFileHandleInputStream::initWithFileHandle(const Ref<NSFileHandle>& fileHandle) { fileHandle_ = fileHandle; }

NSInteger KStreamFileHandleInputStream::read(uint8_t* buffer, NSUInteger maxLength) {
    // A null buffer with room to fill answers -1 and leaves the status alone.
    if (!buffer && maxLength) return -1;
    Ref<NSError> error;
    Ref<NSData> data = fileHandle_ ? fileHandle_->readDataUpToLengthError(maxLength, &error) : nullptr;
    if (!data) {
        failWithError(error ? error : NSError::errorWithPOSIXCode(EBADF));
        return -1;
    }
    NSUInteger count = std::min(data->length(), maxLength);
    if (count) std::memcpy(buffer, data->bytes(), count);
    // Only an empty answer to a request for at least one byte marks the end of the file.
    if (count == 0 && maxLength && streamStatus() == NSStreamStatusOpen) setStreamStatus(NSStreamStatusAtEnd);
    return static_cast<NSInteger>(count);
}

bool KStreamFileHandleInputStream::getBufferLength(uint8_t**, NSUInteger*) { return false; }

bool KStreamFileHandleInputStream::hasBytesAvailable() const { return true; }
