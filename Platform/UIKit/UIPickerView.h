#pragma once
// Picker views: one or more spinning wheels (components) of rows, whose number comes from a data source
// and whose titles come from a delegate; one row of each component is selected. Both are held without
// being owned. The view shows the selected row of each component in the middle band with its
// neighbours above and below. A person picks a row with pickRow (tests and the headless driver); the
// delegate then hears of it, as it does not when code selects a row.

#include <vector>

#include "Platform/UIKit/UIView.h"

class UIPickerViewDataSource {
public:
    virtual ~UIPickerViewDataSource() = default;
    virtual NSInteger numberOfComponentsInPickerView(const Ref<UIPickerView>& pickerView) = 0;
    virtual NSInteger pickerViewNumberOfRowsInComponent(const Ref<UIPickerView>& pickerView, NSInteger component) = 0;
};

// Every method is optional: without a title a row shows "?", and a pick is not reported.
class UIPickerViewDelegate {
public:
    virtual ~UIPickerViewDelegate() = default;
    virtual Ref<NSString> pickerViewTitleForRowForComponent(const Ref<UIPickerView>& pickerView, NSInteger row,
                                                            NSInteger component);
    virtual void pickerViewDidSelectRowInComponent(const Ref<UIPickerView>& pickerView, NSInteger row,
                                                   NSInteger component);
};

class UIPickerView : public UIView {
    K_CLASS(UIPickerView, UIView)
    // The standard size: a picker made with another size takes this one.
    static constexpr CGFloat kWidth = 320;
    static constexpr CGFloat kHeight = 216;
    static constexpr CGFloat kRowHeight = 32;

    static Ref<UIPickerView> pickerViewWithFrame(CGRect frame);
    void initWithFrame(CGRect frame) override;
    void setFrame(CGRect frame) override;

    Ref<UIPickerViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(const Weak<UIPickerViewDataSource>& dataSource);
    Ref<UIPickerViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const Weak<UIPickerViewDelegate>& delegate);

    // Counts from the data source (0 without one).
    NSInteger numberOfComponents() const;
    NSInteger numberOfRowsInComponent(NSInteger component) const;
    // -1 for a component that does not exist or has no rows.
    NSInteger selectedRowInComponent(NSInteger component) const;
    // Selects a row without telling the delegate; a row or component out of range changes nothing.
    void selectRowInComponent(NSInteger row, NSInteger component, bool animated);
    // Asks the data source and the delegate again; selections are kept within the new row counts.
    void reloadAllComponents();
    void reloadComponent(NSInteger component);

    // A person turns a wheel to the row: selected, and the delegate told. Answers false, changing
    // nothing, when the picker takes no touches (user interaction off, or hidden) or the row does not exist.
    bool pickRow(NSInteger row, NSInteger component);

    CGSize sizeThatFits(CGSize size) const override;
    void layoutSubviews() override;
    void drawRect(CGRect rect) override;

protected:
    UIPickerView() = default;

private:
    Ref<NSString> titleFor(NSInteger row, NSInteger component) const;
    Weak<UIPickerViewDataSource> dataSource_;
    Weak<UIPickerViewDelegate> delegate_;
    std::vector<NSInteger> selected_;
    // One label per shown row of each component, made again by each layout.
    std::vector<Ref<UILabel>> rowLabels_;
};
