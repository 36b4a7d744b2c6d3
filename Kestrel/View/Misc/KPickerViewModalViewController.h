#pragma once
// A view controller around a picker view whose delegate and data source the caller gives: its view is
// put straight into the key window (the controller is not presented), so the caller keeps the
// controller while the panel is up. See KPickerModalPanel for what it shows and posts. The caller reads
// the chosen rows from pickerView() when it hears the done notification.

#include "Kestrel/Misc/KNotificationCenterOwner.h"
#include "Kestrel/View/Misc/KPickerModalPanel.h"
#include "Platform/UIKit/UIPickerView.h"
#include "Platform/UIKit/UIViewController.h"

extern const Ref<NSString> KPickerViewModalViewControllerWillPresentNotification;
extern const Ref<NSString> KPickerViewModalViewControllerDidPresentNotification;
extern const Ref<NSString> KPickerViewModalViewControllerWillDismissNotification;
extern const Ref<NSString> KPickerViewModalViewControllerDidDismissNotification;
extern const Ref<NSString> KPickerViewModalViewControllerDidCancelNotification;
extern const Ref<NSString> KPickerViewModalViewControllerDoneNotification;

class KPickerViewModalViewController : public UIViewController,
                                       public KNotificationCenterOwner,
                                       public KPickerModalPanel {
    K_CLASS(KPickerViewModalViewController, UIViewController)
    static Ref<KPickerViewModalViewController> controllerWithPickerDelegate(
        const Weak<UIPickerViewDelegate>& delegate, const Weak<UIPickerViewDataSource>& dataSource);
    // Enters the panel's selectors in the class's method table.
    static void registerMethods();

    void initWithPickerDelegate(const Weak<UIPickerViewDelegate>& delegate,
                                const Weak<UIPickerViewDataSource>& dataSource);
    // R over the application frame, with the toolbar's items and the panel's layout.
    void loadView() override;

    // Made on first use: the picker in its standard size, the toolbar without items until loadView.
    const Ref<UIPickerView>& pickerView();
    const Ref<UIToolbar>& toolbar() override;

protected:
    KPickerViewModalViewController() = default;
    Ref<UIView> panelRootView() override { return view(); }
    Ref<UIView> panelPickerView() override { return pickerView(); }
    void setPickerLocked(bool locked) override;
    const Names& panelNames() const override;
    Ref<NSNotificationCenter> panelNotificationCenter() const override { return existingNotificationCenter(); }
    Id panelObject() override { return self(); }

private:
    Ref<UIToolbar> toolbar_;
    Ref<UIPickerView> pickerView_;
};
