#pragma once
// An output stream that writes to a file handle. Opening, closing and the status are the base class's;
// a write that fails puts the stream in the error status with the handle's error and answers -1.

#include "Platform/Foundation/NSFileHandle.h"
#include "Platform/Foundation/NSStream.h"

class KStreamFileHandleOutputStream : public NSOutputStream {
    K_CLASS(KStreamFileHandleOutputStream, NSOutputStream)

    // A new stream of the receiving class over the handle (retained).
    template <class T = KStreamFileHandleOutputStream>
    static Ref<T> outputStreamWithFileHandle(const Ref<NSFileHandle>& fileHandle) {
        auto stream = make<T>();
        stream->initWithFileHandle(fileHandle);
        return stream;
    }
    virtual void initWithFileHandle(const Ref<NSFileHandle>& fileHandle);

    // Always YES.
    bool hasSpaceAvailable() const override;
    // Writes all length bytes from the caller's buffer (not copied) to the handle: length, or -1 when the
    // handle fails or is missing.
    NSInteger write(const uint8_t* buffer, NSUInteger length) override;

    const Ref<NSFileHandle>& fileHandle() const { return fileHandle_; }

protected:
    KStreamFileHandleOutputStream() = default;

private:
    Ref<NSFileHandle> fileHandle_;
};
