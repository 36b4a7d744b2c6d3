#pragma once
// Date pickers: a control that shows a date (a point in time) in one of four modes, kept between an
// optional minimum and maximum. Code sets the date with setDate; a person picks one with pickDate
// (tests and the headless driver), which is refused while the control is disabled or takes no touches,
// and which sends the value-changed actions.

#include "Platform/UIKit/UIControl.h"

enum UIDatePickerMode : NSInteger {
    UIDatePickerModeTime = 0,
    UIDatePickerModeDate = 1,
    UIDatePickerModeDateAndTime = 2,
    UIDatePickerModeCountDownTimer = 3,
};

class UIDatePicker : public UIControl {
    K_CLASS(UIDatePicker, UIControl)
    static Ref<UIDatePicker> datePickerWithFrame(CGRect frame);
    // The date is the present moment, the mode date and time, with no range.
    void initWithFrame(CGRect frame) override;

    UIDatePickerMode datePickerMode() const { return mode_; }
    void setDatePickerMode(UIDatePickerMode mode);
    const Ref<NSDate>& date() const { return date_; }
    // A nil date is ignored; a date outside the range takes the nearest end of it.
    void setDate(const Ref<NSDate>& date, bool animated = false);
    // nil for no bound. Setting a bound brings the date within it.
    const Ref<NSDate>& minimumDate() const { return minimumDate_; }
    void setMinimumDate(const Ref<NSDate>& date);
    const Ref<NSDate>& maximumDate() const { return maximumDate_; }
    void setMaximumDate(const Ref<NSDate>& date);

    // A person turns the wheels to the date: set (within the range) and the value-changed actions sent.
    // Answers false, changing nothing, while the picker is disabled, takes no touches or is hidden.
    bool pickDate(const Ref<NSDate>& date);

    // The text the picker shows for its date in its mode.
    Ref<NSString> displayedText() const;

    void layoutSubviews() override;

protected:
    UIDatePicker() = default;

private:
    Ref<NSDate> clamped(const Ref<NSDate>& date) const;
    UIDatePickerMode mode_ = UIDatePickerModeDateAndTime;
    Ref<NSDate> date_;
    Ref<NSDate> minimumDate_;
    Ref<NSDate> maximumDate_;
    Ref<UILabel> label_;
};
