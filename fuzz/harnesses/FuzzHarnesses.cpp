/*
 * Keeps the table of harnesses by name, the process's temporary fuzz folder, the one-time setup
 * and the failure report that ends a run. fuzzHarnessNamed searches the table in order by exact
 * name. fuzzFolder makes a unique folder under /tmp on first use and keeps its path for the life
 * of the process. fuzzSetUp runs its body once: it puts the application home inside that folder
 * and registers the folder's removal at exit. fuzzFailure prints the harness and message to
 * standard error and aborts, so a failed check ends the process rather than returning.
 */
#include "fuzz/FuzzHarnesses.h"

#include <stdlib.h>

#include <array>
#include <cstdio>
#include <filesystem>

#include "App/Kit/AppClasses.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/URLFetch.h"
#include "Platform/System/ApplicationHome.h"

namespace {

// Each entry's name is what fuzzHarnessNamed compares, and the first match wins, so a duplicated
// name would hide every later entry.
constexpr std::array kHarnesses = {
    FuzzHarness{"property_list", fuzzPropertyList},
    FuzzHarness{"json", fuzzJSON},
    FuzzHarness{"encrypted_file", fuzzEncryptedFile},
    FuzzHarness{"encrypted_file_manifest", fuzzEncryptedFileManifest},
    FuzzHarness{"query_string", fuzzQueryString},
    FuzzHarness{"url", fuzzURL},
    FuzzHarness{"value_converter", fuzzValueConverter},
    FuzzHarness{"config_references", fuzzConfigReferences},
    FuzzHarness{"cryptor_streaming", fuzzCryptorStreaming},
    FuzzHarness{"nat_pmp_answer", fuzzNATPMPAnswer},
    FuzzHarness{"netlink_route", fuzzNetlinkRoute},
    FuzzHarness{"http_response_head", fuzzHTTPResponseHead},
    FuzzHarness{"http_cache_entry", fuzzHTTPCacheEntry},
    FuzzHarness{"app_server_settings", fuzzAppServerSettings},
    FuzzHarness{"image_data", fuzzImageData},
    FuzzHarness{"data_model", fuzzDataModel},
    FuzzHarness{"object_store", fuzzObjectStore},
    FuzzHarness{"model_import", fuzzModelImport},
    FuzzHarness{"address_book_store", fuzzAddressBookStore},
    FuzzHarness{"person_import", fuzzPersonImport},
    FuzzHarness{"person_image", fuzzPersonImage},
    FuzzHarness{"camera_file", fuzzCameraFile},
    FuzzHarness{"movie_file", fuzzMovieFile},
    FuzzHarness{"sound_file", fuzzSoundFile},
    FuzzHarness{"recorder_settings", fuzzRecorderSettings},
    FuzzHarness{"keychain_file", fuzzKeychainFile},
    FuzzHarness{"check_in_answer", fuzzCheckInAnswer},
    FuzzHarness{"launch_answer", fuzzLaunchAnswer},
    FuzzHarness{"store_answer", fuzzStoreAnswer},
    FuzzHarness{"terminal_script", fuzzTerminalScript},
    FuzzHarness{"video_probe", fuzzVideoProbe},
    FuzzHarness{"analytics_events", fuzzAnalyticsEvents},
    FuzzHarness{"advert_plan", fuzzAdvertPlan},
    FuzzHarness{"bezier_path", fuzzBezierPath},
    FuzzHarness{"span_clip", fuzzSpanClip},
    FuzzHarness{"gpx_track", fuzzGPXTrack},
    FuzzHarness{"push_payload", fuzzPushPayload},
    FuzzHarness{"local_notifications_file", fuzzLocalNotificationsFile},
    FuzzHarness{"net_service", fuzzNetService},
    FuzzHarness{"html_page", fuzzHTMLPage},
    FuzzHarness{"ad_network_creative", fuzzAdNetworkCreative},
    FuzzHarness{"advert_waterfall", fuzzAdvertWaterfall},
    FuzzHarness{"typed_value", fuzzTypedValue},
    FuzzHarness{"store_link", fuzzStoreLink},
    FuzzHarness{"ui_script", fuzzUIScript},
    FuzzHarness{"drawn_advert_settings", fuzzDrawnAdvertSettings},
    FuzzHarness{"kept_file", fuzzKeptFile},
};

void removeFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(fuzzFolder(), ignored);
}

}  // namespace

// The span views the constexpr table, so it stays valid for the whole process.
std::span<const FuzzHarness> fuzzHarnesses() { return kHarnesses; }

const FuzzHarness* fuzzHarnessNamed(std::string_view name) {
    for (const FuzzHarness& harness : kHarnesses) {
        if (name == harness.name) return &harness;
    }
    return nullptr;
}

const std::string& fuzzFolder() {
    static const std::string folder = [] {
        // mkdtemp replaces the X's in place, so pattern holds the made path on success; a failure
        // aborts under the setup name.
        char pattern[] = "/tmp/kestrel-fuzz-XXXXXX";
        if (!::mkdtemp(pattern)) fuzzFailure("setup", "no temporary folder");
        return std::string(pattern);
    }();
    return folder;
}

void fuzzSetUp() {
    static const bool done = [] {
        registerAppClasses();
        // Nothing that an input names is read from the network: URL reads other than of files fail at
        // once, so that no input can make a fuzzer reach a host or wait on one.
        setURLFetchNetworkHandler(nullptr);
        // Files that converters make ("~/Documents/...") land in a home of the process's own.
        if (!ApplicationHome::setPath(fuzzFolder() + "/home")) fuzzFailure("setup", "no home");
        // Registered inside the once-only block, so removal is registered a single time.
        // std::atexit handlers run only on a normal exit, so after fuzzFailure's abort the folder
        // stays behind.
        std::atexit(removeFolder);
        // Configuration errors and the like are expected by the thousand.
        NSLogSetOutput([](const std::string&) {});
        return true;
    }();
    (void)done;
}

void fuzzFailure(const char* harness, const std::string& what) {
    // Lines read fuzz_<harness>: <what>, and are flushed before abort so the message is not lost.
    std::fprintf(stderr, "fuzz_%s: %s\n", harness, what.c_str());
    std::fflush(stderr);
    std::abort();
}
