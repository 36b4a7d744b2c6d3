/*
 * Adapts a file handle to the output stream interface, writing each buffer in one handle call and
 * failing the stream when that call fails.
 */
#include "Kestrel/Misc/KStreamFileHandleOutputStream.h"

#include <cerrno>

#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSFileHandle.h"

K_DEFINE_CLASS(KStreamFileHandleOutputStream)

void KStreamFileHandleOutputStream::initWithFileHandle(const Ref<NSFileHandle>& fileHandle) { fileHandle_ = fileHandle; }

bool KStreamFileHandleOutputStream::hasSpaceAvailable() const { return true; }

NSInteger KStreamFileHandleOutputStream::write(const uint8_t* buffer, NSUInteger length) {
    Ref<NSError> error;
    // A missing handle fails like a failed write, with EBADF.
    if (!fileHandle_ || !fileHandle_->writeBytesError(buffer, length, &error)) {
        failWithError(error ? error : NSError::errorWithPOSIXCode(EBADF));
        return -1;
    }
    return static_cast<NSInteger>(length);
}
