// Whole-file reads of paths that may come from outside: only regular files, only up to the limit, and
// never waiting on a FIFO or reading a device without end.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Platform/Foundation/BoundedFileRead.h"
#include "Platform/Foundation/Foundation.h"
#include "Platform/Foundation/URLFetch.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/TestEnvironment.h"

namespace {

// Puts the default limit back, whatever the test set.
struct LimitRestorer {
    ~LimitRestorer() { setBoundedFileReadLimit(0); }
};

}  // namespace

TEST(BoundedFileRead, RefusesFIFOsDevicesFoldersAndFilesPastTheLimit) {
    TestEnvironment environment;
    std::vector<std::string> logged;
    NSLogSetOutput([&](const std::string& text) { logged.push_back(text); });
    const std::string folder = environment.home().root();
    const std::string fifo = folder + "/pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // One byte past the limit, sparse: refused by its size, before anything is read.
    const std::string big = folder + "/big";
    std::ofstream(big).close();
    std::filesystem::resize_file(big, kBoundedFileReadDefaultLimit + 1);

    struct Case {
        const char* what;
        std::string path;
        NSInteger code;
    } cases[] = {
        {"a FIFO without a writer", fifo, NSFileReadUnknownError},
        {"a device without end", "/dev/zero", NSFileReadUnknownError},
        {"a folder", folder, NSFileReadUnknownError},
        {"a file past the limit", big, NSFileReadTooLargeError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        logged.clear();
        Ref<NSError> error;
        EXPECT_EQ(fetchURLSynchronously(NSURL::fileURLWithPath(ns(c.path)), &error), nullptr);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain()->utf8(), "NSCocoaErrorDomain");
        EXPECT_EQ(error->code(), c.code);
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_NE(logged[0].find("Refused to read " + c.path), std::string::npos) << logged[0];
        EXPECT_EQ(NSData::dataWithContentsOfFile(ns(c.path)), nullptr);
    }

    // A missing file is an ordinary failure: its POSIX error, without a log line.
    logged.clear();
    Ref<NSError> error;
    EXPECT_EQ(NSData::dataWithContentsOfFile(ns(folder + "/missing"), &error), nullptr);
    EXPECT_EQ(error->domain()->utf8(), "NSPOSIXErrorDomain");
    EXPECT_TRUE(logged.empty());
}

TEST(BoundedFileRead, ReadsRegularFilesUpToTheLimitWhateverSizeTheySay) {
    TestEnvironment environment;
    LimitRestorer restorer;
    NSLogSetOutput([](const std::string&) {});
    const std::string folder = environment.home().root();
    std::ofstream(folder + "/sixteen") << "0123456789abcdef";
    std::ofstream(folder + "/seventeen") << "0123456789abcdefg";
    std::filesystem::create_symlink(folder + "/sixteen", folder + "/link");

    EXPECT_EQ(boundedFileReadLimit(), kBoundedFileReadDefaultLimit);
    // /proc files say they are empty: they are read to their end all the same.
    Ref<NSData> status = readBoundedRegularFile(ns("/proc/self/status"));
    ASSERT_TRUE(status);
    EXPECT_GT(status->length(), 16u);

    setBoundedFileReadLimit(16);
    struct Case {
        std::string path;
        const char* contents;  // nullptr: refused as too long
    } cases[] = {
        {folder + "/sixteen", "0123456789abcdef"},
        {folder + "/link", "0123456789abcdef"},  // a link to a regular file is read
        {folder + "/seventeen", nullptr},
        {"/proc/self/status", nullptr},  // longer than it said, found while reading
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Ref<NSError> error;
        Ref<NSData> data = readBoundedRegularFile(ns(c.path), &error);
        if (c.contents) {
            ASSERT_TRUE(data);
            EXPECT_EQ(data->view(), c.contents);
        } else {
            EXPECT_EQ(data, nullptr);
            ASSERT_TRUE(error);
            EXPECT_EQ(error->code(), NSFileReadTooLargeError);
        }
    }
    setBoundedFileReadLimit(0);
    EXPECT_EQ(boundedFileReadLimit(), kBoundedFileReadDefaultLimit);

    // A caller's own limit holds too, and the smaller of the two decides.
    EXPECT_TRUE(readBoundedRegularFile(ns(folder + "/sixteen"), 16));
    Ref<NSError> error;
    EXPECT_EQ(readBoundedRegularFile(ns(folder + "/seventeen"), 16, &error), nullptr);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), NSFileReadTooLargeError);
    setBoundedFileReadLimit(8);
    EXPECT_EQ(readBoundedRegularFile(ns(folder + "/sixteen"), 16), nullptr);
}
