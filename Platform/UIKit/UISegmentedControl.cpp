/*
 * Keeps an ordered list of segments and the selected index. Each segment holds a title or an
 * image, an enabled flag and a set width, where 0 means it takes a shared width. Insertions and
 * removals shift the selection so it keeps naming the same segment. rectForSegmentAtIndex supplies
 * the geometry for both segmentAtPoint, which handles taps in touchesEnded, and drawRect, so hit
 * testing and drawing agree. Every change calls setNeedsDisplay.
 */
#include "Platform/UIKit/UISegmentedControl.h"

#include <cmath>

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSSet.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIEvent.h"
#include "Platform/UIKit/UIGraphics.h"
#include "Platform/UIKit/UIStringDrawing.h"

K_DEFINE_CLASS(UISegmentedControl)

namespace {
// The fixed height reported by sizeThatFits. The padding goes on each side of a segment's content,
// and twice the padding is the width of an empty control.
constexpr CGFloat kSegmentedControlHeight = 29;
constexpr CGFloat kSegmentPadding = 12;
Ref<UIFont> segmentFont() { return UIFont::systemFontOfSize(13); }
}  // namespace

Ref<UISegmentedControl> UISegmentedControl::controlWithItems(const Ref<NSArray>& items) {
    auto control = make<UISegmentedControl>();
    control->initWithItems(items);
    return control;
}

void UISegmentedControl::initWithItems(const Ref<NSArray>& items) {
    initWithFrame(CGRectZero);
    // A null items array gives a control with no segments.
    if (items) {
        for (const Id& item : *items) {
            Segment segment;
            // The item is tried both as a title and as an image; whichever is set decides how
            // naturalWidth measures the segment and how drawRect draws it.
            segment.title = as<NSString>(item);
            segment.image = as<UIImage>(item);
            segments_.push_back(segment);
        }
    }
    setContentMode(UIViewContentModeRedraw);
    // The frame is sized only once the segments are in. Example: titles 30 and 40 wide give
    // (30+24) + (40+24) = 118 wide by 29 high.
    CGSize size = sizeThatFits(CGSizeZero);
    setFrame(CGRectMake(0, 0, size.width, size.height));
}

void UISegmentedControl::insertSegmentWithTitle(const Ref<NSString>& title, NSUInteger index, bool) {
    // An index past the end appends. A selection at or after the insertion point moves up by one.
    // With no selection (-1) the test is false, since the index is at least 0.
    index = std::min<NSUInteger>(index, segments_.size());
    if (selected_ >= NSInteger(index)) ++selected_;
    segments_.insert(segments_.begin() + std::ptrdiff_t(index), Segment{title, nullptr, true, 0});
    setNeedsDisplay();
}

void UISegmentedControl::insertSegmentWithImage(const Ref<UIImage>& image, NSUInteger index, bool) {
    index = std::min<NSUInteger>(index, segments_.size());
    if (selected_ >= NSInteger(index)) ++selected_;
    segments_.insert(segments_.begin() + std::ptrdiff_t(index), Segment{nullptr, image, true, 0});
    setNeedsDisplay();
}

void UISegmentedControl::removeSegmentAtIndex(NSUInteger index, bool) {
    // Out-of-range indices are ignored.
    if (index >= segments_.size()) return;
    segments_.erase(segments_.begin() + std::ptrdiff_t(index));
    // Removing the selected segment clears the selection, and removing one before it shifts the
    // index down. Example: selected 3, remove 1, and the selection becomes 2.
    if (selected_ == NSInteger(index)) selected_ = UISegmentedControlNoSegment;
    else if (selected_ > NSInteger(index)) --selected_;
    setNeedsDisplay();
}

void UISegmentedControl::removeAllSegments() {
    segments_.clear();
    selected_ = UISegmentedControlNoSegment;
    setNeedsDisplay();
}

void UISegmentedControl::setTitleForSegmentAtIndex(const Ref<NSString>& title, NSUInteger index) {
    if (index >= segments_.size()) return;
    segments_[index].title = title;
    segments_[index].image = nullptr;
    setNeedsDisplay();
}

