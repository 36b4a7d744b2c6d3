#include "tests/Kestrel/Advert/DrawnAdvertTest.h"

#include <algorithm>

#include "Platform/CoreGraphics/CGImage.h"
#include "Platform/Foundation/Foundation.h"
#include "Platform/Network/HTTPTransferEngine.h"
#include "Platform/Network/ServiceServer.h"
#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UIScreen.h"

void DrawnAdvertTest::SetUp() {
    server.writeFile("store/product/7.json", R"({"id": 7, "title": "Kite"})");
    ServiceServer::setURL(server.url(""));
    // Each link the application is asked to open is kept as its full string.
    UIApplication::sharedApplication()->setOpenURLHook([this](const Ref<NSURL>& url) {
        opened.push_back(url->absoluteString()->utf8());
        return true;
    });
    NSLogSetOutput([this](const std::string& text) { lines.push_back(text); });
    window = UIWindow::windowWithFrame(UIScreen::mainScreen()->bounds());
    root = UIViewController::controller();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    // The same observer token is used for every advert passed to record.
    observer = NSMutableDictionary::dictionary();
}

void DrawnAdvertTest::TearDown() {
    // The output stops writing into this fixture's lines, and the transfers end before its server stops.
    NSLogSetOutput(nullptr);
    HTTPTransferEngine::main().reset();
}

void DrawnAdvertTest::record(const Ref<KAdvert>& advert) {
    advert->notificationCenter()->addObserver(
        observer,
        [this](const Ref<NSNotification>& note) {
            std::string name = note->name()->utf8();
            if (const Ref<NSDictionary>& info = note->userInfo()) {
                if (info->objectForKey("error")) name += "+error";
                if (Id animated = info->objectForKey("animated")) name += "+animated=" + animated->description()->utf8();
            }
            posted.push_back(name);
        },
        nullptr, advert);
}

size_t DrawnAdvertTest::count(const std::string& name) const {
    // The match is exact, so "X+error" is not counted as "X".
    return size_t(std::count(posted.begin(), posted.end(), name));
}

bool DrawnAdvertTest::logged(const std::string& text) const {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

Ref<NSMutableDictionary> DrawnAdvertTest::description(const char* type, const Ref<NSDictionary>& own,
                                                      const Ref<NSDictionary>& general) {
    // The general settings are copied, so the caller's dictionary is left unchanged. For example,
    // description("T", own) gives {"type": "T", "advert": {"T": own}}.
    auto advert = general ? NSMutableDictionary::dictionaryWithDictionary(general) : NSMutableDictionary::dictionary();
    if (own) advert->setObjectForKey(own, type);
    return nsdict({{"type", type}, {"advert", advert}});
}

Ref<NSDictionary> DrawnAdvertTest::storeProduct() {
    return nsdict({{"parameters", nsdict({{"itunesItemIdentifier", 7}})}});
}

uint32_t DrawnAdvertTest::windowPixel(int x, int y) const {
    Ref<UIImage> image = UIViewRenderImage(window, 1);
    // Shifting out the lowest byte leaves the three colour bytes, so 0xFF0000FF becomes 0xFF0000.
    return image->CGImage()->pixelAt(x, y) >> 8;
}
