/*
 * Implements streams over memory, caller buffers and files. Each public factory returns a subclass
 * defined here, while the base read and write answer -1. NSStream holds the status and error, and
 * subclasses drive them through setStreamStatus and failWithError. Every read and write first
 * checks isUsable, so calls before open or after close or an error return -1. File streams open
 * their descriptor in open() and release it in close() or on destruction.
 */
#include "Platform/Foundation/NSStream.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSURL.h"

const Ref<NSString> NSStreamDataWrittenToMemoryStreamKey = ns("NSStreamDataWrittenToMemoryStreamKey");

K_DEFINE_CLASS(NSStream)
K_DEFINE_CLASS(NSInputStream)
K_DEFINE_CLASS(NSOutputStream)

void NSStream::open() {
    // Only a not-open stream changes, so reopening a closed or failed stream does nothing.
    if (status_ == NSStreamStatusNotOpen) status_ = NSStreamStatusOpen;
}

void NSStream::close() { status_ = NSStreamStatusClosed; }

Id NSStream::propertyForKey(const Ref<NSString>&) const { return nullptr; }

void NSStream::failWithError(const Ref<NSError>& error) {
    error_ = error;
    status_ = NSStreamStatusError;
}

NSInteger NSInputStream::read(uint8_t*, NSUInteger) { return -1; }

bool NSInputStream::getBufferLength(uint8_t**, NSUInteger*) { return false; }

bool NSInputStream::hasBytesAvailable() const { return false; }

NSInteger NSOutputStream::write(const uint8_t*, NSUInteger) { return -1; }

bool NSOutputStream::hasSpaceAvailable() const { return false; }

namespace {

// A file descriptor opened by a file stream and closed with it.
class FileDescriptor {
public:
    // Closing on destruction releases the descriptor even when close() is never called.
    ~FileDescriptor() { close(); }
    bool isOpen() const { return fd_ >= 0; }
    int get() const { return fd_; }
    // errno when the file cannot be opened, else 0.
    int open(const std::string& path, int flags) {
        do {
            // O_CLOEXEC keeps the descriptor out of child processes; the 0600 mode applies only
            // when O_CREAT creates the file. The loop retries an open interrupted by a signal.
            fd_ = ::open(path.c_str(), flags | O_CLOEXEC, 0600);
        } while (fd_ < 0 && errno == EINTR);
        return fd_ < 0 ? errno : 0;
    }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

class DataInputStream : public NSInputStream {
public:
    // nil data becomes empty data, so the first read reports the end.
    explicit DataInputStream(Ref<NSData> data) : data_(data ? std::move(data) : NSData::data()) {}

    NSInteger read(uint8_t* buffer, NSUInteger maxLength) override {
        if (!isUsable() || (!buffer && maxLength)) return -1;
        // For example, 5 bytes with offset 3 and maxLength 4 copy 2 bytes.
        NSUInteger count = std::min<NSUInteger>(maxLength, data_->length() - offset_);
        if (count == 0) {
            setStreamStatus(NSStreamStatusAtEnd);
            return 0;
        }
        std::memcpy(buffer, data_->bytes() + offset_, count);
        offset_ += count;
        return static_cast<NSInteger>(count);
    }
    bool hasBytesAvailable() const override { return isUsable() && offset_ < data_->length(); }

private:
    Ref<NSData> data_;  // data is immutable: the stream reads the bytes as they were given
    NSUInteger offset_ = 0;
};

class FileInputStream : public NSInputStream {
public:
    explicit FileInputStream(Ref<NSString> path) : path_(std::move(path)) {}

    void open() override {
        if (streamStatus() != NSStreamStatusNotOpen) return;
        if (int code = file_.open(path_->utf8(), O_RDONLY)) return failWithError(NSError::errorWithPOSIXCode(code, path_));
        NSInputStream::open();
    }
    void close() override {
        file_.close();
        NSInputStream::close();
    }
    NSInteger read(uint8_t* buffer, NSUInteger maxLength) override {
        // A null buffer is allowed only with a zero length.
        if (!isUsable() || !file_.isOpen() || (!buffer && maxLength)) return -1;
        ssize_t n;
        do {
            n = ::read(file_.get(), buffer, maxLength);
        } while (n < 0 && errno == EINTR);
        if (n < 0) {
            failWithError(NSError::errorWithPOSIXCode(errno, path_));
            return -1;
        }
        // A zero-length request returns 0 without marking the end.
        if (n == 0 && maxLength) setStreamStatus(NSStreamStatusAtEnd);
        return n;
    }
    // Reports only the status, not the file position; after a read has returned 0 the status is at
    // end, and this answers false.
    bool hasBytesAvailable() const override { return streamStatus() == NSStreamStatusOpen; }

private:
    Ref<NSString> path_;
    FileDescriptor file_;
};

class MemoryOutputStream : public NSOutputStream {
public:
    NSInteger write(const uint8_t* buffer, NSUInteger length) override {
        if (!isUsable() || (!buffer && length)) return -1;
        bytes_.insert(bytes_.end(), buffer, buffer + length);
        return static_cast<NSInteger>(length);
    }
    bool hasSpaceAvailable() const override { return isUsable(); }
    Id propertyForKey(const Ref<NSString>& key) const override {
        // Each call copies the bytes written so far into a new NSData.
        if (NSStreamDataWrittenToMemoryStreamKey->isEqual(key)) return NSData::dataWithVector(bytes_);
        return nullptr;
    }

private:
    std::vector<uint8_t> bytes_;
};

class BufferOutputStream : public NSOutputStream {
public:
    // A null buffer gives a capacity of 0, so the first non-empty write fails with ENOSPC.
    BufferOutputStream(uint8_t* buffer, NSUInteger capacity) : buffer_(buffer), capacity_(buffer ? capacity : 0) {}

