#pragma once
// The fixture of the tests of the advert kinds that draw themselves: a key window whose root controller
// contains the adverts, the stand-in application server (with the store's product 7), the links that the
// application was asked to open, the console's lines, and the names of the notifications that an advert
// posts ("+error" when one carries an error, "+animated=N" for the modal events' flag).

#include <string>
#include <vector>

#include "Kestrel/Advert/KAdvert.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"
#include "tests/support/AppServer.h"
#include "tests/support/UITestCase.h"

class DrawnAdvertTest : public UITestCase {
protected:
    void SetUp() override;
    void TearDown() override;

    void record(const Ref<KAdvert>& advert);
    // Whether a recorded name is there, and how many times.
    size_t count(const std::string& name) const;
    // Whether a console line holds the text.
    bool logged(const std::string& text) const;
    // The description of the kind with its own settings (under "advert" then the type) and the general ones.
    static Ref<NSMutableDictionary> description(const char* type, const Ref<NSDictionary>& own,
                                                const Ref<NSDictionary>& general = nullptr);
    // The store product settings of item 7, which the server has.
    static Ref<NSDictionary> storeProduct();
    // The colour 0xRRGGBB of a point of the window as rendered at scale 1.
    uint32_t windowPixel(int x, int y) const;

    AppServer server;
    Ref<UIWindow> window;
    Ref<UIViewController> root;
    std::vector<std::string> posted;
    std::vector<std::string> opened;
    std::vector<std::string> lines;
    Id observer;
};
