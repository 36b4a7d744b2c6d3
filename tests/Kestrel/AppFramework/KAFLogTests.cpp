#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>

#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/AppFramework/FileManager/KAFFileManager.h"
#include "Kestrel/AppFramework/Log/KAFLog.h"
#include "Platform/Foundation/NSDescription.h"
#include "tests/Kestrel/AppFramework/FrameworkTest.h"

namespace {

class KAFLogTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        enable("log");
        set("KAF.context.components.log.logLevel", ns(5));
    }
    // The log started, its start line dropped from the console.
    Ref<KAFLog> startLog() {
        Ref<KAFLog> log = start()->log();
        console.clear();
        systemLog->records.clear();
        return log;
    }
};

TEST_F(KAFLogTest, LevelsAreFilteredAndClamped) {
    set("KAF.context.components.log.clients.asl.enabled", ns(true));
    Ref<KAFLog> log = startLog();
    struct Case {
        Ref<NSNumber> level;
        bool written;
        int systemLevel;
    } cases[] = {{ns(6), false, 0}, {ns(5), true, 5}, {ns(9), false, 0}, {ns(-3), true, 0}, {nullptr, true, 5}};
    for (const Case& c : cases) {
        systemLog->records.clear();
        KAFLogMessage(log.get(), ns("line"), NSArray::array(), c.level);
        ASSERT_EQ(systemLog->records.size(), c.written ? 1u : 0u) << (c.level ? c.level->intValue() : -99);
        if (c.written) {
            EXPECT_EQ(systemLog->records[0].level, c.systemLevel);
            EXPECT_EQ(systemLog->records[0].keys["ReadUID"], "-1");
        }
    }
    // Clamped before the level test: with a log level above 7 (8), a line of level 9 is a line of 7 and
    // is written; with a log level below 0 (-1), a line of level -3 is a line of 0 and is dropped.
    for (const auto& [logLevel, level, written] : {std::tuple{8, 9, true}, std::tuple{-1, -3, false}}) {
        log->context()->config()->setObjectForKeyPath(ns(logLevel), ns("KAF.context.components.log.logLevel"));
        systemLog->records.clear();
        KAFLogMessage(log.get(), ns("line"), NSArray::array(), ns(level));
        ASSERT_EQ(systemLog->records.size(), written ? 1u : 0u) << level;
        if (written) {
            EXPECT_EQ(systemLog->records[0].level, 7);
        }
    }
    log->context()->config()->setObjectForKeyPath(ns(5), ns("KAF.context.components.log.logLevel"));

    // Without tags the list ends there: the level after them is not read, so the line is at 5.
    console.clear();
    KAFLogMessage(log.get(), ns("no tags"), nullptr, ns(7));
    EXPECT_EQ(console.size(), 1u);
    console.clear();
    KAFLogMessage(log.get(), ns("no tags"), NSArray::array(), ns(7));
    EXPECT_TRUE(console.empty());
}

TEST_F(KAFLogTest, LineFormatAndMethodCalls) {
    Ref<KAFLog> log = startLog();
    KAFLogMethodCall(log.get(), "logLevel");
    KAFLogMethodCall(log.get(), "logLevel", nsarray({"x"}));
    KAFLogMessage(log.get(), ns("Ready"), nsarray({"a", "b"}));
    EXPECT_EQ(console, (std::vector<std::string>{"/KAFLog/logLevel #method #KAFLog #org.kestrel.test",
                                                 "/KAFLog/logLevel #x #method #KAFLog #org.kestrel.test",
                                                 "Ready #a #b #KAFLog #org.kestrel.test"}));
}

TEST_F(KAFLogTest, ClassFilterCountsSubclassesAndIgnoresUnknownNames) {
    set("KAF.context.components.log.objectClasses.enabled", nsarray({"KAFContextComponent", "NoSuchClass"}));
    Ref<KAFContext> context = start();
    Ref<KAFLog> log = context->log();
    // The start line reads the list: the unknown name is reported, and the log's own line is written.
    ASSERT_EQ(console.size(), 2u);
    EXPECT_NE(console[0].find("NoSuchClass"), std::string::npos);
    console.clear();
    KAFLogMessage(log.get(), ns("component"));
    KAFLogMessage(context.get(), ns("context"));
    EXPECT_EQ(console, std::vector<std::string>{"component #KAFLog #org.kestrel.test"});
}

TEST_F(KAFLogTest, AnEmptyClassListOrBothOutputsOffWriteNothing) {
    set("KAF.context.components.log.objectClasses.enabled", nsarray({}));
    Ref<KAFLog> log = startLog();
    KAFLogMessage(log.get(), ns("dropped"));
    EXPECT_TRUE(console.empty());

    KAFContext::resetSharedContext();
    set("KAF.context.components.log.objectClasses.enabled", nsarray({"NSObject"}));
    set("KAF.context.components.log.clients.NSLog.enabled", ns(false));
    log = startLog();
    KAFLogMessage(log.get(), ns("nowhere"));
    EXPECT_TRUE(console.empty());
    EXPECT_TRUE(systemLog->records.empty());
}

