/*
 * Wraps a POSIX file descriptor in NSFileHandle, with blocking reads and writes that loop until
 * the request is met. The *Error methods carry out the system calls and report failures through an
 * NSError. The raising methods call them and turn a failure into NSFileHandleOperationException
 * via raiseOperationFailed. During a write, PipeSignalHeld blocks SIGPIPE on the calling thread,
 * so a closed pipe surfaces as EPIPE. closeFile and the destructor share fd_ and closeOnDealloc_
 * to decide who closes the descriptor.
 */
#include "Platform/Foundation/NSFileHandle.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <ctime>

#include <cerrno>
#include <vector>

#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSString.h"

const Ref<NSString> NSFileHandleOperationException = ns("NSFileHandleOperationException");

K_DEFINE_CLASS(NSFileHandle)

namespace {

Ref<NSFileHandle> openAtPath(const Ref<NSString>& path, int flags) {
    if (!path) return nullptr;
    int fd;
    do {
        // O_CLOEXEC keeps the descriptor from passing into programs this process executes. The
        // open is retried when a signal interrupts it.
        fd = ::open(path->UTF8String(), flags | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    // Handles opened from a path own their descriptor and close it when destroyed.
    return fd < 0 ? nullptr : NSFileHandle::fileHandleWithFileDescriptor(fd, true);
}

// A write to a pipe whose reader has gone fails with EPIPE instead of ending the process: SIGPIPE is
// held back on this thread for the write, and one that the write raised is taken before it is let go.
class PipeSignalHeld {
public:
    PipeSignalHeld() {
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        // Remembers whether a SIGPIPE was already pending before blocking, so that the destructor
        // never consumes a signal this write did not raise.
        alreadyPending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe, &previous_);
    }
    ~PipeSignalHeld() {
        if (raised_ && !alreadyPending_) {
            sigset_t pipe;
            sigemptyset(&pipe);
            sigaddset(&pipe, SIGPIPE);
            const timespec none{0, 0};
            // A zero timeout takes one pending SIGPIPE without waiting; when none is pending the
            // call fails with EAGAIN and the loop ends.
            while (sigtimedwait(&pipe, nullptr, &none) < 0 && errno == EINTR) {
            }
        }
        // The pending signal must be taken before the old mask is restored; otherwise unblocking
        // would deliver it and, under the default action, end the process.
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    void writeFailedWithBrokenPipe() { raised_ = true; }

private:
    sigset_t previous_;
    bool alreadyPending_ = false;
    bool raised_ = false;
};

// Callers pass the error that the failing *Error call just filled in. The reason reads like
// "writeData: " followed by its description, and userInfo keeps the NSError under
// "NSFileHandleError".
[[noreturn]] void raiseOperationFailed(const char* operation, const Ref<NSError>& error) {
    throw NSException(NSFileHandleOperationException,
                      NSString::stringWithFormat("%s: %@", operation, error->localizedDescription()),
                      NSDictionary::dictionaryWithObjectForKey(error, ns("NSFileHandleError")));
}

}  // namespace

// Standard streams are wrapped without ownership, so destroying the handle leaves them open.
Ref<NSFileHandle> NSFileHandle::fileHandleWithStandardInput() { return fileHandleWithFileDescriptor(STDIN_FILENO, false); }

Ref<NSFileHandle> NSFileHandle::fileHandleWithStandardOutput() { return fileHandleWithFileDescriptor(STDOUT_FILENO, false); }

Ref<NSFileHandle> NSFileHandle::fileHandleWithStandardError() { return fileHandleWithFileDescriptor(STDERR_FILENO, false); }

Ref<NSFileHandle> NSFileHandle::fileHandleForReadingAtPath(const Ref<NSString>& path) { return openAtPath(path, O_RDONLY); }

Ref<NSFileHandle> NSFileHandle::fileHandleForWritingAtPath(const Ref<NSString>& path) { return openAtPath(path, O_WRONLY); }

Ref<NSFileHandle> NSFileHandle::fileHandleForUpdatingAtPath(const Ref<NSString>& path) { return openAtPath(path, O_RDWR); }

Ref<NSFileHandle> NSFileHandle::fileHandleWithFileDescriptor(int fd, bool closeOnDealloc) {
    auto handle = make<NSFileHandle>();
    handle->initWithFileDescriptor(fd, closeOnDealloc);
    return handle;
}

void NSFileHandle::initWithFileDescriptor(int fd, bool closeOnDealloc) {
    fd_ = fd;
    closeOnDealloc_ = closeOnDealloc;
}

NSFileHandle::~NSFileHandle() {
    // A handle made without ownership, or one already closed (fd_ is -1), closes nothing here.
    if (closeOnDealloc_ && fd_ >= 0) ::close(fd_);
}

Ref<NSData> NSFileHandle::readDataUpToLengthError(NSUInteger length, Ref<NSError>* error) {
    if (fd_ < 0) {
        if (error) *error = NSError::errorWithPOSIXCode(EBADF);
        return nullptr;
    }
    // The buffer is sized to the full request up front; a length of 0 skips the loop and yields
    // empty data.
    std::vector<uint8_t> bytes(length);
    NSUInteger got = 0;
    while (got < length) {
        ssize_t n = ::read(fd_, bytes.data() + got, length - got);
        // An interrupted read transfers nothing, so it is simply retried.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            if (error) *error = NSError::errorWithPOSIXCode(errno);
            return nullptr;
        }
        // End of file stops early. For length 10 on a 4-byte file, the first read gives 4, the
        // next gives 0, and the data is resized to 4 bytes.
        if (n == 0) break;
        got += static_cast<NSUInteger>(n);
    }
    bytes.resize(got);
    return NSData::dataWithVector(std::move(bytes));
}

Ref<NSData> NSFileHandle::readDataOfLength(NSUInteger length) {
    Ref<NSError> error;
    Ref<NSData> data = readDataUpToLengthError(length, &error);
    if (!data) raiseOperationFailed("readDataOfLength:", error);
    return data;
}

bool NSFileHandle::writeBytesError(const uint8_t* bytes, NSUInteger length, Ref<NSError>* error) {
    // A null buffer is accepted only with length 0, which writes nothing.
    if (fd_ < 0 || (!bytes && length)) {
        if (error) *error = NSError::errorWithPOSIXCode(fd_ < 0 ? EBADF : EFAULT);
        return false;
    }
    // SIGPIPE stays blocked for the whole loop and is restored on every return path by the
    // destructor.
    PipeSignalHeld held;
    NSUInteger written = 0;
    while (written < length) {
        ssize_t n = ::write(fd_, bytes + written, length - written);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int code = errno;
            // Only a broken pipe raises SIGPIPE, so only then does the destructor look for a
            // pending one to discard.
            if (code == EPIPE) held.writeFailedWithBrokenPipe();
            if (error) *error = NSError::errorWithPOSIXCode(code);
            return false;
        }
        // Partial writes are common on pipes and sockets; the loop continues from the first
        // unwritten byte.
        written += static_cast<NSUInteger>(n);
    }
    return true;
}

void NSFileHandle::writeBytes(const uint8_t* bytes, NSUInteger length) {
    Ref<NSError> error;
    if (!writeBytesError(bytes, length, &error)) raiseOperationFailed("writeData:", error);
}

void NSFileHandle::writeData(const Ref<NSData>& data) {
    // Nil data writes nothing and raises nothing.
    if (data) writeBytes(data->bytes(), data->length());
}

void NSFileHandle::closeFile() {
    if (fd_ >= 0) ::close(fd_);
    // Setting -1 makes later reads and writes fail with EBADF and keeps the destructor from
    // closing the descriptor again.
    fd_ = -1;
}
