/*
 * Implements the advert base: a class-to-type registry used by the factory, creation of an advert
 * and its settings, the lifecycle of the store product sheet, and event notifications. The factory
 * walks advertClassNames in order, asks each existing subclass for its type through the registry,
 * and initialises the first match with the whole description. storeProductViewController makes the
 * sheet lazily, and the sheet's load completion reports back only while that same sheet is still
 * held. Each dismissal releases the sheet and starts a fresh load. Events post on the advert's own
 * centre, and the first finish and first failure also post a first-time notification.
 */
#include "Kestrel/Advert/KAdvert.h"

#include <map>
#include <mutex>
#include <utility>

#include "Kestrel/Advert/KAdvertSettings.h"
#include "Kestrel/Misc/KException.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"

K_DEFINE_CLASS(KAdvert)

const Ref<NSString> KAdvertDidStartLoadingNotification = ns("KAdvertDidStartLoadingNotification");
const Ref<NSString> KAdvertDidFinishLoadingNotification = ns("KAdvertDidFinishLoadingNotification");
const Ref<NSString> KAdvertDidFinishLoadingFirstTimeNotification =
    ns("KAdvertDidFinishLoadingFirstTimeNotification");
const Ref<NSString> KAdvertDidFailToLoadNotification = ns("KAdvertDidFailToLoadNotification");
const Ref<NSString> KAdvertDidFailToLoadFirstTimeNotification =
    ns("KAdvertDidFailToLoadFirstTimeNotification");
const Ref<NSString> KAdvertWillLeaveApplicationNotification = ns("KAdvertWillLeaveApplicationNotification");
const Ref<NSString> KAdvertStoreProductWillStartLoadingNotification =
    ns("KAdvertStoreProductWillStartLoadingNotification");
const Ref<NSString> KAdvertStoreProductDidFinishLoadingNotification =
    ns("KAdvertStoreProductDidFinishLoadingNotification");
const Ref<NSString> KAdvertStoreProductDidFailToLoadNotification =
    ns("KAdvertStoreProductDidFailToLoadNotification");

namespace {

// Maps each registered class to the function that answers its type string; the mutex serialises
// registration and lookup.
struct TypeTable {
    std::mutex mutex;
    std::map<const NSClass*, KAdvert::TypeFunction> functions;
};

// A function-local static, so the table exists on first use even if a kind registers during
// another file's static initialisation.
TypeTable& typeTable() {
    static TypeTable table;
    return table;
}

}  // namespace

// --- The kinds and the factory --------------------------------------------------------------------

void KAdvert::setTypeFunctionForClass(const Class& cls, TypeFunction type) {
    TypeTable& table = typeTable();
    std::lock_guard lock(table.mutex);
    // Registering the same class again replaces its earlier function.
    table.functions[cls.get()] = type;
}

Ref<NSString> KAdvert::typeOfClass(const Class& cls) {
    TypeFunction function = nullptr;
    {
        TypeTable& table = typeTable();
        std::lock_guard lock(table.mutex);
        // Climbs the superclass chain, so a subclass with no entry of its own answers its nearest
        // registered ancestor's type; it stops at the first hit or at a null superclass.
        for (const NSClass* c = cls.get(); c && !function; c = c->superclass().get()) {
            auto it = table.functions.find(c);
            if (it != table.functions.end()) function = it->second;
        }
    }
    // The scope above has already released the lock, so neither the raise nor the type function
    // runs while holding the table's mutex.
    if (!function)
        KAbstractMethodException::exceptionWithMethod("type", classObject(), cls.get(), nullptr).raise();
    return function();
}

const std::vector<std::string>& KAdvert::advertClassNames() {
    // Order decides ties: when two kinds answer the same type string, the factory makes the one
    // listed first.
    static const std::vector<std::string> names = {
        "KWebViewAdvert",
        "KWebViewModalAdvert",
        "KWebViewViewControllerModalAdvert",
        "KAlertControllerModalAdvert",
        "KActionSheetModalAdvert",
        "KAlertViewModalAdvert",
        "KMultipleAdvertViewAdvert",
        "KAdMobViewAdvert",
        "KAdMobInterstitialAdvert",
        "KFlurryViewAdvert",
        "KFlurryInterstitialAdvert",
        "KIAdViewAdvert",
        "KIAdInterstitialAdvert",
        "KInMobiViewAdvert",
        "KInMobiInterstitialAdvert",
        "KMoPubViewAdvert",
        "KMoPubInterstitialAdvert",
        "KRevMobViewAdvert",
        "KRevMobInterstitialAdvert",
        "KSOMAViewAdvert",
        "KSOMAInterstitialAdvert",
    };
    return names;
}

