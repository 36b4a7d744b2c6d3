/*
 * Fixture for network advert tests. The constructor registers the advert classes, points the
 * service at the local server, writes a red PNG creative, and captures opened URLs and log lines.
 * The serve helpers write an ad network's endpoint files. record subscribes to one advert's
 * notifications and turns their names into short events that posted and waitFor search. Call
 * record before the advert starts loading, or its early events are missed.
 */
#include "Platform/Network/ServiceServer.h"
#include "tests/Kestrel/Advert/NetworkAdvertFixture.h"

#include <algorithm>

#include "Kestrel/Advert/KAdverts.h"
#include "Platform/Foundation/Foundation.h"
#include "Platform/UIKit/UIApplication.h"
#include "tests/support/ImageFixtures.h"

NetworkAdvertTest::NetworkAdvertTest() {
    registerAdvertClasses();
    ServiceServer::setURL(server.url("/"));
    Ref<NSData> png = UIImagePNGRepresentation(plainImage(32, 5, 1, 0xFF0000FF));
    server.writeFile("creative/ad.png", std::string(reinterpret_cast<const char*>(png->bytes()), png->length()));
    UIApplication::sharedApplication()->setOpenURLHook([this](const Ref<NSURL>& url) {
        opened.push_back(url->absoluteString()->utf8());
        return true;
    });
    NSLogSetOutput([this](const std::string& text) { logged.push_back(text); });
    observer = NSMutableDictionary::dictionary();
}

// The output stops writing into this fixture before its lines go; the environment resets the networks.
NetworkAdvertTest::~NetworkAdvertTest() { NSLogSetOutput(nullptr); }

// Gives the endpoint path without an extension. Banner uses "/banner" and every other family uses
// "/interstitial", so "adnetwork/<name>/banner" takes ".json" or ".settings" after it.
std::string NetworkAdvertTest::endpoint(AdNetworkKind kind, AdNetworkFamily family) {
    return std::string("adnetwork/") + adNetworkTraits(kind).name +
           (family == AdNetworkFamily::Banner ? "/banner" : "/interstitial");
}

// The ".json" file points at the PNG written in the constructor, and the ".settings" file carries
// the given HTTP status.
void NetworkAdvertTest::serve(AdNetworkKind kind, AdNetworkFamily family, int status) {
    std::string path = endpoint(kind, family);
    server.writeFile(path + ".json", R"({"image": "/creative/ad.png", "click": "https://ads.test/landing"})");
    server.writeFile(path + ".settings", R"({"status": )" + std::to_string(status) + "}");
}

void NetworkAdvertTest::serveNothing(AdNetworkKind kind, AdNetworkFamily family) {
    server.writeFile(endpoint(kind, family) + ".settings", R"({"answer": "none"})");
}

void NetworkAdvertTest::record(const Ref<KAdvert>& advert) {
    advert->notificationCenter()->addObserver(
        observer,
        [this](const Ref<NSNotification>& note) {
            std::string name = note->name()->utf8();
            // Strips the first prefix that matches and the trailing "Notification", so
            // "KModalAdvertDidPresentNotification" becomes "DidPresent".
            for (const char* prefix : {"KModalAdvert", "KAdvert"}) {
                if (name.rfind(prefix, 0) == 0) {
                    name.erase(0, std::string(prefix).size());
                    break;
                }
            }
            name.erase(name.size() - std::string("Notification").size());
            // A failure carrying an error in its userInfo is recorded as, for example,
            // "DidFailToLoad+error".
            if (note->userInfo() && note->userInfo()->objectForKey("error")) name += "+error";
            events.push_back(name);
            notifications.push_back(note);
        },
        nullptr, advert);
}

bool NetworkAdvertTest::posted(const std::string& name) const {
    return std::find(events.begin(), events.end(), name) != events.end();
}

// Spins the run loop until the event appears, and returns whether it did.
bool NetworkAdvertTest::waitFor(const std::string& name) {
    return AppServer::runUntil([&] { return posted(name); });
}
