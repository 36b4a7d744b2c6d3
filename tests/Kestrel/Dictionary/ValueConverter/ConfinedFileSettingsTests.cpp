// Files that descriptions name are used only inside the application's home (and, for reading, the
// bundle), whichever converter reads them, and only where their use allows: downloads in the caches, a
// cache's storage in the caches or tmp, a recorder's file in tmp or new, a file sent to a server only
// from the bundle or the caches.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "Kestrel/Dictionary/ValueConverter/KDictionaryConfinedFiles.h"
#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"
#include "Kestrel/Misc/KException.h"
#include "Kestrel/Value/KValueConverter.h"
#include "Platform/AVFoundation/AVAudioPlayer.h"
#include "Platform/AVFoundation/AVAudioRecorder.h"
#include "Platform/Foundation/Foundation.h"
#include "Platform/Network/HTTPDownloadCache.h"
#include "Platform/Network/HTTPRequest.h"
#include "Platform/UIKit/UIImage.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/SoundFixtures.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/VirtualTime.h"

namespace {

namespace fs = std::filesystem;

// A home with a link out of it to a folder "outside" beside it, and a bundle, also beside it, holding
// "sound.caf".
class ConfinedFileSettings : public VirtualTimeTest {
protected:
    void SetUp() override {
        fs::create_directories(root + "/outside");
        fs::create_directories(bundle);
        std::ofstream(root + "/outside/secret") << "x";
        std::ofstream(bundle + "/sound.caf") << "x";
        fs::create_symlink(root + "/outside", home + "/out");
        NSBundle::setMainBundle(NSBundle::bundleWithPath(ns(bundle)));
    }

    template <class T>
    static Ref<T> convert(const Id& value, const Ref<NSString>& type) {
        return KDictionaryValueConverter::convertValueToValueOfType<T>(value, type);
    }

    // The recorder that a description with this URL makes; nil when the converter refuses it.
    static Ref<AVAudioRecorder> recorder(const std::string& url) {
        try {
            return convert<AVAudioRecorder>(nsdict({{"URL", ns(url)}}), KDictionaryValueTypeAVAudioRecorder);
        } catch (const KErrorException&) {
            return nullptr;
        }
    }

