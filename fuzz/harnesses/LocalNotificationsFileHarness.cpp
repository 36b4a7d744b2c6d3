// The schedule of local notifications that the application keeps in its Library: the input is the file.
// A new application object reads it as a launch does; whatever the file holds, the schedule it makes
// has no more notifications than the file has entries, and cancelling empties it and removes the file. A
// file that is not a schedule is set aside (and removed here again).
#include <filesystem>
#include <fstream>

#include "fuzz/FuzzHarnesses.h"
#include "Platform/Foundation/Foundation.h"
#include "Platform/System/ApplicationHome.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UILocalNotification.h"

namespace {
constexpr const char* kLocalNotificationsFileName = "local_notifications_file";
}  // namespace

int fuzzLocalNotificationsFile(const uint8_t* data, size_t size) {
    const std::string path = ApplicationHome::libraryPath() + "/LocalNotifications.plist";
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(ApplicationHome::libraryPath(), ignored)) {
        if (entry.path().filename().string().starts_with("LocalNotifications.plist.unreadable-")) {
            std::filesystem::remove_all(entry.path(), ignored);
        }
    }
    std::filesystem::create_directories(ApplicationHome::libraryPath());
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                   static_cast<std::streamsize>(size));
    Id kept = NSPropertyListSerialization::propertyListWithData(NSData::dataWithBytes(data, size),
                                                                NSPropertyListImmutable, nullptr, nullptr);
    NSUInteger entries = as<NSArray>(kept) ? as<NSArray>(kept)->count() : 0;
    UIApplication::resetSharedApplication();
    Ref<UIApplication> application = UIApplication::sharedApplication();
    Ref<UILocalNotification> missed = application->restoreLocalNotifications();
    if (missed) missed->description();
    FUZZ_CHECK(application->scheduledLocalNotifications()->count() <= entries, kLocalNotificationsFileName, "more notifications than entries");
    application->cancelAllLocalNotifications();
    FUZZ_CHECK(application->scheduledLocalNotifications()->count() == 0 && !std::filesystem::exists(path), kLocalNotificationsFileName,
               "cancelling left notifications");
    UIApplication::resetSharedApplication();
    return 0;
}
