#pragma once
// File handles over POSIX descriptors: files, pipes and the standard streams. Reads and writes block
// until they are done. The reading and writing methods that raise NSFileHandleOperationException
// stand beside forms that answer an error instead, for callers that must go on after a failure.

#include "Platform/Foundation/NSObject.h"

// The name of the exception that readDataOfLength and writeData raise when the system call fails.
extern const Ref<NSString> NSFileHandleOperationException;

class NSFileHandle : public NSObject {
    K_CLASS(NSFileHandle, NSObject)

    // The process's standard streams; they are never closed by the handle.
    static Ref<NSFileHandle> fileHandleWithStandardInput();
    static Ref<NSFileHandle> fileHandleWithStandardOutput();
    static Ref<NSFileHandle> fileHandleWithStandardError();
    // An existing file opened for reading, for writing (from its start, not emptied) or for both; nil
    // when it cannot be opened.
    static Ref<NSFileHandle> fileHandleForReadingAtPath(const Ref<NSString>& path);
    static Ref<NSFileHandle> fileHandleForWritingAtPath(const Ref<NSString>& path);
    static Ref<NSFileHandle> fileHandleForUpdatingAtPath(const Ref<NSString>& path);
    // A handle over a descriptor that the caller opened; closed with the handle when closeOnDealloc.
    static Ref<NSFileHandle> fileHandleWithFileDescriptor(int fd, bool closeOnDealloc);

    void initWithFileDescriptor(int fd, bool closeOnDealloc);
    ~NSFileHandle() override;

    // -1 once the handle is closed.
    int fileDescriptor() const { return fd_; }
    // Up to length bytes: fewer only at the end of the file (a pipe's writer has closed it). Empty data
    // at the end. Raises NSFileHandleOperationException when the read fails or the handle is closed.
    Ref<NSData> readDataOfLength(NSUInteger length);
    // The same, answering nil and the error where the other raises.
    Ref<NSData> readDataUpToLengthError(NSUInteger length, Ref<NSError>* error);
    // Writes every byte. Raises NSFileHandleOperationException when the write fails or the handle is
    // closed.
    void writeData(const Ref<NSData>& data);
    void writeBytes(const uint8_t* bytes, NSUInteger length);
    // The same, answering NO and the error where the others raise; bytes written before a failure stay.
    // A pipe whose reader has gone is such a failure (EPIPE), not a signal that ends the process.
    bool writeBytesError(const uint8_t* bytes, NSUInteger length, Ref<NSError>* error);
    // Closes the descriptor (the standard streams' too); later reads and writes fail.
    void closeFile();

protected:
    NSFileHandle() = default;

private:
    int fd_ = -1;
    bool closeOnDealloc_ = false;
};
