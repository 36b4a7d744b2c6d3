/*
 * Wires the date picker into the modal panel. The factory sizes the view to the main screen's
 * application frame, and initWithFrame runs the panel layout once the base view has its frame. The
 * picker and toolbar are built on first request and kept in members, so the panel always gets the
 * same objects. panelNames supplies the names the panel uses for its notifications.
 */
#include "Kestrel/View/Misc/KDatePickerModalView.h"

#include "Kestrel/Categories/UIBarButtonItem+KUIBarButtonItemEnhancements.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIToolbar.h"

K_DEFINE_CLASS(KDatePickerModalView)

Ref<KDatePickerModalView> KDatePickerModalView::datePickerModalView() {
    auto view = make<KDatePickerModalView>();
    view->initWithNothing();
    return view;
}

void KDatePickerModalView::registerMethods() { registerPanelMethods(classObject()); }

void KDatePickerModalView::initWithNothing() { initWithFrame(UIScreen::mainScreen()->applicationFrame()); }

void KDatePickerModalView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    setBackgroundColor(UIColor::clearColor());
    // Runs after the base initializer, so the panel is laid out in a view whose frame is already
    // set.
    layOutPanel(self<UIView>(), self());
}

const Ref<UIDatePicker>& KDatePickerModalView::datePicker() {
    // Built once; later calls hand back a reference to the same member, valid while the view
    // lives.
    if (!datePicker_) {
        datePicker_ = UIDatePicker::datePickerWithFrame(CGRectMake(0, 0, 320, 216));
        // A flexible top margin keeps the picker's distance to the bottom of its superview when
        // the height changes.
        datePicker_->setAutoresizingMask(UIViewAutoresizingFlexibleTopMargin);
    }
    return datePicker_;
}

const Ref<UIToolbar>& KDatePickerModalView::toolbar() {
    if (!toolbar_) {
        toolbar_ = makeToolbar();
        // Items are set only at creation, so repeated calls do not rebuild them.
        toolbar_->setItems(makeToolbarItems(self(), flexibleSpaceBarButtonItem()));
    }
    return toolbar_;
}

const KPickerModalPanel::Names& KDatePickerModalView::panelNames() const {
    // A function-local static, built on the first call and shared by every instance.
    static const Names names{ns("willPresent"), ns("didPresent"), ns("willDismiss"),
                             ns("didDismiss"),  ns("didCancel"),  ns("done")};
    return names;
}
