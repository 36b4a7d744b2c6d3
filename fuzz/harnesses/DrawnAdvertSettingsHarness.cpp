// The settings of the advert kinds that draw themselves (web pages, alerts, action sheets), as an advert
// plan's entry gives them: the input, read as JSON, is an entry's "advert" dictionary, made into an
// advert of each such kind. Making one either works or raises the library's invalid-argument exception
// (a web kind without its page); the alert kinds are then loaded and dismissed by every button, the alert
// controller's description is a cleaned one and each of its buttons is tapped, and no link that outside
// input may not open (http, https or the application's own) is ever handed to the platform to open.
#include <string>

#include "Kestrel/Advert/KAdvert.h"
#include "Kestrel/Advert/KAdverts.h"
#include "Kestrel/Advert/KAlertControllerModalAdvert.h"
#include "Kestrel/Advert/KAlertViewModalAdvert.h"
#include "Kestrel/Advert/KActionSheetModalAdvert.h"
#include "Kestrel/Advert/KWebViewAdvert.h"
#include "Kestrel/Dictionary/KOutsideDescription.h"
#include "Kestrel/Misc/KException.h"
#include "Platform/Foundation/Foundation.h"
#include "Platform/UIKit/UIApplication.h"
#include "fuzz/FuzzHarnesses.h"
#include "fuzz/harnesses/FuzzAlerts.h"

namespace {

constexpr const char* kDrawnAdvertSettingsName = "drawn_advert_settings";

const char* const kAdvertTypes[] = {"KAdvertTypeWebView",          "KAdvertTypeWebViewModal",
                              "KAdvertTypeWebViewViewControllerModal", "KAdvertTypeAlertControllerModal",
                              "KAdvertTypeActionSheetModal", "KAdvertTypeAlertViewModal"};

// Dismisses the alert of the advert by each of its buttons and by code, running every button's action.
void pressEveryButton(const Ref<KAdvert>& advert, NSInteger buttons) {
    for (NSInteger index = -1; index < buttons; ++index) {
        if (auto alert = as<KAlertViewModalAdvert>(advert)) {
            alert->alertViewDidDismissWithButtonIndex(alert->alertView(), index);
        } else if (auto sheet = as<KActionSheetModalAdvert>(advert)) {
            sheet->actionSheetDidDismissWithButtonIndex(sheet->actionSheet(), index);
        }
    }
}

}  // namespace

int fuzzDrawnAdvertSettings(const uint8_t* data, size_t size) {
    static const bool registered = [] {
        registerAdvertClasses();
        return true;
    }();
    (void)registered;
    Id settings = NSJSONSerialization::JSONObjectWithData(NSData::dataWithBytes(data, size),
                                                          NSJSONReadingAllowFragments, nullptr);
    Ref<UIApplication> application = UIApplication::sharedApplication();
    application->setOpenURLHook([](const Ref<NSURL>& url) {
        FUZZ_CHECK(KOutsideInputMayOpenURL(url), kDrawnAdvertSettingsName, "a link that outside input may not open was opened");
        return true;
    });
    for (const char* type : kAdvertTypes) {
        Ref<KAdvert> advert;
        try {
            auto description = NSMutableDictionary::dictionary();
            description->setObjectForKey(ns(type), "type");
            if (settings) description->setObjectForKey(settings, "advert");
            advert = KAdvert::newAdvertWithDictionary(description);
        } catch (const KInvalidArgumentException&) {
            FUZZ_CHECK(std::string(type).rfind("KAdvertTypeWebView", 0) == 0, kDrawnAdvertSettingsName,
                       "an alert kind refused its settings");
            continue;
        }
        FUZZ_CHECK(advert && KAdvert::typeOfClass(advert->getClass())->isEqualToString(type), kDrawnAdvertSettingsName,
                   "the factory made another kind");
        if (auto web = as<KWebViewAdvert>(advert)) {
            FUZZ_CHECK(web->page().URL || (web->page().HTML && web->page().baseURL), kDrawnAdvertSettingsName, "a web advert without a page");
            continue;
        }
        auto modal = as<KModalAdvert>(advert);
        if (!modal || std::string(type).rfind("KAdvertTypeWebView", 0) == 0) continue;
        modal->prepareToPresent();
        if (auto alert = as<KAlertViewModalAdvert>(advert)) pressEveryButton(advert, alert->alertView()->numberOfButtons());
        if (auto sheet = as<KActionSheetModalAdvert>(advert)) pressEveryButton(advert, sheet->actionSheet()->numberOfButtons());
        if (auto controller = as<KAlertControllerModalAdvert>(advert)) {
            FUZZ_CHECK(static_cast<bool>(controller->alertController()) == controller->didFinishLoadingFirstTime(),
                       kDrawnAdvertSettingsName, "an alert controller advert loaded without its alert controller");
            FUZZ_CHECK(fuzzIsCleanAlertDescription(controller->alertControllerDictionary(), NSBundle::mainBundle()), kDrawnAdvertSettingsName,
                       "an alert controller advert kept a description that is not cleaned");
            fuzzTapEveryButton(controller->alertController());
        }
    }
    application->setOpenURLHook(nullptr);
    return 0;
}
