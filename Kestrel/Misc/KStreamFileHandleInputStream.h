#pragma once
// An input stream that reads from a file handle. Opening, closing and the status are the base class's;
// a read that meets the end of the file puts an open stream at its end, and a read that fails puts it in
// the error status with the handle's error.

#include "Platform/Foundation/NSFileHandle.h"
#include "Platform/Foundation/NSStream.h"

class KStreamFileHandleInputStream : public NSInputStream {
    K_CLASS(KStreamFileHandleInputStream, NSInputStream)

    // A new stream of the receiving class over the handle (retained).
    template <class T = KStreamFileHandleInputStream>
    static Ref<T> inputStreamWithFileHandle(const Ref<NSFileHandle>& fileHandle) {
        auto stream = make<T>();
        stream->initWithFileHandle(fileHandle);
        return stream;
    }
    virtual void initWithFileHandle(const Ref<NSFileHandle>& fileHandle);

    // Reads up to maxLength bytes from the handle into the buffer: their count, 0 at the end of the file,
    // -1 when the handle fails or is missing.
    NSInteger read(uint8_t* buffer, NSUInteger maxLength) override;
    // Always NO.
    bool getBufferLength(uint8_t** buffer, NSUInteger* length) override;
    // Always YES.
    bool hasBytesAvailable() const override;

    const Ref<NSFileHandle>& fileHandle() const { return fileHandle_; }

protected:
    KStreamFileHandleInputStream() = default;

private:
    Ref<NSFileHandle> fileHandle_;
};
