// The program: starts the platform's application loop with the process's arguments and no principal
// or delegate class, so the delegate is the class that the main interface file of the device's idiom
// names. (The platform's autorelease pool has no counterpart: references release themselves.)
//
// Its own option, taken out before the platform reads the rest: --server URL, the address of the
// application's server, such as the stand-in tools/app-server, by default http://127.0.0.1:8080. It is
// set once, as the platform's service server (Platform/Network/ServiceServer.h), which every user reads:
// the configuration's "KAF.application.server.URL", the store's product pages (its "/store/product/"
// path) and the advertising networks (its "/adnetwork/" paths).

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "App/Kit/AppClasses.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/Headless/UIApplicationMain.h"
#include "Platform/Network/NetworkClasses.h"
#include "Platform/Network/ServiceServer.h"
#include "Platform/UIKit/UIApplication.h"

namespace {
constexpr const char* kServerOption = "--server";
constexpr const char* kDefaultServer = "http://127.0.0.1:8080";
constexpr const char* kServerUsage =
    "  --server URL          the application's server (http://HOST:PORT), such as tools/app-server\n";
}  // namespace

int main(int argc, char** argv) {
    // Before anything is opened: closed standard descriptors are taken by /dev/null, and what the program
    // makes is the user's alone.
    if (!UIApplicationPrepareProcess()) return 2;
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
        std::string message;
        if (!UIApplicationArguments::takeValue(argc, argv, i, server, message)) {
            std::cerr << message << "\n" << kServerUsage;
            return 2;
        }
    }
    Ref<NSURL> url = NSURL::URLWithString(ns(server));
    if (!url || !ServiceServer::setURL(url)) {
        std::cerr << "--server takes an http or https URL\n" << kServerUsage;
        return 2;
    }
    arguments.push_back(nullptr);
    int status = UIApplicationMain(static_cast<int>(arguments.size() - 1), arguments.data(), nullptr, nullptr);
    if (help) std::cout << kServerUsage;
    return status;
}