TEST_F(KAFLogTest, NothingHappensWhileTheLogIsDisabled) {
    enable("log", false);
    Ref<KAFContext> context = start();
    KAFLogMessage(context.get(), ns("nothing"));
    KAFLogMethodCall(context.get(), "init");
    EXPECT_TRUE(console.empty());
    EXPECT_EQ(context->existingComponent(KAFComponentLog), nullptr);
}

TEST_F(KAFLogTest, SecretsAreMaskedBeforeAnyOutput) {
    set("KAF.context.components.log.clients.asl.enabled", ns(true));
    Ref<KAFLog> log = startLog();
    KAFLogMessage(log.get(), ns("GET https://ann:s3cret@example.com/path?q=1 Authorization: Basic YW5uOnMzY3JldA=="));
    KAFLogMessage(log.get(), ns("headers {\n    Authorization = \"Bearer abc.def\";\n    Host = example.com;\n}"));
    ASSERT_EQ(console.size(), 2u);
    for (const std::string& line : console) {
        EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
        EXPECT_EQ(line.find("YW5u"), std::string::npos) << line;
        EXPECT_EQ(line.find("abc.def"), std::string::npos) << line;
    }
    EXPECT_NE(console[0].find("https://***@example.com/path?q=1"), std::string::npos) << console[0];
    EXPECT_NE(console[1].find("Host = example.com"), std::string::npos) << console[1];
    EXPECT_EQ(systemLog->records[0].message, console[0]);
    EXPECT_EQ(KAFLog::maskSecrets("no authorization here"), "no authorization here");
    EXPECT_EQ(KAFLog::maskSecrets("a://u@b c://d e://f:g@h/i@j Authorization: x; authorization=y"),
              "a://***@b c://d e://***@h/i@j Authorization: ***; authorization=***");
}

// A line is bounded whatever its message: a description formatted into it stops at its own bound, and
// a message made whole elsewhere is cut so that the line with its words keeps within the bound of a line.
// The message is masked before it is cut, so that a cut leaves no part of a secret.
TEST_F(KAFLogTest, LinesAreBoundedWhateverTheirMessage) {
    set("KAF.context.components.log.clients.asl.enabled", ns(true));
    Ref<KAFLog> log = startLog();
    auto side = NSMutableArray::array();
    for (int i = 0; i < 10; ++i) side->addObject(ns(std::string(100, 'w')));
    Id deep = side;
    for (int i = 0; i < 500; ++i) deep = nsarray({deep, side});  // deep and wide: its whole text is about 6 MB
    KAFLogMessage(log.get(), NSString::stringWithFormat("Plan: %@", deep), NSArray::array(), ns(5));

    const std::string words = " #KAFLog #org.kestrel.test";
    const size_t room = NSLogLineMaximumLength - words.size() - 3;  // the cut message ends with "..."
    std::string secret = "https://ann:s3cret@example.com/plan";
    std::string message = std::string(room - 14, 'm') + secret + std::string(100000, 'm');  // cut after "ann:s3"
    KAFLogMessage(log.get(), ns(message), NSArray::array(), ns(5));

    ASSERT_EQ(console.size(), 2u);
    EXPECT_LE(console[0].size(), NSLogDescriptionMaximumLength + 3 + 6 + words.size());
    EXPECT_TRUE(console[0].ends_with("..." + words)) << console[0].substr(0, 80);
    EXPECT_LE(console[1].size(), NSLogLineMaximumLength);
    EXPECT_TRUE(console[1].ends_with("..." + words));
    EXPECT_EQ(console[1].find("ann:s3"), std::string::npos);
    EXPECT_NE(console[1].find("https://***@"), std::string::npos);
    ASSERT_EQ(systemLog->records.size(), 2u);
    EXPECT_TRUE(systemLog->records[1].message == console[1]);
}

TEST_F(KAFLogTest, SystemLogClientSettingsAndFilters) {
    set("KAF.context.components.log.clients.asl",
        nsdict({{"enabled", true}, {"ident", "kite"}, {"facility", "org.kestrel.test"},
                {"filter", nsdict({{"maskUpToValue", 4}})}, {"logFile", nsdict({{"enabled", false}})}}));
    set("KAF.context.components.log.logLevel", ns(7));
    Ref<KAFLog> log = startLog();
    for (int level : {3, 4, 5}) KAFLogMessage(log.get(), ns("level"), NSArray::array(), ns(level));
    ASSERT_EQ(systemLog->records.size(), 2u);  // levels 0 to 4 pass the filter 31
    EXPECT_EQ(systemLog->records[0].ident, "kite");
    EXPECT_EQ(systemLog->records[0].facility, "org.kestrel.test");
    EXPECT_EQ(log->logFilePath(), nullptr);
}

