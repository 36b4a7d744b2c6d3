// The files that the program keeps in its home and reads back at the next launch, damaged as a crash, a
// full disk or anything else between two launches leaves them: each reader takes only a regular file
// within its bound, without blocking, sets aside what it cannot use and makes it anew. And the writes of
// whole files that fail for reasons of the machine: a file-size limit (EFBIG), a full disk (ENOSPC), a
// named pipe or a folder at the name. A failed write answers an error, never a signal, and an atomic
// write leaves the previous file whole with nothing beside it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "Platform/AdSupport/ASIdentifierManager.h"
#include "Platform/Analytics/AnalyticsEventQueue.h"
#include "Platform/Foundation/BoundedFileRead.h"
#include "Platform/Foundation/Foundation.h"
#include "Platform/Foundation/KeptFile.h"
#include "Platform/Security/SecItem.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIDevice.h"
#include "Platform/UIKit/UILocalNotification.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

std::string keptFileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::vector<std::string> folderNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The files set aside beside the path.
std::vector<fs::path> setAsideBeside(const std::string& path) {
    std::vector<fs::path> found;
    const fs::path file(path);
    for (const std::string& name : folderNames(file.parent_path())) {
        if (name.starts_with(file.filename().string() + ".unreadable-")) found.push_back(file.parent_path() / name);
    }
    return found;
}

Ref<NSData> bytesOfLength(size_t length, char fill) {
    std::string text(length, fill);
    return NSData::dataWithBytes(text.data(), text.size());
}

// The ways in which a launch can find a kept file, each made at the path.
struct Damage {
    const char* name;
    std::function<void(const std::string& path)> make;
};

const Damage kDamages[] = {
    {"cut in half",
     [](const std::string& path) { fs::resize_file(path, fs::file_size(path) / 2); }},
    {"garbage",
     [](const std::string& path) { std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(100, '\xA5'); }},
    {"a named pipe",
     [](const std::string& path) {
         fs::remove(path);
         ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
     }},
    {"a folder",
     [](const std::string& path) {
         fs::remove(path);
         fs::create_directories(path + "/inside");
     }},
    {"a huge file",
     [](const std::string& path) {
         // Sparse, past every kept file's bound and the bound of any read of a whole file.
         std::ofstream(path, std::ios::trunc).close();
         fs::resize_file(path, kBoundedFileReadDefaultLimit + 1);
     }},
    {"a symbolic link to a named pipe",
     [](const std::string& path) {
         fs::remove(path);
         ASSERT_EQ(::mkfifo((path + "-pipe").c_str(), 0600), 0);
         fs::create_symlink(path + "-pipe", path);
     }},
};

// One file that the program keeps: where it lies, how a launch makes it whole, and how the next launch
// reads it back, checking that the reader answered as for a missing file.
struct Kept {
    const char* name;
    std::function<std::string()> path;
    std::function<void()> makeWhole;
    std::function<void()> readBack;
};

Ref<NSDictionary> keptFileKeychainItem(const char* account) {
    return nsdict({{kSecClass, kSecClassGenericPassword}, {kSecAttrService, "kept"}, {kSecAttrAccount, account},
                   {kSecValueData, NSData::dataWithBytes("secret", 6)}});
}

