// The person taps an advert: its click link is opened outside the application, http and https only.
#include "Platform/AdNetworks/AdNetwork.h"
#include "Platform/AdNetworks/AdNetworkSupport.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIKitLog.h"

// Tapping works only with a loaded image and a click link of http or https. Networks whose traits
// allow it ask the delegate first, and no delegate means no veto. WillLeaveApplication is reported
// before the link opens, and openURL's result is returned.
bool AdNetworkAd::tap() {
    if (!image_) return false;
    const AdNetworkTraits& traits = adNetworkTraits(kind_);
    if (!clickURL_) return false;
    if (!adNetworkIsWebURL(clickURL_)) {
        UIKitLog("%s: refused to open %@ (only http and https links are opened)", traits.title, clickURL_->absoluteString());
        return false;
    }
    if (traits.canPreventLeaving) {
        auto delegate = delegate_.lock();
        if (delegate && !delegate->adNetworkAdActionShouldBegin(self<AdNetworkAd>(), true)) return false;
    }
    Ref<NSURL> url = clickURL_;
    report(AdNetworkEvent::WillLeaveApplication);
    return UIApplication::sharedApplication()->openURL(url);
}
