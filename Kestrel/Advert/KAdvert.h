#pragma once
// The base of every advert. An advert is made from an advert description, a dictionary whose "type"
// names its kind and whose "advert" holds its settings, by the factory newAdvertWithDictionary, which
// tries the kinds' classes in a fixed order and makes the first whose type is the description's. An
// advert has no delegate: it posts its events on a notification centre of its own with itself as the
// object, and only once somebody has asked for that centre.
//
// Kinds are subclasses of KViewAdvert (a view that a screen places) or KModalAdvert (prepared, then
// presented over the current screen, then dismissed). Each kind answers its type string from the
// static member type(), which it registers with registerAdvertKind<Kind>().
//
// When the settings name a store product ("storeProduct" "parameters"), the advert keeps the store's
// product sheet, loaded ahead, which it presents over its containing view controller; after each
// dismissal the sheet is released and a fresh one starts loading the same product.

#include <functional>
#include <string>
#include <vector>

#include "Kestrel/Misc/KNotificationCenterOwner.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/StoreKit/SKStoreProductViewController.h"
#include "Platform/UIKit/UIKitFwd.h"

class KAdvertSettings;

extern const Ref<NSString> KAdvertDidStartLoadingNotification;
extern const Ref<NSString> KAdvertDidFinishLoadingNotification;
extern const Ref<NSString> KAdvertDidFinishLoadingFirstTimeNotification;
// userInfo: "error" when the failure has an error.
extern const Ref<NSString> KAdvertDidFailToLoadNotification;
extern const Ref<NSString> KAdvertDidFailToLoadFirstTimeNotification;
extern const Ref<NSString> KAdvertWillLeaveApplicationNotification;
extern const Ref<NSString> KAdvertStoreProductWillStartLoadingNotification;
extern const Ref<NSString> KAdvertStoreProductDidFinishLoadingNotification;
// userInfo: "error".
extern const Ref<NSString> KAdvertStoreProductDidFailToLoadNotification;

class KAdvert : public NSObject,
                public KNotificationCenterOwner,
                public SKStoreProductViewControllerDelegate {
    K_CLASS(KAdvert, NSObject)

    // --- The kinds and the factory ---------------------------------------------------------------
    using TypeFunction = Ref<NSString> (*)();
    // Makes the record of a kind and enters its type string for the factory.
    template <class Kind>
    static void registerAdvertKind() {
        setTypeFunctionForClass(Kind::classObject(), &Kind::type);
    }
    static void setTypeFunctionForClass(const Class& cls, TypeFunction type);
    // The class method type of a class of the family: the type string entered for the class or the
    // nearest superclass that has one. KAbstractMethodException naming KAdvert when there is none.
    static Ref<NSString> typeOfClass(const Class& cls);
    // The class names that the factory tries, in its order; a name whose class does not exist is skipped.
    static const std::vector<std::string>& advertClassNames();
    // A new advert of the kind whose type is the description's "type" (exactly, case included).
    // KInvalidArgumentException for "dictionary.type" when no kind has that type or there is no "type".
    // A kind that refuses its settings raises the library's exception; anything else thrown while the kind
    // reads the description (by a converter, say) is raised as KInvalidArgumentException naming the kind,
    // so that a caller that handles the library's exceptions handles every description from the server.
    static Ref<KAdvert> newAdvertWithDictionary(const Ref<NSDictionary>& dictionary);
    static Ref<KAdvert> advertWithDictionary(const Ref<NSDictionary>& dictionary) {
        return newAdvertWithDictionary(dictionary);
    }

    // --- Creation ---------------------------------------------------------------------------------
    // Empty settings of the settingsClass; both first-time flags clear.
    virtual void init();
    // init, the key window's root view controller as the containing view controller, and the
    // settings read from the description's "advert" (empty when it is not a dictionary).
    virtual void initWithDictionary(const Ref<NSDictionary>& dictionary);
    ~KAdvert() override;
    // The class of the settings: KAdvertSettings here; each family names its own.
    virtual Class settingsClass() const;

    const Ref<KAdvertSettings>& settings() const { return settings_; }
    // The settings' userInfo.
    Ref<NSDictionary> userInfo() const;

    // Held without being owned.
    Ref<UIViewController> containingViewController() const { return containingViewController_.lock(); }
    void setContainingViewController(const Ref<UIViewController>& controller) {
        containingViewController_ = controller;
    }
    bool didFinishLoadingFirstTime() const { return didFinishLoadingFirstTime_; }
    bool didFailToLoadFirstTime() const { return didFailToLoadFirstTime_; }

    // --- The store's product sheet ----------------------------------------------------------------
    // Made and loading on first request; nil while the settings name no store product.
    Ref<SKStoreProductViewController> storeProductViewController();
    bool canPresentStoreProductViewController() const { return canPresentStoreProductViewController_; }
    // Both assert "Store product view controller not defined" when there is no sheet.
    void presentStoreProductViewController(bool animated, std::function<void()> completion);
    void dismissStoreProductViewController(bool animated, std::function<void()> completion);
    void storeProductWillStartLoading();
    void storeProductDidFinishLoading();
    void storeProductDidFailToLoadWithError(const Ref<NSError>& error);
    void productViewControllerDidFinish(const Ref<SKStoreProductViewController>& controller) override;

    // --- Events that the kinds report ---------------------------------------------------------------
    virtual void didStartLoading();
    virtual void didFinishLoading();
    virtual void didFailToLoadWithError(const Ref<NSError>& error);
    virtual void willLeaveApplication();

  protected:
    KAdvert() = default;
    // Posts on the advert's centre, once it exists.
    void post(const Ref<NSString>& name, const Ref<NSDictionary>& userInfo = nullptr);

  private:
    Ref<KAdvertSettings> settings_;
    Weak<UIViewController> containingViewController_;
    Ref<SKStoreProductViewController> storeProductViewController_;
    bool didFinishLoadingFirstTime_ = false;
    bool didFailToLoadFirstTime_ = false;
    bool canPresentStoreProductViewController_ = false;
};