Ref<NSString> UISegmentedControl::titleForSegmentAtIndex(NSUInteger index) const {
    return index < segments_.size() ? segments_[index].title : nullptr;
}

void UISegmentedControl::setImageForSegmentAtIndex(const Ref<UIImage>& image, NSUInteger index) {
    if (index >= segments_.size()) return;
    segments_[index].image = image;
    segments_[index].title = nullptr;
    setNeedsDisplay();
}

Ref<UIImage> UISegmentedControl::imageForSegmentAtIndex(NSUInteger index) const {
    return index < segments_.size() ? segments_[index].image : nullptr;
}

void UISegmentedControl::setEnabledForSegmentAtIndex(bool enabled, NSUInteger index) {
    if (index >= segments_.size()) return;
    segments_[index].enabled = enabled;
    setNeedsDisplay();
}

bool UISegmentedControl::isEnabledForSegmentAtIndex(NSUInteger index) const {
    return index < segments_.size() && segments_[index].enabled;
}

void UISegmentedControl::setWidthForSegmentAtIndex(CGFloat width, NSUInteger index) {
    if (index >= segments_.size()) return;
    segments_[index].width = width;
    setNeedsDisplay();
}

CGFloat UISegmentedControl::widthForSegmentAtIndex(NSUInteger index) const {
    return index < segments_.size() ? segments_[index].width : 0;
}

void UISegmentedControl::setSelectedSegmentIndex(NSInteger index) {
    // Anything below -1 or past the last segment becomes no selection rather than being clamped.
    // No actions are sent from here.
    if (index < UISegmentedControlNoSegment || index >= NSInteger(segments_.size())) index = UISegmentedControlNoSegment;
    selected_ = index;
    setNeedsDisplay();
}

CGFloat UISegmentedControl::naturalWidth(const Segment& segment) const {
    // A set width wins. Otherwise the width is the image width or the title's text width, rounded
    // up, plus padding on both sides.
    if (segment.width > 0) return segment.width;
    CGFloat content = segment.image ? segment.image->size().width
                                    : (segment.title ? UITextWidth(segment.title->utf8(), segmentFont()) : 0);
    return std::ceil(content) + 2 * kSegmentPadding;
}

CGSize UISegmentedControl::sizeThatFits(CGSize) const {
    CGFloat width = 0;
    for (const auto& segment : segments_) width += naturalWidth(segment);
    // The proposed size is ignored. The result is never narrower than two paddings, even with no
    // segments.
    return {std::max<CGFloat>(width, 2 * kSegmentPadding), kSegmentedControlHeight};
}

CGRect UISegmentedControl::rectForSegmentAtIndex(NSUInteger index) const {
    if (index >= segments_.size()) return CGRectZero;
    CGRect b = bounds();
    // Segments without a set width share what the set widths leave, evenly.
    CGFloat fixed = 0;
    int automatic = 0;
    for (const auto& s : segments_) {
        if (s.width > 0) {
            fixed += s.width;
        } else {
            ++automatic;
        }
    }
    // Example: bounds 300 wide and segments set to 100, automatic, automatic, so each automatic
    // segment gets (300-100)/2 = 100. If the set widths exceed the bounds, automatic segments get
    // 0.
    CGFloat share = automatic ? std::max<CGFloat>(0, b.size.width - fixed) / CGFloat(automatic) : 0;
    CGFloat x = b.origin.x;
    // The x position sums the widths of the earlier segments. Shares are recomputed on every call,
    // so the rectangles always follow the current bounds and widths.
    for (NSUInteger i = 0; i < index; ++i) x += segments_[i].width > 0 ? segments_[i].width : share;
    CGFloat w = segments_[index].width > 0 ? segments_[index].width : share;
    return CGRectMake(x, b.origin.y, w, b.size.height);
}

