/*
 * Builds the picker panel controller. The factory creates it and hands the caller's delegate and
 * data source to a picker view that is made on first use, so they can be set before any view
 * exists. loadView makes a transparent root view over the application frame, gives the toolbar its
 * items and passes the root to the panel's layout. The protected overrides answer the
 * KPickerModalPanel base with this controller's views, its six notification names, its
 * notification center and itself as the object that posts.
 */
#include "Kestrel/View/Misc/KPickerViewModalViewController.h"

#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UIBarButtonItem.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIToolbar.h"

K_DEFINE_CLASS(KPickerViewModalViewController)

const Ref<NSString> KPickerViewModalViewControllerWillPresentNotification =
    ns("KPickerViewModalViewControllerWillPresentNotification");
const Ref<NSString> KPickerViewModalViewControllerDidPresentNotification =
    ns("KPickerViewModalViewControllerDidPresentNotification");
const Ref<NSString> KPickerViewModalViewControllerWillDismissNotification =
    ns("KPickerViewModalViewControllerWillDismissNotification");
const Ref<NSString> KPickerViewModalViewControllerDidDismissNotification =
    ns("KPickerViewModalViewControllerDidDismissNotification");
const Ref<NSString> KPickerViewModalViewControllerDidCancelNotification =
    ns("KPickerViewModalViewControllerDidCancelNotification");
const Ref<NSString> KPickerViewModalViewControllerDoneNotification = ns("KPickerViewModalViewControllerDoneNotification");

Ref<KPickerViewModalViewController> KPickerViewModalViewController::controllerWithPickerDelegate(
    const Weak<UIPickerViewDelegate>& delegate, const Weak<UIPickerViewDataSource>& dataSource) {
    auto controller = make<KPickerViewModalViewController>();
    // Must follow make: the picker is then built by pickerView() and given its delegate and data
    // source before the view loads.
    controller->initWithPickerDelegate(delegate, dataSource);
    return controller;
}

void KPickerViewModalViewController::registerMethods() { registerPanelMethods(classObject()); }

void KPickerViewModalViewController::initWithPickerDelegate(const Weak<UIPickerViewDelegate>& delegate,
                                                            const Weak<UIPickerViewDataSource>& dataSource) {
    // With no nib or bundle, the view is built by loadView.
    initWithNibName(nullptr, nullptr);
    pickerView()->setDelegate(delegate);
    pickerView()->setDataSource(dataSource);
}

void KPickerViewModalViewController::loadView() {
    auto root = UIView::viewWithFrame(UIScreen::mainScreen()->applicationFrame());
    root->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    root->setBackgroundColor(UIColor::clearColor());
    setView(root);
    // The flexible space item has no target and an empty selector because it only takes up room
    // and sends no action.
    toolbar()->setItems(makeToolbarItems(self(), UIBarButtonItem::itemWithBarButtonSystemItem(
                                                 UIBarButtonSystemItemFlexibleSpace, nullptr, SEL())));
    // Runs after setView and after the toolbar has its items, so the layout gets the finished
    // root.
    layOutPanel(root, self());
}

const Ref<UIPickerView>& KPickerViewModalViewController::pickerView() {
    if (!pickerView_) {
        // A zero frame at first. The flexible top margin keeps the picker's distance from the
        // bottom fixed when its superview's height changes.
        pickerView_ = UIPickerView::pickerViewWithFrame(CGRectZero);
        pickerView_->setAutoresizingMask(UIViewAutoresizingFlexibleTopMargin);
    }
    return pickerView_;
}

const Ref<UIToolbar>& KPickerViewModalViewController::toolbar() {
    // The toolbar is made once and kept, so the items set in loadView stay on the same toolbar.
    if (!toolbar_) toolbar_ = makeToolbar();
    return toolbar_;
}

// Locking only turns off touches on the picker; unlocking turns them back on.
void KPickerViewModalViewController::setPickerLocked(bool locked) { pickerView()->setUserInteractionEnabled(!locked); }

const KPickerModalPanel::Names& KPickerViewModalViewController::panelNames() const {
    // Built once, on the first call, and shared by every instance, so all controllers post under
    // the same six names.
    static const Names names{KPickerViewModalViewControllerWillPresentNotification,
                             KPickerViewModalViewControllerDidPresentNotification,
                             KPickerViewModalViewControllerWillDismissNotification,
                             KPickerViewModalViewControllerDidDismissNotification,
                             KPickerViewModalViewControllerDidCancelNotification,
                             KPickerViewModalViewControllerDoneNotification};
    return names;
}
