// The places that the program keeps for itself on its main road: the server names none of them as a file
// to read or to write, and the home that a full road leaves holds nothing but those places and the files
// that outside input named.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "Kestrel/AddressBook/KABAddressBook.h"
#include "Kestrel/AppFramework/AddressBookManager/KAFAddressBookManager.h"
#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/AppFramework/KAFContext.h"
#include "Kestrel/AppFramework/KeychainManager/KAFKeychainManager.h"
#include "Kestrel/AppFramework/Model/KAFModel.h"
#include "Kestrel/Dictionary/ValueConverter/KDictionaryConfinedFiles.h"
#include "Platform/CoreData/NSManagedObjectContext.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSUserDefaults.h"
#include "Platform/System/ApplicationHome.h"
#include "Platform/UIKit/UIWindow.h"
#include "tests/App/AppRoad.h"
#include "tests/Kestrel/AppFramework/FrameworkTestEnvironment.h"
#include "tests/support/AppServer.h"

namespace {

namespace fs = std::filesystem;

// What the store holds in these tests: it must never reach the server nor be replaced.
constexpr const char* kStoreSecret = "store-secret-8b41f2";

std::string fileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

using AppRoad::checkInMerging;

// The program's classes and package, its console kept, with its server address pointing at the stand-in
// server, which gives the release answers.
class KeptPlacesRoad : public ::testing::Test {
protected:
    void SetUp() override {
        AppRoad::useReleaseAnswers(server, [lines = consoleLines](const std::string& text) { lines->push_back(text); });
    }

    bool logged(const std::string& text) const {
        return std::any_of(consoleLines->begin(), consoleLines->end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }

    // The model's store as the program names it: after the application's identifier.
    static std::string storeName() {
        return NSBundle::mainBundle()->bundleIdentifier()->utf8() + ".sqlite";
    }

    FrameworkTestEnvironment environment;
    AppServer server;
    std::shared_ptr<std::vector<std::string>> consoleLines = std::make_shared<std::vector<std::string>>();
};

// The advert plan's request, as the check-in merges it, names the store or one of its journals as the
// file that its answer is written to or that its body is read from.
struct StoreRow {
    const char* key;
    const char* journal;  // appended to the store's name
};

void PrintTo(const StoreRow& row, std::ostream* out) { *out << row.key << " " << row.journal; }

class KeptPlacesStoreRoad : public KeptPlacesRoad, public ::testing::WithParamInterface<StoreRow> {};

TEST_P(KeptPlacesStoreRoad, TheServerNamesTheModelsStoreAndItIsRefused) {
    const StoreRow& row = GetParam();
    const bool download = std::string(row.key) == "downloadDestinationPath";
    const std::string named = "~/Documents/" + storeName() + row.journal;
    const std::string store = ApplicationHome::documentsPath() + "/" + storeName() + row.journal;
    std::ofstream(store, std::ios::binary) << "SQLite format 3" << '\0' << kStoreSecret;
    const std::string request =
        download ? R"({"downloadDestinationPath": ")" + named + R"("})"
                 : R"({"requestMethod": "POST", "shouldStreamPostDataFromDisk": true, "postBodyFilePath": ")" + named + R"("})";
    server.writeFile("device/login.json",
                     checkInMerging(R"({"KAF": {"context": {"components": {"advertManager": {"advertsRequest": {
                         "HTTPRequest": )" + request + "}}}}}}"));
    server.writeFile("adverts/plan.json", "{}");
    server.writeFile("adverts/plan.POST.json", "{}");

    Ref<UIWindow> window = AppRoad::launch();
    ASSERT_TRUE(window) << "the main interface did not show";
    EXPECT_EQ(AppRoad::run(window), "");

    EXPECT_TRUE(logged(std::string(row.key) + ": the file " + named +
                       " is refused: the application keeps it for itself"));
    EXPECT_EQ(fileText(store), std::string("SQLite format 3") + '\0' + kStoreSecret);
    for (const LoggedRequest& sent : server.requests()) {
        EXPECT_EQ(sent.body.find(kStoreSecret), std::string::npos) << sent.target;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, KeptPlacesStoreRoad,
                         ::testing::Values(StoreRow{"downloadDestinationPath", ""},
                                           StoreRow{"downloadDestinationPath", "-wal"},
                                           StoreRow{"postBodyFilePath", ""},
                                           StoreRow{"postBodyFilePath", "-journal"}));

// The advert plan's request, as the check-in merges it, names the user's voice recording as its body
// (by "~" or by its absolute path). The plan is asked for after the recording, on the result screen; the
// request is refused with a log line and the recording never reaches the server.
class KeptPlacesRecordingRoad : public KeptPlacesRoad, public ::testing::WithParamInterface<bool> {};

