/*
 * Wraps a one-segment segmented control inside a plain control, so that a tap on the segment
 * becomes the outer control's touch-up-inside. The inner control is made lazily by
 * segmentedControl and sized by resizeToFit. setupKSegmentedControlButton connects it for value
 * changes. Title, image, enabled state and tint are passed through to it. After every change of
 * content, the segment is deselected and the outer frame is refitted.
 */
#include "Kestrel/View/Misc/KSegmentedControlButton.h"

#include "Kestrel/Categories/UITextView+KUITextViewEnhancements.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/System/GeometryTypes.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIControl.h"
#include "Platform/UIKit/UIImage.h"

K_DEFINE_CLASS(KSegmentedControlButton)

namespace {
const SEL kValueChanged("segmentedControlValueChanged:");
}  // namespace

Ref<KSegmentedControlButton> KSegmentedControlButton::button() {
    auto button = make<KSegmentedControlButton>();
    // The zero frame is only a start: setup resizes the button to the control's fitted size,
    // keeping origin (0, 0).
    button->initWithFrame(CGRectZero);
    return button;
}

void KSegmentedControlButton::initWithFrame(CGRect frame) {
    UIControl::initWithFrame(frame);
    setupKSegmentedControlButton();
}

void KSegmentedControlButton::setupKSegmentedControlButton() {
    addSubview(segmentedControl());
    resizeToFit();
    // The handler is connected last, after the control is a subview and has been sized.
    segmentedControl()->addTarget(self<KSegmentedControlButton>(), &KSegmentedControlButton::segmentedControlValueChanged,
                                  kValueChanged, UIControlEventValueChanged);
}

const Ref<UISegmentedControl>& KSegmentedControlButton::segmentedControl() {
    if (!segmentedControl_) {
        // Created with one empty title, so segment 0 exists before any title or image is set.
        segmentedControl_ = UISegmentedControl::controlWithItems(nsarray({""}));
        segmentedControl_->setSelectedSegmentIndex(UISegmentedControlNoSegment);
    }
    return segmentedControl_;
}

Ref<NSString> KSegmentedControlButton::title() { return segmentedControl()->titleForSegmentAtIndex(0); }

void KSegmentedControlButton::setTitle(const Ref<NSString>& title) {
    auto control = segmentedControl();
    // Clearing first keeps exactly one segment; inserting at index 0 replaces an image just as it
    // replaces a title.
    control->removeAllSegments();
    control->insertSegmentWithTitle(title, 0, false);
    // The new segment must not appear selected, and its new content changes the fitted size, so
    // the frame is refitted.
    control->setSelectedSegmentIndex(UISegmentedControlNoSegment);
    resizeToFit();
}

Ref<UIImage> KSegmentedControlButton::image() { return segmentedControl()->imageForSegmentAtIndex(0); }

void KSegmentedControlButton::setImage(const Ref<UIImage>& image) {
    auto control = segmentedControl();
    control->removeAllSegments();
    control->insertSegmentWithImage(image, 0, false);
    control->setSelectedSegmentIndex(UISegmentedControlNoSegment);
    resizeToFit();
}

bool KSegmentedControlButton::isEnabled() { return segmentedControl()->isEnabledForSegmentAtIndex(0); }

void KSegmentedControlButton::setEnabled(bool enabled) {
    segmentedControl()->setEnabledForSegmentAtIndex(enabled, 0);
}

Ref<UIColor> KSegmentedControlButton::tintColor() { return segmentedControl()->tintColor(); }

void KSegmentedControlButton::setTintColor(const Ref<UIColor>& color) {
    UIControl::setTintColor(color);
    // The outer control keeps the colour as well, while the getter reads it back from the inner
    // control.
    segmentedControl()->setTintColor(color);
}

void KSegmentedControlButton::resizeToFit() {
    auto control = segmentedControl();
    // Passing CGSizeZero asks for the control's own fitting size. For example, a fitted size of
    // 80×29 gives this view an 80×29 frame at its current origin.
    CGSize size = control->sizeThatFits(CGSizeZero);
    control->setFrame(CGRectMake(0, 0, size.width, size.height));
    setFrame({frame().origin, control->frame().size});
}

void KSegmentedControlButton::segmentedControlValueChanged(const Id&) {
    auto control = segmentedControl();
    auto me = self<KSegmentedControlButton>();
    // The target is removed while the selection is cleared, so any value-changed event the reset
    // sends does not re-enter this handler. It is then reattached for the next tap.
    control->removeTarget(me, kValueChanged, UIControlEventValueChanged);
    control->setSelectedSegmentIndex(UISegmentedControlNoSegment);
    control->addTarget(me, &KSegmentedControlButton::segmentedControlValueChanged, kValueChanged,
                       UIControlEventValueChanged);
    // The outer control's own targets see the tap as touch-up-inside.
    sendActionsForControlEvents(UIControlEventTouchUpInside);
}
