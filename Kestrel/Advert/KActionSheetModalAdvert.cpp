/*
 * Reads its buttons and sheet options from the "advert" sub-dictionary, builds the UIActionSheet
 * lazily as its load, and serves as the sheet's delegate. The sheet's callbacks become the modal
 * advert's will and did events, always animated. After the sheet dismisses, the action for the
 * pressed button index runs, and only then is didDismiss reported.
 */
#include "Kestrel/Advert/KActionSheetModalAdvert.h"

#include "Kestrel/Advert/KAdvertKindReading.h"
#include "Kestrel/Misc/KException.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UINavigationController.h"
#include "Platform/UIKit/UITabBarController.h"
#include "Platform/UIKit/UIToolbar.h"
#include "Platform/UIKit/UITabBar.h"
#include "Platform/UIKit/UIWindow.h"

K_DEFINE_CLASS(KActionSheetModalAdvert)

Ref<NSString> KActionSheetModalAdvert::type() {
    return ns("KAdvertTypeActionSheetModal");
}

void KActionSheetModalAdvert::initWithDictionary(const Ref<NSDictionary>& dictionary) {
    KModalAdvert::initWithDictionary(dictionary);
    // A missing "advert", or one that is not a dictionary, gives nil. The boolean readers then
    // fall back to their defaults: style 0 and showFromBestUIElement true.
    auto own = dictionary ? as<NSDictionary>(dictionary->objectForKey("advert")) : nullptr;
    buttons_.readFromDictionary(own, *this);
    destructiveButtonTitle_ = own ? as<NSString>(own->objectForKey("destructiveButtonTitle")) : nullptr;
    // The boolean is stored as 0 or 1 and cast to UIActionSheetStyle when the sheet is built.
    actionSheetStyle_ = KAdvertKindBool(own, "actionSheetStyle", false) ? 1 : 0;
    showFromBestUIElement_ = KAdvertKindBool(own, "showFromBestUIElement", true);
}

KActionSheetModalAdvert::~KActionSheetModalAdvert() {
    // Clearing the delegate stops the sheet, which can outlive the advert, from calling back into
    // it.
    if (actionSheet_) actionSheet_->setDelegate({});
}

Ref<UIActionSheet> KActionSheetModalAdvert::actionSheet() {
    // Start and finish of loading are reported only on the first call; later calls return the same
    // sheet.
    if (actionSheet_) return actionSheet_;
    didStartLoading();
    actionSheet_ = UIActionSheet::actionSheetWithTitle(buttons_.title, weakSelf<KActionSheetModalAdvert>(),
                                                       buttons_.cancelButtonTitle, destructiveButtonTitle_);
    actionSheet_->setActionSheetStyle(static_cast<UIActionSheetStyle>(actionSheetStyle_));
    for (const Ref<NSString>& title : buttons_.otherTitles()) actionSheet_->addButtonWithTitle(title);
    // The sheet is kept in a local so the return does not read actionSheet_ after didFinishLoading
    // has run.
    Ref<UIActionSheet> made = actionSheet_;
    didFinishLoading();
    return made;
}

void KActionSheetModalAdvert::prepareToPresent() {
    actionSheet();
}

void KActionSheetModalAdvert::present(bool) {
    K_ASSERT(didFinishLoadingFirstTime(), "Not loaded, cannot present");
    Ref<UIActionSheet> sheet = actionSheet();
    Ref<UIViewController> containing = containingViewController();
    // With no containing controller, the sheet shows in the key window.
    Ref<UIView> view = containing ? containing->view() : Ref<UIView>(UIApplication::sharedApplication()->keyWindow());
    if (!showFromBestUIElement_ || !containing) return sheet->showInView(view);
    Ref<UINavigationController> navigation = as<UINavigationController>(containing);
    if (!navigation) navigation = containing->navigationController();
    Ref<UITabBarController> tabs = as<UITabBarController>(containing);
    if (!tabs) tabs = containing->tabBarController();
    // A visible toolbar wins over a tab bar. For a controller in a navigation controller inside a
    // tab bar controller, the sheet shows from the toolbar; if that toolbar is hidden, it shows
    // from the tab bar.
    if (navigation && !navigation->isToolbarHidden()) return sheet->showFromToolbar(navigation->toolbar());
    if (tabs) return sheet->showFromTabBar(tabs->tabBar());
    sheet->showInView(view);
}

void KActionSheetModalAdvert::dismiss(bool animated) {
    // Index -1 presses no button, and that index reaches runActionAtIndex in the dismiss callback.
    if (actionSheet_) actionSheet_->dismissWithClickedButtonIndex(-1, animated);
}

void KActionSheetModalAdvert::willPresentActionSheet(const Ref<UIActionSheet>&) {
    willPresent(true);
}

void KActionSheetModalAdvert::didPresentActionSheet(const Ref<UIActionSheet>&) {
    didPresent(true);
}

void KActionSheetModalAdvert::actionSheetWillDismissWithButtonIndex(const Ref<UIActionSheet>&, NSInteger) {
    willDismiss(true);
}

void KActionSheetModalAdvert::actionSheetDidDismissWithButtonIndex(const Ref<UIActionSheet>&, NSInteger buttonIndex) {
    buttons_.runActionAtIndex(*this, buttonIndex);
    didDismiss(true);
}