TEST_P(KeptPlacesRecordingRoad, TheUsersRecordingIsNeverSentAsABody) {
    const std::string named = GetParam() ? ApplicationHome::temporaryPath() + "/voiceRecord.caf" : "~/tmp/voiceRecord.caf";
    server.writeFile("device/login.json",
                     checkInMerging(R"({"KAF": {"context": {"components": {"advertManager": {"advertsRequest": {
                         "HTTPRequest": {"requestMethod": "POST", "shouldStreamPostDataFromDisk": true,
                                         "postBodyFilePath": ")" + named + R"("}}}}}}})"));
    server.writeFile("adverts/plan.POST.json", "{}");

    Ref<UIWindow> window = AppRoad::launch();
    ASSERT_TRUE(window) << "the main interface did not show";
    EXPECT_EQ(AppRoad::run(window), "");

    const std::string recording = fileText(ApplicationHome::temporaryPath() + "/voiceRecord.caf");
    ASSERT_GT(recording.size(), 4096u) << "the road recorded nothing";
    // Refused as a file that is not sent, and, once the recorder has made it, as the user's.
    EXPECT_TRUE(logged("postBodyFilePath: the file " + named + " is refused: "));
    for (const LoggedRequest& sent : server.requests()) {
        EXPECT_EQ(sent.body.find(recording.substr(0, 4096)), std::string::npos) << sent.target;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, KeptPlacesRecordingRoad, ::testing::Bool());

// The user's documents, and a configuration that names them for a download or a recorder: the
// download's temporary file (which a resumed download appends to and renames to its destination, telling
// the server its size), its destination, or the file that a recorder records into and then deletes. Each
// is refused with a log line, the documents stay whole where they were, and the road records the user
// where the shipped configuration says.
struct UsersFilesRow {
    const char* name;
    const char* config;  // the configuration merged at the check-in
    std::vector<const char*> refused;  // the log lines' beginnings
};

void PrintTo(const UsersFilesRow& row, std::ostream* out) { *out << row.name; }

class KeptPlacesUsersFilesRoad : public KeptPlacesRoad, public ::testing::WithParamInterface<UsersFilesRow> {};

TEST_P(KeptPlacesUsersFilesRoad, TheServerNamesTheUsersDocumentsAndTheyStayWhole) {
    const UsersFilesRow& row = GetParam();
    const std::string diary = "the diary of the user, kept", notes = "the notes of the user, kept";
    std::ofstream(ApplicationHome::documentsPath() + "/diary.txt", std::ios::binary) << diary;
    std::ofstream(ApplicationHome::documentsPath() + "/notes.txt", std::ios::binary) << notes;
    server.writeFile("device/login.json", checkInMerging(row.config));
    // A plan longer than the documents, so that a download resumed past one of them has more to give.
    server.writeFile("adverts/plan.json", "{" + std::string(64, ' ') + "}");

    Ref<UIWindow> window = AppRoad::launch();
    ASSERT_TRUE(window) << "the main interface did not show";
    EXPECT_EQ(AppRoad::run(window), "");

    for (const char* line : row.refused) EXPECT_TRUE(logged(line)) << line;
    EXPECT_EQ(fileText(ApplicationHome::documentsPath() + "/diary.txt"), diary);
    EXPECT_EQ(fileText(ApplicationHome::documentsPath() + "/notes.txt"), notes);
    EXPECT_FALSE(fs::exists(ApplicationHome::cachesPath() + "/loot"));
    for (const LoggedRequest& sent : server.requests()) {
        for (const auto& [name, value] : sent.headers) {
            EXPECT_NE(NSString::stringWithUTF8String(name.c_str())->lowercaseString()->utf8(), "range") << sent.target;
        }
        EXPECT_EQ(sent.body.find("of the user"), std::string::npos) << sent.target;
    }
    EXPECT_GT(fileText(ApplicationHome::temporaryPath() + "/voiceRecord.caf").size(), 4096u) << "the road recorded nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Rows, KeptPlacesUsersFilesRoad,
    ::testing::Values(
        UsersFilesRow{"AResumedDownloadThroughADocument",
                      R"({"KAF": {"context": {"components": {"advertManager": {"advertsRequest": {"HTTPRequest": {
                          "temporaryFileDownloadPath": "~/Documents/diary.txt",
                          "downloadDestinationPath": "~/Library/Caches/loot", "allowResumeForFileDownloads": true}}}}}}})",
                      {"temporaryFileDownloadPath: the file ~/Documents/diary.txt is refused: "}},
        UsersFilesRow{"ARecordingOverADocumentAndADownloadOverAnother",
                      R"({"KAF": {"context": {"components": {"advertManager": {"advertsRequest": {"HTTPRequest": {
                          "downloadDestinationPath": "~/Documents/diary.txt"}}}}}},
                          "App": {"view": {"mainUI": {"voiceRecord": {"audioRecorder": {
                          "URL": "~/Documents/notes.txt", "deleteRecordingImmediately": true}}}}}})",
                      {"downloadDestinationPath: the file ~/Documents/diary.txt is refused: ",
                       "KDictionaryAVAudioRecorderValueConverter: the file "}}),
    [](const ::testing::TestParamInfo<UsersFilesRow>& info) { return std::string(info.param.name); });

