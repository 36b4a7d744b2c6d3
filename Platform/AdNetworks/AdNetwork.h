#pragma once
// The clients of the advertising networks (AdMob, Flurry, InMobi, MoPub, RevMob) and of iAd. Every client
// talks HTTP, through the project's client, to an advert network endpoint on the program's service server
// (Platform/Network/ServiceServer.h): a GET of <server>/adnetwork/<network>/banner or /interstitial
// answers a creative (the format is in tools/app-server/README.md) or an error status. One base per family (AdNetworkBanner,
// AdNetworkInterstitial) serves all six networks; what differs between networks (the path, what must
// be set up before a load, the callbacks a client makes) is one row of a table (adNetworkTraits).
// Callbacks come on the main run loop. Main thread only.

#include <cstddef>
#include <functional>
#include <string>

#include "Platform/Foundation/FoundationFwd.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/System/GeometryTypes.h"
#include "Platform/System/ResourceBudget.h"

class UIView;
class UIImage;
class UIImageView;
class UIViewController;

enum class AdNetworkKind { AdMob, Flurry, InMobi, MoPub, RevMob, IAd };
inline constexpr AdNetworkKind kAdNetworkKinds[] = {AdNetworkKind::AdMob, AdNetworkKind::Flurry, AdNetworkKind::InMobi,
                                                    AdNetworkKind::MoPub, AdNetworkKind::RevMob, AdNetworkKind::IAd};

// What a client tells its delegate.
enum class AdNetworkEvent {
    DidLoad,               // an advert arrived (again at each refresh)
    DidFail,               // no advert: the error says why
    WillPresent,           // a full-screen advert or page is about to show
    DidPresent,
    WillDismiss,           // the person closes it
    DidDismiss,
    WillLeaveApplication,  // a tap opens the advert's link outside the application
    DidUnload,             // iAd: the interstitial expired and can no longer be shown
};
inline constexpr int kAdNetworkEventCount = 8;

enum class AdNetworkFamily { Banner, Interstitial };

// One network's row of the table.
struct AdNetworkTraits {
    AdNetworkKind kind;
    const char* name;       // "admob", ...: the endpoint's path component
    const char* title;      // "AdMob", ...: for log lines
    bool needsUnitID;       // every network but iAd loads an ad unit (placement, ad space)
    bool needsSession;      // RevMob loads only once its session has started
    bool canPreventLeaving; // iAd asks its delegate before an action begins
    // The callbacks the client makes, per family: the network's own name of each event (nullptr: the
    // client never makes it).
    const char* banner[kAdNetworkEventCount];
    const char* interstitial[kAdNetworkEventCount];
};
const AdNetworkTraits& adNetworkTraits(AdNetworkKind kind);
// The callback name of the event for the family, nullptr when the network does not call it.
const char* adNetworkCallbackName(AdNetworkKind kind, AdNetworkFamily family, AdNetworkEvent event);

extern const Ref<NSString> AdNetworkErrorDomain;
enum : NSInteger {
    AdNetworkErrorNoServer = 1,        // no service server set
    AdNetworkErrorNoSession = 2,       // RevMob: the session has not started
    AdNetworkErrorBadCreative = 3,     // the answer is not a creative, or its image cannot be had
    AdNetworkErrorNoFill = 4,          // the endpoint answered an error status (the code is in userInfo "status")
    AdNetworkErrorNotConnected = 5,    // the endpoint cannot be reached
    AdNetworkErrorBusy = 6,            // a load is running, or the advert is not ready to present
};

// A creative read from an endpoint's answer: a JSON object {"image": URL, "click": URL}, both resolved
// against the answer's URL; the image URL must be http or https, the click URL may be absent. nil (and
// an AdNetworkErrorBadCreative error) for anything else. The answer is read against the server's answers'
// memory (NSJSONSerialization.h), which it takes while it is read: one whose objects do not fit in what
// is left is read no further and is no creative (a log line says so).
struct AdNetworkCreative {
    Ref<NSURL> imageURL;
    Ref<NSURL> clickURL;
};
bool AdNetworkCreativeFromAnswer(const Ref<NSData>& body, const Ref<NSURL>& answerURL, AdNetworkCreative* creative,
                                 Ref<NSError>* error);

