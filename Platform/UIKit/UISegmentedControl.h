#pragma once
// Segmented controls: a row of segments, each with a title or an image, at most one selected. A tap on
// an enabled segment selects it and sends the value-changed actions when the selection changes; a
// momentary control selects nothing lasting and sends them at every tap.

#include <vector>

#include "Platform/UIKit/UIControl.h"
#include "Platform/UIKit/UIImage.h"

inline constexpr NSInteger UISegmentedControlNoSegment = -1;

class UISegmentedControl : public UIControl {
    K_CLASS(UISegmentedControl, UIControl)
    // Items are titles (NSString) or images (UIImage); the frame fits them.
    static Ref<UISegmentedControl> controlWithItems(const Ref<NSArray>& items);
    void initWithItems(const Ref<NSArray>& items);

    NSUInteger numberOfSegments() const { return segments_.size(); }
    void insertSegmentWithTitle(const Ref<NSString>& title, NSUInteger index, bool animated);
    void insertSegmentWithImage(const Ref<UIImage>& image, NSUInteger index, bool animated);
    void removeSegmentAtIndex(NSUInteger index, bool animated);
    void removeAllSegments();
    // Setting a title takes the segment's image away, and the other way round.
    void setTitleForSegmentAtIndex(const Ref<NSString>& title, NSUInteger index);
    Ref<NSString> titleForSegmentAtIndex(NSUInteger index) const;
    void setImageForSegmentAtIndex(const Ref<UIImage>& image, NSUInteger index);
    Ref<UIImage> imageForSegmentAtIndex(NSUInteger index) const;
    void setEnabledForSegmentAtIndex(bool enabled, NSUInteger index);
    bool isEnabledForSegmentAtIndex(NSUInteger index) const;
    void setWidthForSegmentAtIndex(CGFloat width, NSUInteger index);
    CGFloat widthForSegmentAtIndex(NSUInteger index) const;
    NSInteger selectedSegmentIndex() const { return selected_; }
    void setSelectedSegmentIndex(NSInteger index);
    bool isMomentary() const { return momentary_; }
    void setMomentary(bool momentary) { momentary_ = momentary; }

    // The segment under a point (UISegmentedControlNoSegment outside).
    NSInteger segmentAtPoint(CGPoint point) const;
    CGRect rectForSegmentAtIndex(NSUInteger index) const;
    CGSize sizeThatFits(CGSize size) const override;
    void drawRect(CGRect rect) override;
    void touchesEnded(const Ref<NSSet>& touches, const Ref<UIEvent>& event) override;

protected:
    UISegmentedControl() = default;

private:
    struct Segment {
        Ref<NSString> title;
        Ref<UIImage> image;
        bool enabled = true;
        CGFloat width = 0;
    };
    CGFloat naturalWidth(const Segment& segment) const;
    std::vector<Segment> segments_;
    NSInteger selected_ = UISegmentedControlNoSegment;
    bool momentary_ = false;
};
