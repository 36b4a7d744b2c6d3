/*
 * Checks the stream wrappers that read from and write to an NSFileHandle, along with NSFileHandle
 * itself. Pipe creates one pipe and wraps both descriptors in handles that close them, so each
 * test gets fresh ends. The tests push bytes through a pipe and read them to end of stream. They
 * show that a failing read or write puts the stream in the error status with a POSIX error, and
 * that writing to a pipe with no reader gives EPIPE while the process goes on. They also show that
 * path-based handles open files for reading and overwrite from the start when writing.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

#include <string>

#include "Kestrel/Misc/KStreamFileHandleInputStream.h"
#include "Kestrel/Misc/KStreamFileHandleOutputStream.h"
#include "Platform/Foundation/Foundation.h"
#include "Platform/Foundation/NSFileHandle.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/TestEnvironment.h"

namespace {

// Both ends of a pipe as handles that close their descriptors.
struct Pipe {
    Pipe() {
        int fds[2];
        EXPECT_EQ(::pipe(fds), 0);
        reader = NSFileHandle::fileHandleWithFileDescriptor(fds[0], true);
        writer = NSFileHandle::fileHandleWithFileDescriptor(fds[1], true);
    }
    Ref<NSFileHandle> reader;
    Ref<NSFileHandle> writer;
};

TEST(FileHandleStreams, CarryBytesThroughAPipe) {
    TestEnvironment environment;
    Pipe pipe;
    auto output = KStreamFileHandleOutputStream::outputStreamWithFileHandle(pipe.writer);
    auto input = KStreamFileHandleInputStream::inputStreamWithFileHandle(pipe.reader);
    output->open();
    input->open();
    EXPECT_EQ(output->streamStatus(), NSStreamStatusOpen);
    EXPECT_TRUE(output->hasSpaceAvailable());
    // hasBytesAvailable is already true before anything has been written to the pipe.
    EXPECT_TRUE(input->hasBytesAvailable());
    uint8_t* buffer = nullptr;
    NSUInteger length = 0;
    // getBufferLength returns false: the stream gives no direct access to an internal buffer.
    EXPECT_FALSE(input->getBufferLength(&buffer, &length));

    const uint8_t bytes[] = {'k', 'i', 't', 'e'};
    EXPECT_EQ(output->write(bytes, sizeof bytes), 4);
    // Closing the write end lets the second read see end of file and return 0; with a writer still
    // open, a read on an empty pipe would block.
    pipe.writer->closeFile();

    uint8_t read[10] = {};
    EXPECT_EQ(input->read(read, sizeof read), 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(read), 4), "kite");
    EXPECT_EQ(input->read(read, sizeof read), 0);
    EXPECT_EQ(input->streamStatus(), NSStreamStatusAtEnd);
    input->close();
    EXPECT_EQ(input->streamStatus(), NSStreamStatusClosed);
}

TEST(FileHandleStreams, AFailingHandlePutsTheStreamInError) {
    TestEnvironment environment;
    Pipe pipe;
    // A pipe's read end cannot be written, so write returns -1 and the stream records errno as an
    // NSPOSIXErrorDomain error.
    auto output = KStreamFileHandleOutputStream::outputStreamWithFileHandle(pipe.reader);  // a pipe's read end
    output->open();
    const uint8_t byte = 1;
    EXPECT_EQ(output->write(&byte, 1), -1);
    EXPECT_EQ(output->streamStatus(), NSStreamStatusError);
    ASSERT_TRUE(output->streamError());
    EXPECT_EQ(output->streamError()->domain(), NSPOSIXErrorDomain);

    pipe.writer->closeFile();
    // The writer's descriptor was closed on the line before, so reading through this handle fails.
    auto input = KStreamFileHandleInputStream::inputStreamWithFileHandle(pipe.writer);  // closed
    input->open();
    uint8_t read[4];
    EXPECT_EQ(input->read(read, sizeof read), -1);
    EXPECT_EQ(input->streamStatus(), NSStreamStatusError);
    // Called directly, NSFileHandle reports the same failures by throwing NSException, where the
    // streams return -1.
    EXPECT_THROW(pipe.writer->readDataOfLength(1), NSException);
    EXPECT_THROW(pipe.reader->writeData(NSData::dataWithBytes("x", 1)), NSException);

    // A reader that has gone: the write fails, and the process goes on.
    Pipe broken;
    // With the read end closed, a write on the other end fails with EPIPE under POSIX; the test
    // expects -1 and that error code from the stream.
    broken.reader->closeFile();
    auto toNobody = KStreamFileHandleOutputStream::outputStreamWithFileHandle(broken.writer);
    toNobody->open();
    EXPECT_EQ(toNobody->write(&byte, 1), -1);
    EXPECT_EQ(toNobody->streamError()->code(), EPIPE);
}

TEST(FileHandle, OpensFilesAtPaths) {
    TestEnvironment environment;
    std::string path = environment.home().root() + "/file";
    // The file does not exist yet, so opening it for reading gives nil.
    EXPECT_FALSE(NSFileHandle::fileHandleForReadingAtPath(ns(path)));
    ASSERT_TRUE(NSData::dataWithBytes("abcdef", 6)->writeToFile(ns(path), true));
    auto writer = NSFileHandle::fileHandleForWritingAtPath(ns(path));
    writer->writeData(NSData::dataWithBytes("XY", 2));
    auto reader = NSFileHandle::fileHandleForReadingAtPath(ns(path));
    // Writing two bytes over the six leaves XYcdef: the handle for writing starts at offset 0 and
    // does not truncate.
    EXPECT_EQ(reader->readDataOfLength(100)->view(), "XYcdef");
    EXPECT_EQ(NSFileHandle::fileHandleWithStandardError()->fileDescriptor(), STDERR_FILENO);
}

}  // namespace