// The advertising identifier the clients send: the text of ASIdentifierManager's identifier, so the
// networks and the application's own server see one identifier.
Ref<NSString> AdNetworkAdvertisingIdentifier();

// The identifier under which a client announces the simulator as a test device.
extern const Ref<NSString> AdNetworkSimulatorIdentifier;

// AdMob's standard banner sizes by the names the client publishes them under ("banner" 320 x 50,
// "largeBanner" 320 x 100, "mediumRectangle" 300 x 250, "fullBanner" 468 x 60, "leaderboard" 728 x 90,
// "skyscraper" 120 x 600); false for any other name.
bool AdNetworkStandardBannerSize(const Ref<NSString>& name, CGSize* size);

// What the images of the adverts that live may take together, at 4 bytes a pixel: 16 MiB, four times a
// screen of banners and an interstitial on the phone's screen at its scale.
inline constexpr size_t kAdNetworkImageMemoryBudget = size_t(16) << 20;

// The process-wide state of the networks: what each network is set up with.
class AdNetworks {
public:
    // The memory budget of the adverts' images ("the adverts' images", kAdNetworkImageMemoryBudget unless
    // set); its limit (0 restores the default), and what the images of the adverts that live take now.
    static ResourceBudget& imageBudget();
    static void setImageMemoryBudget(size_t bytes);
    static size_t imageMemoryInUse();
    // AdMob's application identifier, InMobi's account: sent with every request of the network.
    static void configure(AdNetworkKind kind, const Ref<NSString>& applicationID);
    static Ref<NSString> configuredApplicationID(AdNetworkKind kind);
    // configure, only the first time that guard is named since the last reset (a set-up made once per
    // process for each adapter class); true when it configured.
    static bool configureOnce(const char* guard, AdNetworkKind kind, const Ref<NSString>& applicationID);
    // Client-wide targeting: sent with every request of the network, under the advert's own targeting.
    // A nil value removes the key.
    static void setNetworkTargetingValue(AdNetworkKind kind, const Ref<NSString>& key, const Id& value);
    static Ref<NSDictionary> networkTargeting(AdNetworkKind kind);
    // RevMob's session: starts with the application identifier; the completion (on the main run loop)
    // has nil on success. A session that has started stays; an empty identifier fails.
    static void startSession(AdNetworkKind kind, const Ref<NSString>& applicationID,
                             std::function<void(const Ref<NSError>&)> completion);
    static bool hasSession(AdNetworkKind kind);
    // Forgets every setting (tests).
    static void reset();
};

class AdNetworkAd;

class AdNetworkAdDelegate {
public:
    virtual ~AdNetworkAdDelegate() = default;
    // Every callback the network makes for the family (see adNetworkCallbackName); error with DidFail.
    virtual void adNetworkAdDidReceiveEvent(const Ref<AdNetworkAd>& ad, AdNetworkEvent event, const Ref<NSError>& error) = 0;
    // iAd: whether an action (the tap on an advert) may begin; willLeaveApplication when it opens a link
    // outside. Refused, nothing happens.
    virtual bool adNetworkAdActionShouldBegin(const Ref<AdNetworkAd>&, bool willLeaveApplication) {
        (void)willLeaveApplication;
        return true;
    }
};

// What both families share: the network, the unit, the targeting, the load and the tap.
class AdNetworkAd : public NSObject {
    K_CLASS(AdNetworkAd, NSObject)

    AdNetworkKind kind() const { return kind_; }
    AdNetworkFamily family() const { return family_; }
    const Ref<NSString>& adUnitID() const { return adUnitID_; }
    void setAdUnitID(const Ref<NSString>& unitID) { adUnitID_ = unitID; }
    // Name to value (strings, numbers, arrays joined with ",", dictionaries as "key:value" pairs joined
    // with ","): sent as the request's query, over the network's client-wide targeting. Keys the client
    // sets itself ("unit", "id", "app") are not overridden.
    const Ref<NSDictionary>& targeting() const { return targeting_; }
    void setTargeting(const Ref<NSDictionary>& targeting) { targeting_ = targeting; }
    Weak<AdNetworkAdDelegate> delegate() const { return delegate_; }
    void setDelegate(const Weak<AdNetworkAdDelegate>& delegate) { delegate_ = delegate; }