Ref<KAdvert> KAdvert::newAdvertWithDictionary(const Ref<NSDictionary>& dictionary) {
    // A nil dictionary, a missing key or a non-string value all reach the raise at the end.
    Id type = dictionary ? dictionary->objectForKey("type") : nullptr;
    if (auto text = as<NSString>(type)) {
        for (const std::string& name : advertClassNames()) {
            Class cls = NSClassFromString(name);
            // Only classes of the family can answer a type.
            if (!cls || !cls->isSubclassOfClass(classObject()) || !cls->canAlloc()) continue;
            if (!typeOfClass(cls)->isEqualToString(text)) continue;
            // Only allocated here; the advert is usable only after initWithDictionary below
            // succeeds.
            auto advert = as<KAdvert>(cls->alloc());
            try {
                advert->initWithDictionary(dictionary);
            } catch (const NSException&) {
                throw;
            } catch (const std::exception& exception) {
                // The description comes from the server: whatever a kind or a converter throws while reading
                // it reaches the caller as the library's exception, which callers of the factory handle.
                KInvalidArgumentException::exceptionWithReason(
                    NSString::stringWithFormat("%s cannot be made from its description: %s", cls->name(),
                                               exception.what()),
                    nullptr)
                    .raise();
            }
            // The first match returns, and later names are never tried.
            return advert;
        }
    }
    // Reached when no class matched or there was no string "type"; the value that was found,
    // possibly nil, is reported.
    KInvalidArgumentException::exceptionWithArgumentName("dictionary.type", type, classObject().get(),
                                                         "newAdvertWithDictionary:", nullptr)
        .raise();
}

// --- Creation ---------------------------------------------------------------------------------------

void KAdvert::init() {
    // Going through settingsClass means a subclass that overrides it gets its own settings type
    // even from plain init.
    settings_ = as<KAdvertSettings>(settingsClass()->alloc());
    settings_->init();
    didFinishLoadingFirstTime_ = false;
    didFailToLoadFirstTime_ = false;
}

void KAdvert::initWithDictionary(const Ref<NSDictionary>& dictionary) {
    // init's empty settings stay in place unless the read below completes, because settings_ is
    // assigned only after it.
    init();
    // With no key window, the containing view controller stays unset until
    // setContainingViewController is called, and present and dismiss then do nothing.
    if (Ref<UIWindow> window = UIApplication::sharedApplication()->keyWindow()) {
        containingViewController_ = window->rootViewController();
    }
    auto settings = as<KAdvertSettings>(settingsClass()->alloc());
    settings->initWithDictionary(dictionary ? as<NSDictionary>(dictionary->objectForKey("advert")) : nullptr);
    settings_ = settings;
}

KAdvert::~KAdvert() = default;

Class KAdvert::settingsClass() const {
    return KAdvertSettings::classObject();
}

Ref<NSDictionary> KAdvert::userInfo() const {
    return settings_ ? settings_->userInfo() : nullptr;
}

void KAdvert::post(const Ref<NSString>& name, const Ref<NSDictionary>& userInfo) {
    // The centre is only looked up, never created here, so events posted before anyone asks for it
    // reach no one.
    if (const Ref<NSNotificationCenter>& center = existingNotificationCenter()) {
        center->postNotificationName(name, self(), userInfo);
    }
}

// --- The store's product sheet ---------------------------------------------------------------------

