// The small files that the program keeps in its Library and reads back at a launch: the user defaults,
// the advertising identifier, the identifier for vendor and the device token. The input is each of them
// in turn. Whatever it holds, its reader answers (what the file holds when it is of the kind, else a new
// identifier, a new token, empty defaults), answers the same the next time, and leaves in the Library
// nothing but the kept file and at most one file set aside beside it.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "fuzz/FuzzHarnesses.h"
#include "Platform/AdSupport/ASIdentifierManager.h"
#include "Platform/Foundation/Foundation.h"
#include "Platform/System/ApplicationHome.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIDevice.h"

namespace {

constexpr const char* kKeptFileName = "kept_file";

struct KeptFileReader {
    std::string path;
    // Reads the file as a launch does, twice; false when the two answers differ or one is missing.
    std::function<bool()> readTwice;
};

bool sameIdentifierTwice(const std::function<Ref<NSUUID>()>& read) {
    Ref<NSUUID> first = read();
    return first && first->isEqual(read());
}

}  // namespace

int fuzzKeptFile(const uint8_t* data, size_t size) {
    const std::string library = ApplicationHome::libraryPath();
    const KeptFileReader readers[] = {
        {NSUserDefaults::standardUserDefaults()->filePath()->utf8(),
         [] {
             NSUserDefaults::resetStandardUserDefaults();
             Ref<NSDictionary> first = NSUserDefaults::standardUserDefaults()->dictionaryRepresentation();
             NSUserDefaults::resetStandardUserDefaults();
             return first && first->isEqual(NSUserDefaults::standardUserDefaults()->dictionaryRepresentation());
         }},
        {library + "/AdNetworks/AdvertisingIdentifier",
         [] { return sameIdentifierTwice([] { return ASIdentifierManager::sharedManager()->advertisingIdentifier(); }); }},
        {library + "/identifierForVendor",
         [] { return sameIdentifierTwice([] { return UIDevice::currentDevice()->identifierForVendor(); }); }},
        {library + "/RemoteNotificationDeviceToken",
         [] {
             Ref<NSData> first = UIApplication::remoteNotificationDeviceToken();
             return first && first->length() == 32 && first->isEqual(UIApplication::remoteNotificationDeviceToken());
         }},
    };
    for (const KeptFileReader& reader : readers) {
        std::error_code ignored;
        const std::filesystem::path file(reader.path);
        std::filesystem::remove_all(file.parent_path(), ignored);
        std::filesystem::create_directories(file.parent_path(), ignored);
        std::ofstream(reader.path, std::ios::binary).write(reinterpret_cast<const char*>(data),
                                                            static_cast<std::streamsize>(size));
        FUZZ_CHECK(reader.readTwice(), kKeptFileName, reader.path + " did not read back the same twice");
        int others = 0;
        for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), ignored)) {
            const std::string name = entry.path().filename().string();
            if (name != file.filename().string()) {
                FUZZ_CHECK(name.starts_with(file.filename().string() + ".unreadable-"), kKeptFileName,
                           "a file other than the kept one beside it: " + name);
                ++others;
            }
        }
        FUZZ_CHECK(others <= 1, kKeptFileName, "more than one file set aside for " + reader.path);
    }
    NSUserDefaults::resetStandardUserDefaults();
    return 0;
}