    // Asks the endpoint for a creative and fetches its image; DidLoad or DidFail follows on the run loop.
    // The image is decoded for the view that shows it (creativeViewSize at the main screen's scale, scaled
    // to fill) within what is left of the adverts' image budget: a larger picture is shrunk as it is
    // decoded, and one that would take more than is left fails the load (AdNetworkErrorBadCreative) with a
    // log line.
    void loadAd();
    bool isLoading() const { return loading_; }
    bool isLoaded() const { return image_ != nullptr; }
    const Ref<UIImage>& image() const { return image_; }
    const Ref<NSURL>& clickURL() const { return clickURL_; }
    // The person taps the advert: iAd asks its delegate first; then the client announces that it leaves
    // the application and opens the click URL (http and https only; another scheme is refused with a
    // log line). false when nothing was opened.
    bool tap();

    ~AdNetworkAd() override;

protected:
    AdNetworkAd() = default;
    void initWithKind(AdNetworkKind kind, AdNetworkFamily family);
    // Tells the delegate, when the network makes that callback for this family.
    void report(AdNetworkEvent event, const Ref<NSError>& error = nullptr);
    virtual void creativeDidLoad() {}
    // The size in points that the creative's image is shown at: the main screen's (an interstitial is
    // presented full screen).
    virtual CGSize creativeViewSize() const;

private:
    friend class AdNetworkLoader;
    void requestEnded(const Ref<NSObject>& request);
    void fail(const Ref<NSError>& error);
    Ref<NSURL> requestURL() const;

    AdNetworkKind kind_ = AdNetworkKind::AdMob;
    AdNetworkFamily family_ = AdNetworkFamily::Banner;
    Ref<NSString> adUnitID_;
    Ref<NSDictionary> targeting_;
    Weak<AdNetworkAdDelegate> delegate_;
    Ref<NSObject> request_;  // the running HTTPRequest
    bool loading_ = false;
    bool fetchingImage_ = false;
    Ref<NSURL> pendingClickURL_;
    Ref<UIImage> image_;
    ResourceBudget::Charge imageCharge_;  // what image_ takes of the adverts' image budget
    Ref<NSURL> clickURL_;
};

// A banner: a view that shows the creative's image, scaled to the view.
class AdNetworkBanner : public AdNetworkAd {
    K_CLASS(AdNetworkBanner, AdNetworkAd)

    static Ref<AdNetworkBanner> bannerWithKind(AdNetworkKind kind, CGRect frame);
    const Ref<UIImageView>& view() const { return view_; }

protected:
    AdNetworkBanner() = default;
    void creativeDidLoad() override;
    // The view's.
    CGSize creativeViewSize() const override;

private:
    Ref<UIImageView> view_;
};

// An interstitial: presented full screen from a controller once loaded, closed by the person.
class AdNetworkInterstitial : public AdNetworkAd {
    K_CLASS(AdNetworkInterstitial, AdNetworkAd)

    static Ref<AdNetworkInterstitial> interstitialWithKind(AdNetworkKind kind);
    // Presents the creative modally from the controller; false (and a log line) when it is not loaded,
    // has unloaded or is showing.
    bool presentFromViewController(const Ref<UIViewController>& controller);
    bool isPresented() const { return presented_ != nullptr; }
    // The controller on screen while presented.
    const Ref<UIViewController>& presentedController() const { return presented_; }
    // The person closes the advert. An iAd interstitial then unloads: it is shown once.
    void close();
    // iAd: the advert expires; it cannot be presented any more.
    void unload();
    bool hasUnloaded() const { return unloaded_; }

protected:
    AdNetworkInterstitial() = default;

private:
    Ref<UIViewController> presented_;
    bool unloaded_ = false;
};

void registerAdNetworkClasses();
