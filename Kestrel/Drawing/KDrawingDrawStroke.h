#pragma once
// A stroke of finger drawing: the touch locations in order, the path through them (a line to each), the
// area it paints (boundingRect) and its width and colour options. Subclasses paint it (drawInContext).
// Points can be added only while the stroke is begun.

#include "Kestrel/Misc/KOptionsStore.h"
#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/CoreGraphics/CoreGraphicsFwd.h"
#include "Platform/Foundation/NSObject.h"

extern const Ref<NSString> KDrawingDrawStrokeStateInitialized;
extern const Ref<NSString> KDrawingDrawStrokeStateBegun;
extern const Ref<NSString> KDrawingDrawStrokeStateEnded;
extern const Ref<NSString> KDrawingDrawStrokeStateCancelled;

extern const Ref<NSString> KDrawingDrawStrokeWidthOption;
extern const Ref<NSString> KDrawingDrawStrokeColorOption;

class KDrawingDrawStroke : public NSObject, public KOptionsOwner {
    K_CLASS(KDrawingDrawStroke, NSObject)
    // State initialized, no points, the options store with the width (NSNumber) and colour (UIColor)
    // options, without defaults. Subclasses call their superclass's first.
    virtual void init();

    // The area the stroke paints; the base answers the path's bounding box.
    virtual CGRect boundingRect();
    // Appends the point and a line to it; the state must be begun (an internal assertion).
    void addPoint(CGPoint point);
    // Paints the stroke; the base raises KAbstractMethodException.
    virtual void drawInContext(const CGContextRef& context);
    // A move to the first point and a line to each following one, made on first use.
    const Ref<CGMutablePath>& path();
    // The bounding box of the path's outline (control points excluded), kept until a point is added.
    CGRect pathBoundingBox();

    const Ref<NSString>& state() const { return state_; }
    void setState(const Ref<NSString>& state) { state_ = state; }
    const Ref<NSMutableArray>& points() const { return points_; }
    const Ref<KOptionsStore>& optionsStore() const override { return optionsStore_; }

protected:
    KDrawingDrawStroke() = default;
    // The width option (0 when not set) and the colour option's CGColor (nil when not set).
    CGFloat widthOption();
    CGColorRef colorOption();
    // Sets the line width, stroke colour, round caps and miter joins of the two stroke kinds.
    void applyLineSettings(const CGContextRef& context);

private:
    Ref<NSString> state_;
    Ref<NSMutableArray> points_;
    Ref<CGMutablePath> path_;
    CGRect pathBoundingBox_ = CGRectNull;
    Ref<KOptionsStore> optionsStore_;
};
