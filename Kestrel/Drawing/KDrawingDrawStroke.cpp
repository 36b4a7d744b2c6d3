/*
 * Holds a stroke's points as NSValue-wrapped CGPoints. The path is built from them on first
 * request and then extended point by point, and its bounding box is cached until the next point.
 * The state strings mark initialized, begun, ended or cancelled, and addPoint accepts points only
 * while begun. Callers therefore set the state before the first point and change it only after the
 * last. Width and colour come from an options store limited to two names and their classes, which
 * subclasses read through widthOption, colorOption and applyLineSettings.
 */
#include "Kestrel/Drawing/KDrawingDrawStroke.h"

#include "Kestrel/Misc/KException.h"
#include "Platform/CoreGraphics/CGContext.h"
#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/CoreGraphics/CGPath.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSValue.h"
#include "Platform/UIKit/UIColor.h"

const Ref<NSString> KDrawingDrawStrokeStateInitialized = ns("KDrawingDrawStrokeStateInitialized");
const Ref<NSString> KDrawingDrawStrokeStateBegun = ns("KDrawingDrawStrokeStateBegun");
const Ref<NSString> KDrawingDrawStrokeStateEnded = ns("KDrawingDrawStrokeStateEnded");
const Ref<NSString> KDrawingDrawStrokeStateCancelled = ns("KDrawingDrawStrokeStateCancelled");
const Ref<NSString> KDrawingDrawStrokeWidthOption = ns("KDrawingDrawStrokeWidthOption");
const Ref<NSString> KDrawingDrawStrokeColorOption = ns("KDrawingDrawStrokeColorOption");

K_DEFINE_CLASS(KDrawingDrawStroke)

void KDrawingDrawStroke::init() {
    state_ = KDrawingDrawStrokeStateInitialized;
    points_ = NSMutableArray::array();
    path_ = nullptr;
    // CGRectNull marks the box as not yet computed; pathBoundingBox fills it in and addPoint
    // resets it.
    pathBoundingBox_ = CGRectNull;
    optionsStore_ = KOptionsStore::store();
    optionsStore_->setSupportedOptionNames(
        NSArray::arrayWithObjects({KDrawingDrawStrokeWidthOption, KDrawingDrawStrokeColorOption}));
    optionsStore_->setOptionClasses(
        NSDictionary::dictionaryWithEntries({{KDrawingDrawStrokeWidthOption, NSNumber::classObject()},
                                             {KDrawingDrawStrokeColorOption, UIColor::classObject()}}));
}

CGRect KDrawingDrawStroke::boundingRect() { return pathBoundingBox(); }

void KDrawingDrawStroke::addPoint(CGPoint point) {
    K_ASSERT(state_ && state_->isEqualToString(KDrawingDrawStrokeStateBegun), "Cannot add points unless state is 'begun'");
    points_->addObject(NSValue::valueWithCGPoint(point));
    // A new path is made from every point so far, so the first point also gets its zero-length line.
    CGPathAddLineToPoint(path(), nullptr, point.x, point.y);
    // The path grew, so the cached box is dropped and pathBoundingBox recomputes it on the next
    // call.
    pathBoundingBox_ = CGRectNull;
}

void KDrawingDrawStroke::drawInContext(const CGContextRef&) {
    KAbstractMethodException::exceptionWithMethod("drawInContext:", KDrawingDrawStroke::classObject(), this, nullptr)
        .raise();
}

const Ref<CGMutablePath>& KDrawingDrawStroke::path() {
    // Built only when no path exists yet; afterwards addPoint extends this same path, so later
    // calls return it without walking the points.
    if (!path_) {
        path_ = CGPathCreateMutable();
        bool first = true;
        for (const Id& object : *points_) {
            CGPoint p = as<NSValue>(object)->CGPointValue();
            if (first) {
                CGPathMoveToPoint(path_, nullptr, p.x, p.y);
            } else {
                CGPathAddLineToPoint(path_, nullptr, p.x, p.y);
            }
            first = false;
        }
    }
    return path_;
}

CGRect KDrawingDrawStroke::pathBoundingBox() {
    // Goes through path(), so asking for the box also builds the path when needed.
    if (CGRectIsNull(pathBoundingBox_)) pathBoundingBox_ = CGPathGetPathBoundingBox(path());
    return pathBoundingBox_;
}

CGFloat KDrawingDrawStroke::widthOption() {
    auto width = as<NSNumber>(valueForOption(KDrawingDrawStrokeWidthOption));
    // A width option that is missing or not a number gives 0.
    return width ? width->floatValue() : 0;
}

CGColorRef KDrawingDrawStroke::colorOption() {
    auto color = as<UIColor>(valueForOption(KDrawingDrawStrokeColorOption));
    return color ? color->CGColor() : nullptr;
}

void KDrawingDrawStroke::applyLineSettings(const CGContextRef& context) {
    CGContextSetLineWidth(context, widthOption());
    CGContextSetStrokeColorWithColor(context, colorOption());
    CGContextSetLineCap(context, kCGLineCapRound);
    CGContextSetLineJoin(context, kCGLineJoinMiter);
}