NSInteger UISegmentedControl::segmentAtPoint(CGPoint point) const {
    for (NSUInteger i = 0; i < segments_.size(); ++i) {
        // Segments are tested from the left, and the first whose rectangle contains the point is
        // returned.
        if (CGRectContainsPoint(rectForSegmentAtIndex(i), point)) return NSInteger(i);
    }
    return UISegmentedControlNoSegment;
}

void UISegmentedControl::touchesEnded(const Ref<NSSet>& touches, const Ref<UIEvent>& event) {
    auto touch = as<UITouch>(touches->anyObject());
    // The base implementation runs before any check below, so it is reached even for a disabled
    // control or a tap outside every segment.
    UIControl::touchesEnded(touches, event);
    if (!isEnabled() || !touch) return;
    // Only the touch's end point, in the control's own coordinates, decides the segment.
    NSInteger index = segmentAtPoint(touch->locationInView(self<UIView>()));
    if (index == UISegmentedControlNoSegment || !segments_[size_t(index)].enabled) return;
    // A momentary control sends value-changed on every tap to an enabled segment and leaves
    // selected_ as it is.
    if (momentary_) {
        sendActionsForControlEvents(UIControlEventValueChanged, event);
        return;
    }
    // Tapping the segment that is already selected sends nothing.
    if (index == selected_) return;
    setSelectedSegmentIndex(index);
    sendActionsForControlEvents(UIControlEventValueChanged, event);
}

void UISegmentedControl::drawRect(CGRect) {
    auto context = UIGraphicsGetCurrentContext();
    if (!context) return;
    auto tint = tintColor();
    // The bounds are inset by half a point so the 1-point outline stroke lies inside the bounds.
    CGRect b = CGRectInset(bounds(), 0.5f, 0.5f);
    auto outline = CGMutablePath::path();
    outline->addRoundedRect(nullptr, b, 4, 4);
    for (NSUInteger i = 0; i < segments_.size(); ++i) {
        CGRect r = rectForSegmentAtIndex(i);
        const Segment& segment = segments_[i];
        bool selected = NSInteger(i) == selected_;
        // Disabled segments, or all segments when the control is disabled, use light grey instead
        // of the tint.
        auto color = !segment.enabled || !isEnabled() ? UIColor::colorWithWhite(0.7f, 1) : tint;
        // The selected segment's fill is clipped to the rounded outline, so end segments take the
        // rounded corners. Saving and restoring the state drops the clip before the content is
        // drawn.
        if (selected) {
            CGContextSaveGState(context);
            CGContextAddPath(context, outline);
            CGContextClip(context);
            CGContextSetFillColorWithColor(context, color->CGColor());
            CGContextFillRect(context, r);
            CGContextRestoreGState(context);
        }
        auto textColor = selected ? UIColor::whiteColor() : color;
        if (segment.title) {
            // The title is laid out on one line within the segment's width less 4, cut at the tail
            // with an ellipsis, and centred both ways.
            auto layout = UITextLayoutMake(segment.title, segmentFont(), r.size.width - 4, 1, NSLineBreakByTruncatingTail);
            UITextLayoutDraw(context, layout, segmentFont(), textColor, r, NSTextAlignmentCenter, true);
        } else if (segment.image) {
            CGSize s = segment.image->size();
            segment.image->drawInRect(
                CGRectMake(CGRectGetMidX(r) - s.width / 2, CGRectGetMidY(r) - s.height / 2, s.width, s.height));
        }
        // A divider is drawn at the left edge of every segment after the first, always in the
        // tint.
        if (i > 0) {
            CGContextSetStrokeColorWithColor(context, tint->CGColor());
            CGContextSetLineWidth(context, 1);
            CGPoint line[2] = {{r.origin.x, b.origin.y}, {r.origin.x, CGRectGetMaxY(b)}};
            CGContextStrokeLineSegments(context, line, 2);
        }
    }
    // The outline is stroked last so it lies over the fills.
    CGContextSetStrokeColorWithColor(context, tint->CGColor());
    CGContextSetLineWidth(context, 1);
    CGContextAddPath(context, outline);
    CGContextStrokePath(context);
}
