/*
 * Implements the date picker: a control holding a date, optional bounds and a mode, shown through
 * one centered label. A change to the date, the bounds or the mode only marks layout as needed.
 * layoutSubviews then places the label, formats the date for the mode and grays the text while the
 * picker is disabled. pickDate goes through setDate, which clamps, and then sends the
 * value-changed actions.
 */
#include "Platform/UIKit/UIDatePicker.h"

#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSDateFormatter.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIFont.h"
#include "Platform/UIKit/UILabel.h"

K_DEFINE_CLASS(UIDatePicker)

Ref<UIDatePicker> UIDatePicker::datePickerWithFrame(CGRect frame) {
    auto picker = make<UIDatePicker>();
    picker->initWithFrame(frame);
    return picker;
}

// The base control is set up first. The label takes no touches itself.
void UIDatePicker::initWithFrame(CGRect frame) {
    UIControl::initWithFrame(frame);
    setBackgroundColor(UIColor::whiteColor());
    date_ = NSDate::date();
    label_ = UILabel::labelWithFrame(CGRectZero);
    label_->setTextAlignment(NSTextAlignmentCenter);
    label_->setFont(UIFont::systemFontOfSize(21));
    label_->setBackgroundColor(UIColor::clearColor());
    label_->setUserInteractionEnabled(false);
    addSubview(label_);
    setNeedsLayout();
}

void UIDatePicker::setDatePickerMode(UIDatePickerMode mode) {
    mode_ = mode;
    setNeedsLayout();
}

// For example, with a minimum of 10:00 and a maximum of 12:00, a date of 9:00 gives 10:00, 13:00
// gives 12:00, and 11:00 is kept.
Ref<NSDate> UIDatePicker::clamped(const Ref<NSDate>& date) const {
    if (minimumDate_ && date->timeIntervalSinceDate(minimumDate_) < 0) return minimumDate_;
    if (maximumDate_ && date->timeIntervalSinceDate(maximumDate_) > 0) return maximumDate_;
    return date;
}

// The animated flag has no effect.
void UIDatePicker::setDate(const Ref<NSDate>& date, bool) {
    if (!date) return;
    date_ = clamped(date);
    setNeedsLayout();
}

// Sets the current date again so it is clamped to the new bound: a date of 9:00 becomes 10:00
// under a new minimum of 10:00. No actions are sent.
void UIDatePicker::setMinimumDate(const Ref<NSDate>& date) {
    minimumDate_ = date;
    setDate(date_);
}

void UIDatePicker::setMaximumDate(const Ref<NSDate>& date) {
    maximumDate_ = date;
    setDate(date_);
}

// Every check comes before any change. The actions are sent even when clamping leaves the date as
// it was.
bool UIDatePicker::pickDate(const Ref<NSDate>& date) {
    if (!date || !isEnabled() || !isUserInteractionEnabled() || isHidden()) return false;
    setDate(date);
    sendActionsForControlEvents(UIControlEventValueChanged);
    return true;
}

// A new formatter is made on each call. Any mode not listed uses the date-and-time pattern.
Ref<NSString> UIDatePicker::displayedText() const {
    auto formatter = NSDateFormatter::formatter();
    switch (mode_) {
        case UIDatePickerModeTime: formatter->setDateFormat(ns("h:mm a")); break;
        case UIDatePickerModeDate: formatter->setDateFormat(ns("MMMM d, yyyy")); break;
        case UIDatePickerModeCountDownTimer: formatter->setDateFormat(ns("H 'hours' m 'min'")); break;
        default: formatter->setDateFormat(ns("EEE MMM d  h:mm a")); break;
    }
    return formatter->stringFromDate(date_);
}

void UIDatePicker::layoutSubviews() {
    // The label is 32 points high, full width and centered vertically: a height of 216 puts its
    // top at 92.
    label_->setFrame(CGRectMake(0, bounds().size.height / 2 - 16, bounds().size.width, 32));
    label_->setText(displayedText());
    label_->setTextColor(isEnabled() ? UIColor::blackColor() : UIColor::colorWithWhite(0.6f, 1));
}