const Kept kKeptFiles[] = {
    {"the user defaults", [] { return NSUserDefaults::standardUserDefaults()->filePath()->utf8(); },
     [] {
         NSUserDefaults::standardUserDefaults()->setObjectForKey(ns("value"), ns("key"));
         ASSERT_TRUE(NSUserDefaults::standardUserDefaults()->synchronize());
     },
     [] {
         NSUserDefaults::resetStandardUserDefaults();
         Ref<NSUserDefaults> defaults = NSUserDefaults::standardUserDefaults();
         EXPECT_FALSE(defaults->objectForKey(ns("key")));
         defaults->setObjectForKey(ns("again"), ns("key"));
         EXPECT_TRUE(defaults->synchronize());
         NSUserDefaults::resetStandardUserDefaults();
         EXPECT_TRUE(NSUserDefaults::standardUserDefaults()->objectForKey(ns("key"))->isEqual(ns("again")));
     }},
    {"the local notifications", [] { return ApplicationHome::libraryPath() + "/LocalNotifications.plist"; },
     [] {
         Ref<UILocalNotification> notification = UILocalNotification::notification();
         notification->setFireDate(NSDate::dateWithTimeIntervalSinceNow(86400));
         notification->setAlertBody(ns("Tomorrow"));
         UIApplication::sharedApplication()->scheduleLocalNotification(notification);
     },
     [] {
         UIApplication::resetSharedApplication();
         Ref<UIApplication> application = UIApplication::sharedApplication();
         EXPECT_FALSE(application->restoreLocalNotifications());
         EXPECT_EQ(application->scheduledLocalNotifications()->count(), 0u);
     }},
    {"the advertising identifier",
     [] { return ApplicationHome::libraryPath() + "/AdNetworks/AdvertisingIdentifier"; },
     [] { ASSERT_TRUE(ASIdentifierManager::sharedManager()->advertisingIdentifier()); },
     [] {
         Ref<NSUUID> made = ASIdentifierManager::sharedManager()->advertisingIdentifier();
         ASSERT_TRUE(made);
         EXPECT_TRUE(ASIdentifierManager::sharedManager()->advertisingIdentifier()->isEqual(made));
     }},
    {"the identifier for vendor", [] { return ApplicationHome::libraryPath() + "/identifierForVendor"; },
     [] { ASSERT_TRUE(UIDevice::currentDevice()->identifierForVendor()); },
     [] {
         Ref<NSUUID> made = UIDevice::currentDevice()->identifierForVendor();
         ASSERT_TRUE(made);
         EXPECT_TRUE(UIDevice::currentDevice()->identifierForVendor()->isEqual(made));
     }},
    {"the device token", [] { return ApplicationHome::libraryPath() + "/RemoteNotificationDeviceToken"; },
     [] { ASSERT_TRUE(UIApplication::remoteNotificationDeviceToken()); },
     [] {
         Ref<NSData> made = UIApplication::remoteNotificationDeviceToken();
         ASSERT_TRUE(made);
         EXPECT_EQ(made->length(), 32u);
         EXPECT_TRUE(UIApplication::remoteNotificationDeviceToken()->isEqual(made));
     }},
    {"the keychain", [] { return SecKeychainPath()->utf8(); },
     [] { ASSERT_EQ(SecItemAdd(keptFileKeychainItem("first"), nullptr), errSecSuccess); },
     [] {
         Id result;
         EXPECT_EQ(SecItemCopyMatching(nsdict({{kSecClass, kSecClassGenericPassword}, {kSecAttrService, "kept"}}),
                                       &result),
                   errSecItemNotFound);
         EXPECT_EQ(SecItemAdd(keptFileKeychainItem("second"), nullptr), errSecSuccess);
     }},
    {"the keychain's key", [] { return SecKeychainKeyPath()->utf8(); },
     [] { ASSERT_EQ(SecItemAdd(keptFileKeychainItem("first"), nullptr), errSecSuccess); },
     [] {
         // A new key seals new items; the item sealed under the lost key no longer opens.
         EXPECT_EQ(SecItemAdd(keptFileKeychainItem("second"), nullptr), errSecSuccess);
         Id result;
         auto query = NSMutableDictionary::dictionaryWithDictionary(keptFileKeychainItem("second"));
         query->removeObjectForKey(kSecValueData);
         query->setObjectForKey(ns(true), kSecReturnData);
         EXPECT_EQ(SecItemCopyMatching(query, &result), errSecSuccess);
         EXPECT_EQ(fs::file_size(SecKeychainKeyPath()->utf8()), 32u);
     }},
};

}  // namespace

