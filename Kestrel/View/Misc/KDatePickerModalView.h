#pragma once
// A view around a date picker that covers the application frame: the panel itself goes into the key
// window. See KPickerModalPanel for what it shows and posts. The caller reads the chosen date from
// datePicker() when it hears "done".

#include "Kestrel/Misc/KNotificationCenterOwner.h"
#include "Kestrel/View/Misc/KPickerModalPanel.h"
#include "Platform/UIKit/UIDatePicker.h"
#include "Platform/UIKit/UIView.h"

class KDatePickerModalView : public UIView, public KNotificationCenterOwner, public KPickerModalPanel {
    K_CLASS(KDatePickerModalView, UIView)
    static Ref<KDatePickerModalView> datePickerModalView();
    // Enters the panel's selectors in the class's method table.
    static void registerMethods();

    // initWithFrame with the main screen's application frame.
    void initWithNothing();
    // The panel's layout inside itself, on a clear background.
    void initWithFrame(CGRect frame) override;

    // Made on first use: a 320 x 216 date picker, and the toolbar with its items.
    const Ref<UIDatePicker>& datePicker();
    const Ref<UIToolbar>& toolbar() override;

protected:
    KDatePickerModalView() = default;
    Ref<UIView> panelRootView() override { return self<UIView>(); }
    Ref<UIView> panelPickerView() override { return datePicker(); }
    void setPickerLocked(bool locked) override { datePicker()->setEnabled(!locked); }
    const Names& panelNames() const override;
    Ref<NSNotificationCenter> panelNotificationCenter() const override { return existingNotificationCenter(); }
    Id panelObject() override { return self(); }

private:
    Ref<UIToolbar> toolbar_;
    Ref<UIDatePicker> datePicker_;
};
