/*
 * Checks the input and output stream classes over data, files, fixed buffers and memory. Each
 * stream starts not open, is opened, read or written, and closed, and the tests follow its status
 * and error through those steps. StreamTest places its files under the temporary home of
 * VirtualTimeTest's environment, and readAll drains an input stream in fixed-size chunks.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "Platform/Foundation/Foundation.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/VirtualTime.h"

namespace {

// Files of a test lie in the folder around its home, removed when the test ends.
class StreamTest : public VirtualTimeTest {
protected:
    // Joins the name to the root of the test's temporary home.
    Ref<NSString> path(const char* name) const { return ns(environment.home().root() + "/" + name); }
};

// Reads chunk bytes at a time until read returns 0 at the end, or a negative value, which the
// EXPECT flags as a failure. Each positive count n appends only those n bytes.
std::string readAll(const Ref<NSInputStream>& stream, NSUInteger chunk) {
    std::string out;
    std::vector<uint8_t> buffer(chunk);
    while (true) {
        NSInteger n = stream->read(buffer.data(), chunk);
        EXPECT_GE(n, 0);
        if (n <= 0) break;
        out.append(buffer.begin(), buffer.begin() + n);
    }
    return out;
}

}  // namespace

TEST_F(StreamTest, InputFromDataReadsInChunksThenReportsTheEnd) {
    auto stream = NSInputStream::inputStreamWithData(NSData::dataWithBytes("0123456789", 10));
    uint8_t buffer[4];
    EXPECT_EQ(stream->streamStatus(), NSStreamStatusNotOpen);
    EXPECT_EQ(stream->read(buffer, 4), -1);  // not open yet
    stream->open();
    EXPECT_EQ(stream->streamStatus(), NSStreamStatusOpen);
    EXPECT_TRUE(stream->hasBytesAvailable());
    // Chunks of 4 over 10 bytes return 4, 4, 2 and then 0.
    EXPECT_EQ(readAll(stream, 4), "0123456789");
    EXPECT_EQ(stream->streamStatus(), NSStreamStatusAtEnd);
    EXPECT_FALSE(stream->hasBytesAvailable());
    // At the end, no internal buffer is offered.
    EXPECT_FALSE(stream->getBufferLength(nullptr, nullptr));
    stream->close();
    EXPECT_EQ(stream->streamStatus(), NSStreamStatusClosed);
    EXPECT_EQ(stream->read(buffer, 4), -1);
}

TEST_F(StreamTest, FilesWrittenAndReadBack) {
    // append false creates or truncates the file.
    auto output = NSOutputStream::outputStreamToFileAtPathAppend(path("f"), false);
    output->open();
    ASSERT_EQ(output->streamStatus(), NSStreamStatusOpen);
    EXPECT_EQ(output->write(reinterpret_cast<const uint8_t*>("hello "), 6), 6);
    output->close();
    // Appending through a file URL adds after the six bytes already written.
    auto appending = NSOutputStream::outputStreamWithURLAppend(NSURL::fileURLWithPath(path("f")), true);
    appending->open();
    EXPECT_EQ(appending->write(reinterpret_cast<const uint8_t*>("world"), 5), 5);
    appending->close();

    auto input = NSInputStream::inputStreamWithURL(NSURL::fileURLWithPath(path("f")));
    input->open();
    // Chunks of 3 over the 11 bytes return 3, 3, 3, 2 and then 0.
    EXPECT_EQ(readAll(input, 3), "hello world");
    EXPECT_EQ(input->streamStatus(), NSStreamStatusAtEnd);

    // Opening with append false empties the file even though nothing is written.
    auto truncating = NSOutputStream::outputStreamToFileAtPathAppend(path("f"), false);
    truncating->open();
    truncating->close();
    EXPECT_EQ(NSData::dataWithContentsOfFile(path("f"))->length(), 0u);
}

TEST_F(StreamTest, FilesThatCannotBeOpenedGiveTheErrorStatus) {
    // Opening a missing file does not fail the call. It sets the error status with the POSIX error
    // ENOENT.
    auto input = NSInputStream::inputStreamWithFileAtPath(path("missing"));
    input->open();
    EXPECT_EQ(input->streamStatus(), NSStreamStatusError);
    ASSERT_NE(input->streamError(), nullptr);
    EXPECT_TRUE(input->streamError()->domain()->isEqual(NSPOSIXErrorDomain));
    EXPECT_EQ(input->streamError()->code(), ENOENT);
    uint8_t buffer[1];
    EXPECT_EQ(input->read(buffer, 1), -1);

    // The parent folders do not exist, so opening must fail.
    auto output = NSOutputStream::outputStreamToFileAtPathAppend(path("no/such/dir/f"), false);
    output->open();
    EXPECT_EQ(output->streamStatus(), NSStreamStatusError);
    EXPECT_EQ(output->write(buffer, 1), -1);

    // An http URL gives no input stream.
    EXPECT_EQ(NSInputStream::inputStreamWithURL(NSURL::URLWithString(ns("http://example.com/f"))), nullptr);
}

TEST_F(StreamTest, OutputToABufferStopsAtItsCapacity) {
    uint8_t buffer[5] = {};
    auto stream = NSOutputStream::outputStreamToBufferCapacity(buffer, sizeof buffer);
    stream->open();
    EXPECT_TRUE(stream->hasSpaceAvailable());
    // With capacity 5, these 3 bytes fit, then only 2 of the next 4, and each write returns the
    // count it actually wrote.
    EXPECT_EQ(stream->write(reinterpret_cast<const uint8_t*>("abc"), 3), 3);
    EXPECT_EQ(stream->write(reinterpret_cast<const uint8_t*>("defg"), 4), 2);  // what fits
    EXPECT_EQ(std::string(buffer, buffer + 5), "abcde");
    EXPECT_FALSE(stream->hasSpaceAvailable());
    // A write into the full buffer returns -1 and sets the error status with ENOSPC.
    EXPECT_EQ(stream->write(reinterpret_cast<const uint8_t*>("h"), 1), -1);
    EXPECT_EQ(stream->streamStatus(), NSStreamStatusError);
    EXPECT_EQ(stream->streamError()->code(), ENOSPC);
}

TEST_F(StreamTest, OutputToMemoryKeepsTheBytes) {
    auto stream = NSOutputStream::outputStreamToMemory();
    stream->open();
    EXPECT_EQ(stream->write(reinterpret_cast<const uint8_t*>("ab"), 2), 2);
    EXPECT_EQ(stream->write(reinterpret_cast<const uint8_t*>("c"), 1), 1);
    // The bytes written are read through the memory-stream property key, and any other key gives
    // nullptr.
    auto data = as<NSData>(stream->propertyForKey(NSStreamDataWrittenToMemoryStreamKey));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->view(), "abc");
    EXPECT_EQ(stream->propertyForKey(ns("other")), nullptr);
}