TEST(KeptFile, EveryKeptFileThatCannotBeReadIsSetAsideAndMadeAnew) {
    for (const Kept& kept : kKeptFiles) {
        for (const Damage& damage : kDamages) {
            SCOPED_TRACE(std::string(kept.name) + ", " + damage.name);
            TestEnvironment environment;
            std::vector<std::string> logged;
            NSLogSetOutput([&](const std::string& text) { logged.push_back(text); });
            const std::string path = kept.path();
            kept.makeWhole();
            ASSERT_TRUE(fs::is_regular_file(path));
            damage.make(path);
            const auto kind = fs::symlink_status(path).type();

            kept.readBack();
            // The damaged file lies beside, as it was found, and a log line says so.
            std::vector<fs::path> aside = setAsideBeside(path);
            ASSERT_EQ(aside.size(), 1u);
            EXPECT_EQ(fs::symlink_status(aside[0]).type(), kind);
            bool said = false;
            for (const std::string& line : logged) said = said || line.find("set aside as " + aside[0].string()) != std::string::npos;
            EXPECT_TRUE(said);
            // What the launch keeps again is a regular file (the user defaults once they are written).
            EXPECT_TRUE(fs::is_regular_file(path) || kept.name == std::string("the local notifications"));
        }
    }
}

namespace {

// While it lives, no file can be opened (EMFILE), as when the process has no descriptor left: the lowest
// free descriptor is the limit.
class NoDescriptorLeft {
public:
    NoDescriptorLeft() {
        ::getrlimit(RLIMIT_NOFILE, &previous_);
        int lowest = ::dup(STDERR_FILENO);
        ::close(lowest);
        rlimit limit = previous_;
        limit.rlim_cur = static_cast<rlim_t>(lowest);
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
    ~NoDescriptorLeft() { ::setrlimit(RLIMIT_NOFILE, &previous_); }
    NoDescriptorLeft(const NoDescriptorLeft&) = delete;
    NoDescriptorLeft& operator=(const NoDescriptorLeft&) = delete;

private:
    rlimit previous_{};
};

}  // namespace

// A kept file that the system cannot read now (no descriptor left) is neither set aside nor replaced:
// the keychain and its key fail the call, the user defaults are not written, and the identifiers and the
// token made meanwhile are not kept, and the analytics events are kept in memory only. Once the files can
// be read, everything in them is there.
TEST(KeptFile, AKeptFileThatTheSystemCannotReadNowIsLeftAsItIs) {
    TestEnvironment environment;
    std::vector<std::string> logged;
    NSLogSetOutput([&](const std::string& text) { logged.push_back(text); });
    ASSERT_EQ(SecItemAdd(keptFileKeychainItem("first"), nullptr), errSecSuccess);
    NSUserDefaults::standardUserDefaults()->setObjectForKey(ns("value"), ns("key"));
    ASSERT_TRUE(NSUserDefaults::standardUserDefaults()->synchronize());
    ASSERT_TRUE(UIDevice::currentDevice()->identifierForVendor());
    ASSERT_TRUE(UIApplication::remoteNotificationDeviceToken());
    Ref<AnalyticsEventQueue> analytics = AnalyticsEventQueue::queueForService(ns("kept"));
    analytics->addEventWithParameters(ns("event"), nullptr);
    analytics->keep();
    const std::vector<std::string> paths = {
        SecKeychainPath()->utf8(), SecKeychainKeyPath()->utf8(), NSUserDefaults::standardUserDefaults()->filePath()->utf8(),
        ApplicationHome::libraryPath() + "/identifierForVendor",
        ApplicationHome::libraryPath() + "/RemoteNotificationDeviceToken", analytics->filePath()};
    analytics = nullptr;
    std::vector<std::string> before;
    for (const std::string& path : paths) before.push_back(keptFileText(path));
    ASSERT_NE(before.back(), "");

    NSUserDefaults::resetStandardUserDefaults();
    // An error made once before the descriptors run out: the sanitizers' first check of its type needs files.
    NSError::errorWithPOSIXCode(EMFILE, nullptr);
    {
        NoDescriptorLeft noDescriptor;
        EXPECT_EQ(SecItemAdd(keptFileKeychainItem("second"), nullptr), errSecIO);
        NSUserDefaults::standardUserDefaults()->setObjectForKey(ns("other"), ns("another key"));
        EXPECT_FALSE(NSUserDefaults::standardUserDefaults()->synchronize());
        UIDevice::currentDevice()->identifierForVendor();
        UIApplication::remoteNotificationDeviceToken();
        analytics = AnalyticsEventQueue::queueForService(ns("kept"));
    }
    // The queue that could not read its journal writes nothing over it, even once it could.
    analytics->addEventWithParameters(ns("later"), nullptr);
    analytics->keep();
    analytics = nullptr;
    for (size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(paths[i]);
        EXPECT_EQ(keptFileText(paths[i]), before[i]);
        EXPECT_TRUE(setAsideBeside(paths[i]).empty());
    }
    EXPECT_TRUE(std::any_of(logged.begin(), logged.end(), [](const std::string& line) {
        return line.find("cannot be read now: Too many open files; it is left as it is") != std::string::npos;
    }));

    // The values set meanwhile are written with those of the file, and the keychain holds its item.
    EXPECT_TRUE(NSUserDefaults::standardUserDefaults()->synchronize());
    NSUserDefaults::resetStandardUserDefaults();
    EXPECT_TRUE(NSUserDefaults::standardUserDefaults()->objectForKey(ns("key"))->isEqual(ns("value")));
    EXPECT_TRUE(NSUserDefaults::standardUserDefaults()->objectForKey(ns("another key"))->isEqual(ns("other")));
    EXPECT_EQ(AnalyticsEventQueue::queueForService(ns("kept"))->eventCount(), 1u);
    Id result;
    EXPECT_EQ(SecItemCopyMatching(nsdict({{kSecClass, kSecClassGenericPassword}, {kSecAttrService, "kept"}}), &result),
              errSecSuccess);
}

TEST(KeptFile, AKeptFileIsReadWithinItsBoundAndWrittenWhole) {
    TestEnvironment environment;
    NSLogSetOutput([](const std::string&) {});
    const std::string path = ApplicationHome::libraryPath() + "/Kept/file";
    KeptFile file(path, 8, "A kept file");
    EXPECT_FALSE(file.read());  // none yet: nothing set aside
    EXPECT_FALSE(fs::exists(ApplicationHome::libraryPath() + "/Kept"));

    ASSERT_TRUE(file.write(NSData::dataWithBytes("12345678", 8), 0600));
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(file.read()->view(), "12345678");
    // Past the bound, nothing is written and the file stays whole.
    EXPECT_FALSE(file.write(NSData::dataWithBytes("123456789", 9)));
    EXPECT_EQ(keptFileText(path), "12345678");
    // A regular file reached through a link is not the kept file: set aside too.
    fs::rename(path, path + "-real");
    fs::create_symlink(path + "-real", path);
    EXPECT_FALSE(file.read());
    EXPECT_EQ(setAsideBeside(path).size(), 1u);
    EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
    // Nothing but the file is ever left beside it by a write.
    ASSERT_TRUE(file.write(NSData::dataWithBytes("abc", 3)));
    std::vector<std::string> names = folderNames(ApplicationHome::libraryPath() + "/Kept");
    std::erase_if(names, [](const std::string& name) { return name.starts_with("file.unreadable-"); });
    EXPECT_EQ(names, (std::vector<std::string>{"file", "file-real"}));
}

TEST(FileWriting, AWritePastTheFileSizeLimitFailsAndLeavesTheFileWhole) {
    TestEnvironment environment;
    NSLogSetOutput([](const std::string&) {});
    const std::string folder = environment.home().root() + "/written";
    fs::create_directories(folder);
    const std::string path = folder + "/file";
    const std::string whole(1000, 'w');
    ASSERT_TRUE(NSData::dataWithBytes(whole.data(), whole.size())->writeToFile(ns(path), true));
    NSUserDefaults::standardUserDefaults()->setObjectForKey(ns("before"), ns("key"));
    ASSERT_TRUE(NSUserDefaults::standardUserDefaults()->synchronize());
    const std::string defaultsPath = NSUserDefaults::standardUserDefaults()->filePath()->utf8();
    const std::string defaultsBefore = keptFileText(defaultsPath);
    {
        FileSizeLimit limit(4096);
        Ref<NSError> error;
        EXPECT_FALSE(bytesOfLength(8192, 'n')->writeToFile(ns(path), true, &error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), EFBIG);
        EXPECT_EQ(keptFileText(path), whole);
        EXPECT_EQ(folderNames(folder), std::vector<std::string>{"file"});
        // The user defaults past the limit: not written, the kept file whole, the values still to write.
        NSUserDefaults::standardUserDefaults()->setObjectForKey(NSString::stringWithUTF8String(std::string(8192, 'v')),
                                                               ns("key"));
        EXPECT_FALSE(NSUserDefaults::standardUserDefaults()->synchronize());
        EXPECT_EQ(keptFileText(defaultsPath), defaultsBefore);
    }
    EXPECT_TRUE(NSUserDefaults::standardUserDefaults()->synchronize());
    NSUserDefaults::resetStandardUserDefaults();
    EXPECT_EQ(as<NSString>(NSUserDefaults::standardUserDefaults()->objectForKey(ns("key")))->length(), 8192u);
}

// A full disk: a small file system of its own, mounted in a mount namespace of a child process (a user
// namespace makes that possible without root where the system allows it).
TEST(FileWriting, AWriteToAFullDiskFailsAndLeavesTheFileWhole) {
    TestEnvironment environment;
    NSLogSetOutput([](const std::string&) {});
    const std::string folder = environment.home().root() + "/small";
    fs::create_directories(folder);
    enum : int { kWritten = 0, kNoFullDisk = 77 };
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const uid_t uid = ::getuid();
        const gid_t gid = ::getgid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0) {
            // The user's own ids inside, so that files can be made.
            std::ofstream("/proc/self/setgroups") << "deny";
            std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
            std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
        } else if (::unshare(CLONE_NEWNS) != 0) {
            ::_exit(kNoFullDisk);
        }
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0) {
            ::_exit(kNoFullDisk);
        }
        const std::string path = folder + "/file";
        const std::string whole(1000, 'w');
        if (!NSData::dataWithBytes(whole.data(), whole.size())->writeToFile(ns(path), true)) ::_exit(1);
        Ref<NSError> error;
        if (bytesOfLength(256 * 1024, 'n')->writeToFile(ns(path), true, &error)) ::_exit(2);
        if (!error || error->code() != ENOSPC) ::_exit(3);
        if (keptFileText(path) != whole) ::_exit(4);
        if (folderNames(folder) != std::vector<std::string>{"file"}) ::_exit(5);
        ::_exit(kWritten);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kNoFullDisk) {
        GTEST_SKIP() << "no small file system can be mounted here (neither a user namespace nor root)";
    }
    EXPECT_EQ(WEXITSTATUS(status), kWritten) << "the step of the child that failed";
}