    const std::string root = environment.home().root();
    const std::string home = environment.home().home();
    const std::string bundle = root + "/bundle";
};

// Downloads go only into the home's Library/Caches; the body file, which is sent, comes only from the
// bundle or the home's Library/Caches, never from what the user made (documents, recordings in tmp).
TEST_F(ConfinedFileSettings, RequestFilesResolveInsideTheCachesOrMakeNoRequest) {
    const struct {
        std::string path;
        std::string written;  // the download paths' value; "" when refused
        std::string read;     // the body file's value; "" when refused
    } cases[] = {
        {"Documents/plan.json", "", ""},
        {"~/Library/Caches/plan.json", home + "/Library/Caches/plan.json", home + "/Library/Caches/plan.json"},
        {home + "/tmp/../Library/Caches/plan.json", home + "/Library/Caches/plan.json", home + "/Library/Caches/plan.json"},
        {home + "/tmp/../Documents/plan.json", "", ""},
        {"~/tmp/take.caf", "", ""},
        {home + "/Library/Caches/../notes.json", "", ""},
        {bundle + "/sound.caf", "", bundle + "/sound.caf"},
        {"../outside/secret", "", ""},
        {"Documents/../../outside/secret", "", ""},
        {root + "/outside/secret", "", ""},
        {"out/secret", "", ""},
        {"/etc/passwd", "", ""},
        {home, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        for (const char* key : {"downloadDestinationPath", "temporaryFileDownloadPath", "postBodyFilePath"}) {
            const bool reads = std::string(key) == "postBodyFilePath";
            const std::string& expected = reads ? c.read : c.written;
            auto request = convert<HTTPRequest>(nsdict({{"URL", "http://127.0.0.1/plan"}, {key, c.path}}),
                                                KDictionaryValueTypeHTTPRequest);
            if (expected.empty()) {
                EXPECT_FALSE(request) << key;
                continue;
            }
            ASSERT_TRUE(request) << key;
            Ref<NSString> value = reads ? request->postBodyFilePath()
                                  : std::string(key) == "downloadDestinationPath" ? request->downloadDestinationPath()
                                                                                  : request->temporaryFileDownloadPath();
            EXPECT_EQ(value->utf8(), expected) << key;
        }
    }
}

TEST_F(ConfinedFileSettings, ImagesAndSoundsAreReadInsideTheHomeOrTheBundleOnly) {
    for (const std::string& folder : {home + "/Documents", bundle, root + "/outside"}) {
        ASSERT_TRUE(writePNG(plainImage(2, 2, 1, 0x00FF00FF), folder + "/dot.png"));
        ASSERT_TRUE(writeSineFile(folder + "/tone.wav", 0.5));
    }
    const struct {
        std::string folder;
        bool read;
    } cases[] = {
        {home + "/Documents", true},
        {home + "/tmp/../Documents", true},
        {bundle, true},
        {root + "/outside", false},
        {home + "/out", false},  // a link out of the home
        {home + "/../outside", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        Ref<NSURL> image = NSURL::fileURLWithPath(ns(c.folder + "/dot.png"));
        EXPECT_EQ(convert<UIImage>(image, KDictionaryValueTypeUIImage) != nullptr, c.read);
        EXPECT_EQ(KValueConverter_convert<UIImage>(image) != nullptr, c.read);
        EXPECT_EQ(KValueConverter_convert<UIImage>(ns("file://" + c.folder + "/dot.png")) != nullptr, c.read);
        auto sound = nsdict({{"URL", ns(c.folder + "/tone.wav")}});
        if (c.read) {
            EXPECT_TRUE(convert<AVAudioPlayer>(sound, KDictionaryValueTypeAVAudioPlayer));
        } else {
            EXPECT_THROW(convert<AVAudioPlayer>(sound, KDictionaryValueTypeAVAudioPlayer), KErrorException);
        }
    }
}

TEST_F(ConfinedFileSettings, NoFolderIsMadeThroughALinkOutOfTheHome) {
    fs::create_symlink(root + "/outside", home + "/Documents/linked");
    EXPECT_FALSE(convert<NSURL>(ns("~/Documents/linked/new/x"), KDictionaryValueTypeNSURL));
    EXPECT_FALSE(fs::exists(root + "/outside/new"));
    Ref<NSURL> inside = convert<NSURL>(ns("~/Documents/new/x"), KDictionaryValueTypeNSURL);
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->path()->utf8(), home + "/Documents/new/x");
    EXPECT_TRUE(fs::is_directory(home + "/Documents/new"));
}

TEST_F(ConfinedFileSettings, ACacheStoresInTheCachesOrTmpOnly) {
    auto storage = [](const std::string& path) {
        auto cache = convert<HTTPDownloadCache>(nsdict({{"storagePath", path}}), KDictionaryValueTypeHTTPDownloadCache);
        return cache ? cache->storagePath()->utf8() : std::string("nil");
    };
    EXPECT_EQ(storage("~/Library/Caches/answers"), home + "/Library/Caches/answers");
    EXPECT_EQ(storage("answers"), home + "/tmp/answers");
    for (const std::string& path : {root + "/outside", home + "/out/cache", bundle + "/cache", std::string("~"),
                                    std::string("~/Documents/answers"), std::string("~/Library/answers"),
                                    std::string("~/tmp")}) {
        EXPECT_EQ(storage(path), "nil") << path;
    }
}

// The files that the program keeps for itself are read back at its next launch: no description reads or
// replaces them, nor makes a cache of a folder that holds them, whichever way it names them.
TEST_F(ConfinedFileSettings, TheFilesTheProgramKeepsForItselfAreRefused) {
    fs::create_symlink(home + "/Library", home + "/Documents/lib");
    const std::string kept[] = {
        "~/Library/Preferences/org.kestrel.app.plist",
        "~/Library/AdNetworks/AdvertisingIdentifier",
        home + "/Library/identifierForVendor",
        "~/Documents/../Library/RemoteNotificationDeviceToken",
        "~/Library/LocalNotifications.plist",
        "~/Library/keychain.plist",
        "~/Documents/lib/keychain.key",  // through a link
        "~/Library/keychain.key.unreadable-1400000000",
        "~/tmp/../Library/Caches/Analytics/flurry.json",
        "~/Library/Caches/HTTPDownloadCache/entry",
        "~/Library/AddressBook/AddressBook.sqlitedb",
        "~/Documents/org.kestrel.app.sqlite-wal",  // the model's store, which this program cannot open
        "~/Library",  // a folder that holds them
        "~/Library/Caches",
    };
    for (const std::string& path : kept) {
        SCOPED_TRACE(path);
        for (const char* key : {"downloadDestinationPath", "temporaryFileDownloadPath", "postBodyFilePath"}) {
            EXPECT_FALSE(convert<HTTPRequest>(nsdict({{"URL", "http://127.0.0.1/plan"}, {key, path}}),
                                              KDictionaryValueTypeHTTPRequest))
                << key;
        }
        EXPECT_FALSE(convert<HTTPDownloadCache>(nsdict({{"storagePath", path}}), KDictionaryValueTypeHTTPDownloadCache));
    }
    // Their neighbours are the caches' as before.
    for (const std::string& path : {std::string("~/Library/Caches/plan.json"), std::string("~/Library/Caches/AnalyticsOld"),
                                    std::string("~/Library/Caches/HTTPDownloadCachex")}) {
        EXPECT_TRUE(convert<HTTPRequest>(nsdict({{"URL", "http://127.0.0.1/plan"}, {"downloadDestinationPath", path}}),
                                         KDictionaryValueTypeHTTPRequest))
            << path;
    }
}

// A recorder's file records the user: once a recorder is made for it, it is kept as the program's own
// places are (no download, body or image names it), while a recorder may record into it again. A recorder
// never records over another kept place.
TEST_F(ConfinedFileSettings, ARecordersFileIsKeptForTheUser) {
    const std::string take = "~/tmp/ConfinedFileSettings-take.caf";
    ASSERT_TRUE(recorder(take));
    for (const char* key : {"downloadDestinationPath", "temporaryFileDownloadPath", "postBodyFilePath"}) {
        EXPECT_FALSE(convert<HTTPRequest>(nsdict({{"URL", "http://127.0.0.1/plan"}, {key, ns(take)}}),
                                          KDictionaryValueTypeHTTPRequest))
            << key;
        EXPECT_FALSE(convert<HTTPRequest>(nsdict({{"URL", "http://127.0.0.1/plan"}, {key, ns(home + "/tmp/ConfinedFileSettings-take.caf")}}),
                                          KDictionaryValueTypeHTTPRequest))
            << key;
    }
    EXPECT_FALSE(KDictionaryConfinedFilePath(ns(take), KDictionaryFileAccess::Reading, "ConfinedFileSettings"));
    EXPECT_TRUE(recorder(take)) << "the recorder's own file is recorded into again";
    EXPECT_TRUE(recorder(home + "/tmp/ConfinedFileSettings-take.caf"));
    EXPECT_FALSE(recorder("~/Library/Preferences/ConfinedFileSettings.caf"));
    EXPECT_FALSE(recorder("~/Library/keychain.key"));
}

// Each use of a named file against the places it may name. A download, a cache or a recorder writes
// only a new file or one in the places that hold nothing of the user's; nothing that the user has (a
// document, a file a link in the caches leads to, a kept place) is taken for any use, and what a
// refused setting names is left as it was. Every use names a file of its own, so that what one use
// made (a recording, a cache's storage) does not decide another's answer.
TEST_F(ConfinedFileSettings, EachUseNamesOnlyThePlacesItMayChange) {
    enum Use { Destination, Temporary, Storage, Recorder, Sending, UseCount };
    static const char* const useNames[UseCount] = {"destination", "temporary", "storage", "recorder", "sending"};
    enum Found { Nothing, UsersFile, LinkToDocument };
    const struct {
        const char* what;
        std::string path;  // "<use>" stands for the use's name
        Found found;
        bool allowed[UseCount];
    } cases[] = {
        {"an existing document", "~/Documents/notes-<use>.txt", UsersFile, {false, false, false, false, false}},
        {"a new file in Documents", "~/Documents/take-<use>.caf", Nothing, {false, false, false, true, false}},
        {"a new file in Library", home + "/Library/take-<use>.caf", Nothing, {false, false, false, true, false}},
        {"a new file at the home's top", home + "/take-<use>.caf", Nothing, {false, false, false, false, false}},
        {"a recording in the caches", "~/Library/Caches/voiceRecord-<use>.caf", Nothing, {true, true, true, false, true}},
        {"a file in tmp", "~/tmp/take-<use>.caf", UsersFile, {false, false, true, true, false}},
        {"a link in the caches to a document", "~/Library/Caches/link-<use>", LinkToDocument,
         {false, false, false, false, false}},
        {"a kept place", "~/Library/Preferences/<use>.plist", Nothing, {false, false, false, false, false}},
    };
    const std::string usersText = "what the user wrote";
    for (const auto& c : cases) {
        for (int use = 0; use < UseCount; ++use) {
            std::string named = c.path;
            named.replace(named.find("<use>"), 5, useNames[use]);
            SCOPED_TRACE(std::string(c.what) + ", " + useNames[use] + ": " + named);
            const std::string file = named.starts_with("~") ? home + named.substr(1) : named;
            const std::string document = home + "/Documents/linked-" + std::string(useNames[use]) + ".txt";
            if (c.found == UsersFile) std::ofstream(file) << usersText;
            if (c.found == LinkToDocument) {
                std::ofstream(document) << usersText;
                fs::create_symlink(document, file);
            }
            const char* const requestKeys[UseCount] = {"downloadDestinationPath", "temporaryFileDownloadPath", nullptr,
                                                       nullptr, "postBodyFilePath"};
            bool made = false;
            if (use == Storage) {
                made = convert<HTTPDownloadCache>(nsdict({{"storagePath", named}}), KDictionaryValueTypeHTTPDownloadCache) != nullptr;
            } else if (use == Recorder) {
                made = recorder(named) != nullptr;
            } else {
                made = convert<HTTPRequest>(nsdict({{"URL", "http://127.0.0.1/plan"}, {requestKeys[use], named}}),
                                            KDictionaryValueTypeHTTPRequest) != nullptr;
            }
            EXPECT_EQ(made, c.allowed[use]);
            // Only a recorder writes as it is made: a new file, or over a file in tmp.
            const bool written = use == Recorder && made;
            switch (c.found) {
                case Nothing:
                    EXPECT_EQ(fs::exists(file), written);
                    break;
                case UsersFile: {
                    std::ifstream in(file);
                    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
                    EXPECT_EQ(text == usersText, !written);
                    break;
                }
                case LinkToDocument: {
                    EXPECT_TRUE(fs::is_symlink(file));
                    std::ifstream in(document);
                    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), usersText);
                    break;
                }
            }
        }
    }
}