TEST_F(KAFLogTest, TheLogFileIsPrivateAndNamedByTheStartTime) {
    enable("fileManager");
    set("KAF.context.components.log.clients.asl",
        nsdict({{"enabled", true}, {"filter", nsdict({{"maskValue", 3}})}, {"logFile", nsdict({{"enabled", true}})}}));
    Ref<KAFLog> log = startLog();
    ASSERT_TRUE(log->logFilePath());
    std::string path = log->logFilePath()->utf8();
    EXPECT_EQ(path.substr(0, home.home().size() + 10), home.home() + "/Documents");
    EXPECT_NE(path.find("/KAF-2014.05.1"), std::string::npos) << path;  // the virtual clock's day
    EXPECT_TRUE(path.ends_with(".log"));
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    KAFLogMessage(log.get(), ns("to the file"), NSArray::array(), ns(3));  // passes the filter 8
    KAFLogMessage(log.get(), ns("filtered"), NSArray::array(), ns(5));
    Ref<NSString> contents = NSString::stringWithContentsOfFile(log->logFilePath(), NSUTF8StringEncoding);
    EXPECT_NE(contents->utf8().find("<Error>: to the file #KAFLog"), std::string::npos) << contents->utf8();
    EXPECT_EQ(contents->utf8().find("filtered"), std::string::npos);
}

// The log file is emptied and written only when it is a file of the user's with no other name: another
// name of another file at its name (a hard link planted while the home was open to others) is set aside,
// and the other file is neither emptied nor given the log's lines.
TEST_F(KAFLogTest, TheLogFileNeverEmptiesOrWritesAnotherFile) {
    enable("fileManager");
    set("KAF.context.components.log.clients.asl", nsdict({{"enabled", true}, {"logFile", nsdict({{"enabled", true}})}}));
    std::string path = startLog()->logFilePath()->utf8();
    KAFContext::resetSharedContext();
    const std::string other = home.home() + "/Documents/notes.txt";
    { std::ofstream(other) << "precious"; }
    std::filesystem::remove(path);
    std::filesystem::create_hard_link(other, path);

    Ref<KAFLog> log = startLog();  // the same moment of the virtual clock: the same name
    ASSERT_TRUE(log->logFilePath());
    EXPECT_EQ(log->logFilePath()->utf8(), path);
    std::ifstream file(other);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()), "precious");
    struct stat entry {};
    ASSERT_EQ(::stat(path.c_str(), &entry), 0);
    EXPECT_EQ(entry.st_nlink, 1u);
    Ref<NSString> contents = NSString::stringWithContentsOfFile(log->logFilePath(), NSUTF8StringEncoding);
    ASSERT_TRUE(contents);
    EXPECT_NE(contents->utf8().find("/KAFLog/initWithContext:"), std::string::npos) << contents->utf8();
}

TEST_F(KAFLogTest, TheLogFileIsMadeWhicheverComponentComesFirstAndNoStartLineIsLost) {
    enable("fileManager");
    set("KAF.context.components.log.clients.asl", nsdict({{"enabled", true}, {"logFile", nsdict({{"enabled", true}})}}));
    for (bool fileManagerFirst : {true, false}) {
        SCOPED_TRACE(fileManagerFirst ? "file manager first" : "log first");
        KAFContext::resetSharedContext();
        console.clear();
        systemLog->records.clear();
        Ref<KAFContext> context = start();
        if (fileManagerFirst) {
            ASSERT_TRUE(context->fileManager());
        }
        Ref<KAFLog> log = context->log();
        ASSERT_TRUE(log);
        ASSERT_TRUE(context->existingComponent(KAFComponentFileManager));

        ASSERT_TRUE(log->logFilePath());
        EXPECT_TRUE(log->logFilePath()->hasPrefix(ns(home.home() + "/Documents/KAF-")));
        Ref<NSString> contents = NSString::stringWithContentsOfFile(log->logFilePath(), NSUTF8StringEncoding);
        ASSERT_TRUE(contents);
        EXPECT_NE(contents->utf8().find("/KAFLog/initWithContext: - Kite"), std::string::npos) << contents->utf8();

        // Both components' start lines reached the console and the system log.
        for (const char* start : {"/KAFLog/initWithContext: - Kite", "/KAFFileManager/initWithContext: #method"}) {
            size_t onConsole = 0, inSystemLog = 0;
            for (const auto& line : console) onConsole += line.starts_with(start);
            for (const auto& record : systemLog->records) inSystemLog += record.message.starts_with(start);
            EXPECT_EQ(onConsole, 1u) << start;
            EXPECT_EQ(inSystemLog, 1u) << start;
        }
    }
}

TEST_F(KAFLogTest, WithoutTheFileManagerTheLogSaysWhyItOpensNoFile) {
    set("KAF.context.components.log.clients.asl", nsdict({{"enabled", true}, {"logFile", nsdict({{"enabled", true}})}}));
    Ref<KAFLog> log = start()->log();
    EXPECT_EQ(log->logFilePath(), nullptr);
    ASSERT_FALSE(console.empty());
    EXPECT_EQ(console[0], "The log file is not opened: no file manager component gives the Documents folder");
}

}  // namespace
