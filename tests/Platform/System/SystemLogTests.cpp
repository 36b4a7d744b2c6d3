/*
 * Tests the ASL-style logging calls against a recording sink installed before each test, alongside
 * how ApplicationHome sets a home and derives default homes. A logged message that passes its
 * client's filter reaches the sink as a record carrying its formatted text, level, ident, facility
 * and extra keys, and descriptors added to a client receive a formatted line. The ApplicationHome
 * tests check that a set path is normalized, gets its standard subfolders and cannot be empty, and
 * that default homes for odd names fall back to one fixed name inside the data folder.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "Platform/System/ApplicationHome.h"
#include "Platform/System/SystemLog.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/VirtualTime.h"

namespace {

// Keeps every record it is given, in order, for the tests to inspect.
class Recording : public SystemLogSink {
public:
    void write(const SystemLogRecord& record) override { records.push_back(record); }
    std::vector<SystemLogRecord> records;
};

class SystemLogTest : public VirtualTimeTest {
protected:
    void SetUp() override { SystemLogSetSink(sink); }
    std::shared_ptr<Recording> sink = std::make_shared<Recording>();
};

TEST_F(SystemLogTest, FilterKeysAndLevels) {
    aslclient client = asl_open("kite", "org.kestrel.test", 0);
    // UPTO(4) sets bits 0 to 4, which is 0b11111 or 31, while MASK(3) is bit 3 alone, which is 8.
    EXPECT_EQ(ASL_FILTER_MASK_UPTO(4), 31);
    EXPECT_EQ(ASL_FILTER_MASK(3), 8);
    // The call returns the client's previous filter, and a newly opened client passes all eight
    // levels, 0xff.
    EXPECT_EQ(asl_set_filter(client, ASL_FILTER_MASK_UPTO(ASL_LEVEL_WARNING)), 0xff);
    aslmsg message = asl_new(ASL_TYPE_MSG);
    asl_set(message, ASL_KEY_READ_UID, "-1");
    asl_log(client, message, ASL_LEVEL_ERR, "%s %d", "error", 3);
    asl_log(client, message, ASL_LEVEL_NOTICE, "%s", "filtered");
    asl_log(client, nullptr, 12, "%s", "clamped");  // level 7: filtered too
    asl_free(message);
    // Only the error passes: notice (5) and the clamped level lie above warning (4).
    ASSERT_EQ(sink->records.size(), 1u);
    EXPECT_EQ(sink->records[0].message, "error 3");
    EXPECT_EQ(sink->records[0].level, ASL_LEVEL_ERR);
    EXPECT_EQ(sink->records[0].ident, "kite");
    EXPECT_EQ(sink->records[0].facility, "org.kestrel.test");
    // Keys set on the message travel with the record under their ASL key names.
    EXPECT_EQ(sink->records[0].keys.at("ReadUID"), "-1");
    asl_close(client);

    // The default client passes every level.
    asl_log(nullptr, nullptr, ASL_LEVEL_DEBUG, "%s", "debug");
    EXPECT_EQ(sink->records.size(), 2u);
}

TEST_F(SystemLogTest, AddedFilesReceiveTheClientsMessagesInTheLogsFormat) {
    std::string path = environment.home().root() + "/copy.log";
    std::FILE* file = std::fopen(path.c_str(), "w");
    aslclient client = asl_open("kite", nullptr, 0);
    // An invalid descriptor is refused with -1, and a valid one returns 0.
    EXPECT_EQ(asl_add_log_file(client, -1), -1);
    EXPECT_EQ(asl_add_log_file(client, fileno(file)), 0);
    asl_log(client, nullptr, ASL_LEVEL_WARNING, "%s", "into the file");
    asl_close(client);
    std::fclose(file);
    std::FILE* in = std::fopen(path.c_str(), "r");
    char line[512] = {0};
    ASSERT_TRUE(std::fgets(line, sizeof line, in));
    std::fclose(in);
    std::string text = line;
    // The line carries the ident, the process id and the level's name before the message; whatever
    // precedes them is not checked, so the test searches instead of comparing the whole line.
    EXPECT_NE(text.find(" kite[" + std::to_string(::getpid()) + "] <Warning>: into the file\n"), std::string::npos)
        << text;
}

TEST(ApplicationHome, SettingAHomeMakesItsFolders) {
    TestEnvironment environment;  // gives the previous home back
    TemporaryFolder folder;
    // The path is given with a '..' segment and a trailing slash, and the stored home is the
    // normalized folder.path()/home.
    ASSERT_TRUE(ApplicationHome::setPath(folder.path() + "/a/../home/"));
    EXPECT_EQ(ApplicationHome::path(), folder.path() + "/home");
    for (const std::string& sub : {ApplicationHome::documentsPath(), ApplicationHome::inboxPath(),
                                   ApplicationHome::libraryPath(), ApplicationHome::cachesPath(),
                                   ApplicationHome::temporaryPath()}) {
        EXPECT_TRUE(std::filesystem::is_directory(sub)) << sub;
    }
    // An empty path fails and leaves the previous home in place.
    EXPECT_FALSE(ApplicationHome::setPath(""));
    EXPECT_EQ(ApplicationHome::path(), folder.path() + "/home");
}

TEST(ApplicationHome, DefaultHomesStayInTheDataFolder) {
    std::string base = ApplicationHome::defaultPath("x");
    // Dropping the last character of the default for "x" leaves the data folder's path with its
    // trailing slash.
    base.resize(base.size() - 1);
    // Empty, dot, dot-dot and climbing names would name no folder or leave the data folder, so
    // each falls back to "application".
    for (const char* name : {"", ".", "..", "a/../../b"}) {
        EXPECT_EQ(ApplicationHome::defaultPath(name), base + "application") << name;
    }
    EXPECT_EQ(ApplicationHome::defaultPath("org.kestrel.app"), base + "org.kestrel.app");
    EXPECT_NE(base.find("/kestrel/"), std::string::npos);
}

}  // namespace