// A download cache clears its storage: no recorder records inside a storage that a cache took, and no
// cache takes a storage that holds a recording, whichever comes first.
TEST_F(ConfinedFileSettings, NoCacheStoresWhereARecorderRecords) {
    auto storage = [](const std::string& path) {
        return convert<HTTPDownloadCache>(nsdict({{"storagePath", path}}), KDictionaryValueTypeHTTPDownloadCache);
    };
    Ref<HTTPDownloadCache> cache = storage("ConfinedFileSettings-answers");
    ASSERT_TRUE(cache);
    EXPECT_FALSE(recorder("~/tmp/ConfinedFileSettings-answers/SessionStore/take.caf"));
    EXPECT_FALSE(recorder("~/tmp/ConfinedFileSettings-answers"));
    cache->clearCachedResponsesForStoragePolicy(HTTPCacheForSessionDurationCacheStoragePolicy);

    ASSERT_TRUE(recorder("~/tmp/ConfinedFileSettings-held/PermanentStore/take.caf"));
    EXPECT_FALSE(storage("ConfinedFileSettings-held"));
    EXPECT_FALSE(storage("~/tmp/ConfinedFileSettings-held/PermanentStore"));
    EXPECT_TRUE(fs::exists(home + "/tmp/ConfinedFileSettings-held/PermanentStore/take.caf"));
    EXPECT_TRUE(storage("ConfinedFileSettings-beside"));
}

}  // namespace