TEST(FileWriting, AWriteInPlaceTakesOnlyARegularFileAndNeverWaits) {
    TestEnvironment environment;
    const std::string folder = environment.home().root();
    ASSERT_EQ(::mkfifo((folder + "/pipe").c_str(), 0600), 0);
    fs::create_directories(folder + "/folder");
    const struct {
        const char* name;
        std::string path;
        int code;
    } cases[] = {
        {"a named pipe without a reader", folder + "/pipe", ENXIO},
        {"a folder", folder + "/folder", EISDIR},
        {"a new file", folder + "/new", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<NSError> error;
        EXPECT_EQ(NSData::dataWithBytes("text", 4)->writeToFile(ns(c.path), false, &error), c.code == 0);
        EXPECT_EQ(error ? error->code() : 0, c.code);
    }
    EXPECT_EQ(keptFileText(folder + "/new"), "text");
    // A named pipe with a reader is not written either: a write could wait for as long as it is not read.
    int reader = ::open((folder + "/pipe").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    Ref<NSError> error;
    EXPECT_FALSE(NSData::dataWithBytes("text", 4)->writeToFile(ns(folder + "/pipe"), false, &error));
    EXPECT_EQ(error ? error->code() : 0, EINVAL);
    ::close(reader);
}

// A file that the program writes in place (a journal, a log) takes the program's bytes only when it is a
// regular file of the user's with no other name. Whatever else stands at its name (a link to another file,
// another name of a file, another user's file, a named pipe, a folder) is set aside and a new file takes the
// bytes: the other file is not written, emptied or waited for.
TEST(KeptFile, AFileWrittenInPlaceIsOnlyTheUsersOwnWithOneName) {
    TestEnvironment environment;
    NSLogSetOutput([](const std::string&) {});
    const std::string folder = ApplicationHome::libraryPath() + "/InPlace";
    const std::string other = ApplicationHome::documentsPath() + "/other.txt";
    const bool root = ::geteuid() == 0;
    const struct {
        const char* name;
        std::function<void(const std::string& path)> make;
        bool own;  // the user's own file: written in place
    } cases[] = {
        {"the user's own file", [](const std::string& path) { std::ofstream(path) << "old"; }, true},
        {"a symbolic link to another file", [&](const std::string& path) { fs::create_symlink(other, path); }, false},
        {"another name of another file", [&](const std::string& path) { fs::create_hard_link(other, path); }, false},
        {"another user's file",
         [&](const std::string& path) {
             std::ofstream(path) << "theirs";
             if (root) ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
         },
         !root},
        {"a named pipe", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, false},
        {"a folder", [](const std::string& path) { fs::create_directories(path + "/inside"); }, false},
    };
    if (!root) std::cout << "not root: another user's file cannot be made, so that row writes the user's own\n";
    for (KeptFile::InPlace how : {KeptFile::InPlace::Append, KeptFile::InPlace::Empty}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (how == KeptFile::InPlace::Append ? ", appended" : ", emptied"));
            fs::remove_all(folder);
            fs::create_directories(folder);
            std::ofstream(other, std::ios::trunc) << "precious";
            const std::string path = folder + "/journal";
            c.make(path);
            const std::string before = fs::is_regular_file(fs::symlink_status(path)) ? keptFileText(path) : "";

            const int fd = KeptFile(path, 1024, "A file written in place").openInPlace(how);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::write(fd, "new", 3), 3);
            ::close(fd);

            EXPECT_EQ(keptFileText(other), "precious");
            struct stat entry {};
            ASSERT_EQ(::lstat(path.c_str(), &entry), 0);
            EXPECT_TRUE(S_ISREG(entry.st_mode));
            EXPECT_EQ(entry.st_uid, ::geteuid());
            EXPECT_EQ(entry.st_nlink, 1u);
            EXPECT_EQ(entry.st_mode & 0777, c.own ? entry.st_mode & 0777 : 0600u);
            EXPECT_EQ(keptFileText(path), c.own && how == KeptFile::InPlace::Append ? before + "new" : "new");
            EXPECT_EQ(setAsideBeside(path).size(), c.own ? 0u : 1u);
        }
    }
}
