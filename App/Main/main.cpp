// The program: starts the platform's application loop with the process's arguments and no principal
// or delegate class, so the delegate is the class that the main interface file of the device's idiom
// names. (The platform's autorelease pool has no counterpart: references release themselves.)
//
// Its own option, taken out before the platform reads the rest: --server URL, the address of the
// application's server ("KAF.application.server.URL"), such as the stand-in tools/app-server, which
// also serves the store's product pages (its "/store/product/" path). Without it the configuration's
// address stands, http://127.0.0.1:8080.

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "App/Kit/AppClasses.h"
#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/Headless/UIApplicationMain.h"
#include "Platform/Network/NetworkClasses.h"
#include "Platform/StoreKit/SKStoreProductViewController.h"
#include "Platform/UIKit/UIApplication.h"

namespace {
constexpr const char* kServerOption = "--server";
constexpr const char* kDefaultServer = "http://127.0.0.1:8080";
constexpr const char* kServerUsage =
    "  --server URL          the application's server (http://HOST:PORT), such as tools/app-server\n";

bool isServerURL(const std::string& text) { return text.rfind("http://", 0) == 0 || text.rfind("https://", 0) == 0; }
}  // namespace

int main(int argc, char** argv) {
    registerAppClasses();
    registerNetworkClasses();
    std::vector<char*> arguments;
    bool help = false;
    std::string server = kDefaultServer;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], kServerOption) != 0) {
            help = help || std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0;
            arguments.push_back(argv[i]);
            continue;
        }
        std::string url = i + 1 < argc ? argv[++i] : "";
        while (!url.empty() && url.back() == '/') url.pop_back();
        if (!isServerURL(url)) {
            std::cerr << "--server takes an http or https URL\n" << kServerUsage;
            return 2;
        }
        KAFConfig::setLaunchValueForKeyPath(ns(url), ns("KAF.application.server.URL"));
        server = url;
    }
    SKStoreProductViewController::setStoreURL(NSURL::URLWithString(ns(server + "/store/product")));
    arguments.push_back(nullptr);
    int status = UIApplicationMain(static_cast<int>(arguments.size() - 1), arguments.data(), nullptr, nullptr);
    if (help) std::cout << kServerUsage;
    return status;
}