    NSInteger write(const uint8_t* buffer, NSUInteger length) override {
        if (!isUsable() || (!buffer && length)) return -1;
        if (length && used_ == capacity_) {
            failWithError(NSError::errorWithPOSIXCode(ENOSPC));
            return -1;
        }
        // With capacity 10 and 8 bytes used, a 5-byte write copies 2, returns 2 and sets the
        // status to at end; because at end is still usable, the next non-empty write reaches the
        // ENOSPC branch.
        NSUInteger count = std::min(length, capacity_ - used_);
        if (count) std::memcpy(buffer_ + used_, buffer, count);
        used_ += count;
        if (used_ == capacity_) setStreamStatus(NSStreamStatusAtEnd);
        return static_cast<NSInteger>(count);
    }
    bool hasSpaceAvailable() const override { return isUsable() && used_ < capacity_; }

private:
    uint8_t* buffer_;
    NSUInteger capacity_;
    NSUInteger used_ = 0;
};

class FileOutputStream : public NSOutputStream {
public:
    FileOutputStream(Ref<NSString> path, bool append) : path_(std::move(path)), append_(append) {}

    void open() override {
        if (streamStatus() != NSStreamStatusNotOpen) return;
        // Without append the file is truncated on open; with it, every write goes to the current
        // end.
        int flags = O_WRONLY | O_CREAT | (append_ ? O_APPEND : O_TRUNC);
        if (int code = file_.open(path_->utf8(), flags)) return failWithError(NSError::errorWithPOSIXCode(code, path_));
        NSOutputStream::open();
    }
    void close() override {
        file_.close();
        NSOutputStream::close();
    }
    NSInteger write(const uint8_t* buffer, NSUInteger length) override {
        if (!isUsable() || !file_.isOpen() || (!buffer && length)) return -1;
        NSUInteger written = 0;
        // Loops over short writes and retries on EINTR until every byte is written.
        while (written < length) {
            ssize_t n = ::write(file_.get(), buffer + written, length - written);
            if (n < 0) {
                if (errno == EINTR) continue;
                failWithError(NSError::errorWithPOSIXCode(errno, path_));
                // After a partial write the count is still returned, but the stream is now in the
                // error status, so later writes return -1.
                return written ? static_cast<NSInteger>(written) : -1;
            }
            written += static_cast<NSUInteger>(n);
        }
        return static_cast<NSInteger>(written);
    }
    bool hasSpaceAvailable() const override { return isUsable(); }

private:
    Ref<NSString> path_;
    bool append_;
    FileDescriptor file_;
};

Ref<NSString> filePathOfURL(const Ref<NSURL>& url) {
    // Answers nil for a nil or non-file URL, and the factories then return nil.
    return url && url->isFileURL() ? url->path() : nullptr;
}

}  // namespace

Ref<NSInputStream> NSInputStream::inputStreamWithData(const Ref<NSData>& data) { return make<DataInputStream>(data); }

Ref<NSInputStream> NSInputStream::inputStreamWithFileAtPath(const Ref<NSString>& path) {
    return path ? make<FileInputStream>(path) : nullptr;
}

Ref<NSInputStream> NSInputStream::inputStreamWithURL(const Ref<NSURL>& url) {
    return inputStreamWithFileAtPath(filePathOfURL(url));
}

Ref<NSOutputStream> NSOutputStream::outputStreamToMemory() { return make<MemoryOutputStream>(); }

Ref<NSOutputStream> NSOutputStream::outputStreamToBufferCapacity(uint8_t* buffer, NSUInteger capacity) {
    return make<BufferOutputStream>(buffer, capacity);
}

Ref<NSOutputStream> NSOutputStream::outputStreamToFileAtPathAppend(const Ref<NSString>& path, bool append) {
    return path ? make<FileOutputStream>(path, append) : nullptr;
}

Ref<NSOutputStream> NSOutputStream::outputStreamWithURLAppend(const Ref<NSURL>& url, bool append) {
    return outputStreamToFileAtPathAppend(filePathOfURL(url), append);
}
