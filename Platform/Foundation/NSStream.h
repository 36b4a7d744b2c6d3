#pragma once
// Byte streams: input from data or a file, output to memory, to a caller's buffer or to a file. Reads
// and writes are synchronous (files are regular files; there is no run-loop scheduling).
//
// A stream starts "not open"; open() makes it "open" or, when its file cannot be opened, "error" with
// streamError(); a read that reaches the end makes it "at end"; close() makes it "closed". The base
// classes keep the status, so a subclass that only overrides read or write opens and closes as they do.

#include <cstdint>

#include "Platform/Foundation/NSObject.h"

enum NSStreamStatus : NSUInteger {
    NSStreamStatusNotOpen = 0,
    NSStreamStatusOpening = 1,
    NSStreamStatusOpen = 2,
    NSStreamStatusReading = 3,
    NSStreamStatusWriting = 4,
    NSStreamStatusAtEnd = 5,
    NSStreamStatusClosed = 6,
    NSStreamStatusError = 7,
};

// The bytes written to a stream made by NSOutputStream::outputStreamToMemory (an NSData).
extern const Ref<NSString> NSStreamDataWrittenToMemoryStreamKey;

class NSStream : public NSObject {
    K_CLASS(NSStream, NSObject)

    // Not-open streams become open; others are left as they are.
    virtual void open();
    virtual void close();
    NSStreamStatus streamStatus() const { return status_; }
    // The error that put the stream in the error status; nil otherwise.
    const Ref<NSError>& streamError() const { return error_; }
    // nil unless the stream has the property.
    virtual Id propertyForKey(const Ref<NSString>& key) const;

protected:
    NSStream() = default;
    void setStreamStatus(NSStreamStatus status) { status_ = status; }
    // Puts the stream in the error status with that error.
    void failWithError(const Ref<NSError>& error);
    // Open or at end: reads and writes may go on.
    bool isUsable() const { return status_ >= NSStreamStatusOpen && status_ <= NSStreamStatusAtEnd; }

private:
    NSStreamStatus status_ = NSStreamStatusNotOpen;
    Ref<NSError> error_;
};

class NSInputStream : public NSStream {
    K_CLASS(NSInputStream, NSStream)

    static Ref<NSInputStream> inputStreamWithData(const Ref<NSData>& data);
    static Ref<NSInputStream> inputStreamWithFileAtPath(const Ref<NSString>& path);
    // nil unless the URL is a file URL.
    static Ref<NSInputStream> inputStreamWithURL(const Ref<NSURL>& url);

    // Reads up to maxLength bytes: their count, 0 at the end, -1 on an error or when the stream is not open.
    virtual NSInteger read(uint8_t* buffer, NSUInteger maxLength);
    // Direct access to the stream's buffer; these streams offer none (NO).
    virtual bool getBufferLength(uint8_t** buffer, NSUInteger* length);
    virtual bool hasBytesAvailable() const;

protected:
    NSInputStream() = default;
};

class NSOutputStream : public NSStream {
    K_CLASS(NSOutputStream, NSStream)

    // Collects the bytes in memory: propertyForKey(NSStreamDataWrittenToMemoryStreamKey).
    static Ref<NSOutputStream> outputStreamToMemory();
    // Writes into the caller's buffer of capacity bytes, which must outlive the stream. A write that does
    // not fit writes what fits; once the buffer is full, writing fails with ENOSPC.
    static Ref<NSOutputStream> outputStreamToBufferCapacity(uint8_t* buffer, NSUInteger capacity);
    // Creates the file when missing (mode 0600, the user's alone); without append it is emptied on open.
    static Ref<NSOutputStream> outputStreamToFileAtPathAppend(const Ref<NSString>& path, bool append);
    // nil unless the URL is a file URL.
    static Ref<NSOutputStream> outputStreamWithURLAppend(const Ref<NSURL>& url, bool append);

    // Writes up to length bytes: the count written, -1 on an error or when the stream is not open.
    virtual NSInteger write(const uint8_t* buffer, NSUInteger length);
    virtual bool hasSpaceAvailable() const;

protected:
    NSOutputStream() = default;
};