Ref<SKStoreProductViewController> KAdvert::storeProductViewController() {
    // Returns the held sheet if there is one, or nil when the settings name no store product; only
    // in the remaining case is a new sheet made.
    if (storeProductViewController_ || !settings_ || !settings_->storeProductParameters()) {
        return storeProductViewController_;
    }
    Ref<SKStoreProductViewController> sheet = SKStoreProductViewController::controller();
    sheet->setDelegate(weakSelf<KAdvert>());
    // Stored before loading starts, so the completion's identity check can match it.
    storeProductViewController_ = sheet;
    Ref<NSDictionary> parameters =
        SKStoreProductParametersWithDescription(settings_->storeProductParameters());
    // Clears canPresent before the load begins, so callers wait for the finish notification.
    storeProductWillStartLoading();
    // The sheet keeps its completion until the load ends; holding the advert weakly there keeps the two
    // from owning each other. A sheet released meanwhile reports nothing.
    Weak<KAdvert> weak = weakSelf<KAdvert>();
    Weak<SKStoreProductViewController> weakSheet = sheet;
    sheet->loadProductWithParameters(parameters, [weak, weakSheet](bool result, const Ref<NSError>& error) {
        Ref<KAdvert> me = weak.lock();
        // Drops a completion whose advert is gone or whose sheet has been replaced after a
        // dismissal, so a stale load never sets canPresent for the new sheet.
        if (!me || me->storeProductViewController_ != weakSheet.lock()) return;
        if (result) {
            me->storeProductDidFinishLoading();
        } else {
            me->storeProductDidFailToLoadWithError(error);
        }
    });
    return storeProductViewController_;
}

void KAdvert::presentStoreProductViewController(bool animated, std::function<void()> completion) {
    Ref<SKStoreProductViewController> sheet = storeProductViewController();
    K_ASSERT(sheet, "Store product view controller not defined");
    // With no containing view controller, nothing is presented and the completion is never called.
    if (Ref<UIViewController> containing = containingViewController()) {
        containing->presentViewController(sheet, animated, std::move(completion));
    }
}

void KAdvert::dismissStoreProductViewController(bool animated, std::function<void()> completion) {
    K_ASSERT(storeProductViewController(), "Store product view controller not defined");
    Ref<UIViewController> containing = containingViewController();
    if (!containing) return;
    Weak<KAdvert> weak = weakSelf<KAdvert>();
    containing->dismissViewControllerAnimated(animated, [weak, completion = std::move(completion)] {
        Ref<KAdvert> me = weak.lock();
        if (!me) return;
        // Releasing the dismissed sheet and asking for another starts a fresh load of the same
        // product; canPresent stays false until that load finishes.
        me->storeProductViewController_ = nullptr;
        me->storeProductViewController();
        // The caller's completion runs after the reload has started, and not at all if the advert
        // is gone.
        if (completion) completion();
    });
}

void KAdvert::storeProductWillStartLoading() {
    canPresentStoreProductViewController_ = false;
    post(KAdvertStoreProductWillStartLoadingNotification);
}

void KAdvert::storeProductDidFinishLoading() {
    canPresentStoreProductViewController_ = true;
    post(KAdvertStoreProductDidFinishLoadingNotification);
}

void KAdvert::storeProductDidFailToLoadWithError(const Ref<NSError>& error) {
    // A failure leaves canPresent false, as it was set when the load started.
    post(KAdvertStoreProductDidFailToLoadNotification, error ? nsdict({{"error", error}}) : nullptr);
}

void KAdvert::productViewControllerDidFinish(const Ref<SKStoreProductViewController>&) {
    dismissStoreProductViewController(true, nullptr);
}

// --- Events ------------------------------------------------------------------------------------------

void KAdvert::didStartLoading() {
    post(KAdvertDidStartLoadingNotification);
}

void KAdvert::didFinishLoading() {
    // The plain notification goes out on every load; the first-time one follows only once per
    // advert, because only init clears the flag.
    post(KAdvertDidFinishLoadingNotification);
    if (didFinishLoadingFirstTime_) return;
    didFinishLoadingFirstTime_ = true;
    post(KAdvertDidFinishLoadingFirstTimeNotification);
}

void KAdvert::didFailToLoadWithError(const Ref<NSError>& error) {
    // Both posts share this userInfo; the failure flag is separate from the finish flag, so one
    // advert can post both first-time notifications.
    Ref<NSDictionary> userInfo = error ? nsdict({{"error", error}}) : nullptr;
    post(KAdvertDidFailToLoadNotification, userInfo);
    if (didFailToLoadFirstTime_) return;
    didFailToLoadFirstTime_ = true;
    post(KAdvertDidFailToLoadFirstTimeNotification, userInfo);
}

void KAdvert::willLeaveApplication() {
    post(KAdvertWillLeaveApplicationNotification);
}