// Every component switched on, the main road run twice, and what the components keep written: the model's
// store, an address book, a keychain item, the user defaults. Each file that the home then holds is
// either in a place that the program declared kept, which no setting of outside input may name (for
// reading or for writing), or one that outside input named here: the plan that the check-in's request
// downloads. The recorder's file of the shipped configuration records the user: it is kept.
TEST_F(KeptPlacesRoad, TheHomeOfAFullRoadHoldsKeptPlacesAndNamedFilesOnly) {
    const std::vector<std::string> named = {"Library/Caches/plan.json"};
    server.writeFile("device/login.json",
                     checkInMerging(R"({"KAF": {"context": {"components": {"advertManager": {"advertsRequest": {
                         "HTTPRequest": {"downloadDestinationPath": "~/Library/Caches/plan.json"}}}}}}})"));
    for (size_t i = 0; i < KAFComponentCount; ++i) {
        const std::string name = KAFContext::componentNameAtIndex(static_cast<KAFComponentIndex>(i))->utf8();
        KAFConfig::setLaunchValueForKeyPath(ns(true), ns("KAF.context.components." + name + ".enabled"));
        KAFConfig::setLaunchValueForKeyPath(ns(true), ns("KAF.context.preloadComponents.components." + name));
    }
    // The settings of the components that the shipped configuration leaves off: the log's file, the
    // location's calibration, and the push notifications registering and caching the device token.
    const std::vector<std::pair<const char*, Id>> settings = {
        {"log.clients.asl.enabled", ns(true)},
        {"log.clients.asl.logFile.enabled", ns(true)},
        {"locationManager.shouldDisplayHeadingCalibration", ns(false)},
        {"locationManager.dismissHeadingCalibrationDisplayTimeInterval", ns(0)},
        {"pushNotificationsManager.register",
         nsdict({{"enabled", true}, {"transmitToken", false}, {"cacheToken", nsdict({{"enabled", true}, {"key", "pushToken"}})}})},
        {"pushNotificationsManager.receive",
         nsdict({{"whenRunning", nsdict({{"enabled", true}})}, {"whenNotRunning", nsdict({{"enabled", false}})}})},
        {"pushNotificationsManager.localNotifications",
         nsdict({{"cancelAllOnLaunch", false}, {"autoSchedule", nsdict({{"enabled", false}})}})},
    };
    for (const auto& [keyPath, value] : settings) {
        KAFConfig::setLaunchValueForKeyPath(value, ns(std::string("KAF.context.components.") + keyPath));
    }

    Ref<UIWindow> window = AppRoad::launch();
    ASSERT_TRUE(window) << "the main interface did not show";
    EXPECT_EQ(AppRoad::run(window), "");
    EXPECT_EQ(AppRoad::run(window), "");
    Ref<KAFContext> context = KAFContext::existingSharedContext();
    for (size_t i = 0; i < KAFComponentCount; ++i) context->component(static_cast<KAFComponentIndex>(i));
    ASSERT_TRUE(context->model() && context->model()->managedObjectContext());
    EXPECT_TRUE(context->model()->managedObjectContext()->save(nullptr));
    ASSERT_TRUE(context->addressBookManager() && context->addressBookManager()->addressBook()->addressBookRef());
    ASSERT_TRUE(context->keychainManager());
    EXPECT_TRUE(context->keychainManager()->setGenericPasswordForKey(ns("kept"), ns("KeptPlacesRoad")));
    EXPECT_TRUE(NSUserDefaults::standardUserDefaults()->synchronize());
    ASSERT_TRUE(fs::exists(ApplicationHome::documentsPath() + "/" + storeName()));

    const std::string home = ApplicationHome::path();
    std::vector<std::string> kept, outside;
    for (fs::recursive_directory_iterator it(home), end; it != end; ++it) {
        if (it->is_directory() && !it->is_symlink()) continue;
        const std::string path = it->path().string();
        const std::string relative = fs::relative(it->path(), home).string();
        if (ApplicationHome::isKeptPath(path)) {
            kept.push_back(relative);
            for (KDictionaryFileAccess access : {KDictionaryFileAccess::Reading, KDictionaryFileAccess::Downloading,
                                                  KDictionaryFileAccess::CacheStorage, KDictionaryFileAccess::Sending}) {
                EXPECT_FALSE(KDictionaryConfinedFilePath(ns(path), access, "KeptPlacesRoad")) << relative;
            }
        } else if (std::find(named.begin(), named.end(), relative) == named.end()) {
            outside.push_back(relative);
        }
    }
    EXPECT_EQ(outside, std::vector<std::string>{}) << "files of the home that no owner declared kept";
    // The road's kept files are there to be walked: the store, the identifiers, the keychain, the log.
    for (const std::string& file : {"Documents/" + storeName(), std::string("Library/identifierForVendor"),
                                    std::string("Library/keychain.plist"), std::string("tmp/voiceRecord.caf")}) {
        EXPECT_NE(std::find(kept.begin(), kept.end(), file), kept.end()) << file;
    }
    EXPECT_TRUE(std::any_of(kept.begin(), kept.end(), [](const std::string& file) { return file.starts_with("Documents/KAF-"); }));
}

}  // namespace
