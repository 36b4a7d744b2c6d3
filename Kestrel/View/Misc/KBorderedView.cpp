/*
 * Strokes up to four straight border lines, one per side, whose colour, width, offset and insets
 * come from an options store. A side's own option wins when it is in the store's options;
 * otherwise the matching general option is used. Only the four general options have defaults, a
 * transparent white colour and zeros, so nothing is drawn until a width is given. drawRect walks
 * the sides, lets setParametersForBorderOnContext set the stroke or skip the side, then computes
 * the line's ends and strokes it; any option change asks for a redraw.
 */
#include "Kestrel/View/Misc/KBorderedView.h"

#include "Platform/CoreGraphics/CGColor.h"
#include "Platform/CoreGraphics/CGContext.h"
#include "Platform/CoreGraphics/CGPath.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/System/GeometryTypes.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIGraphics.h"

const Ref<NSString> KBorderedViewBorderColorOption = ns("KBorderedViewBorderColorOption");
const Ref<NSString> KBorderedViewTopBorderColorOption = ns("KBorderedViewTopBorderColorOption");
const Ref<NSString> KBorderedViewBottomBorderColorOption = ns("KBorderedViewBottomBorderColorOption");
const Ref<NSString> KBorderedViewLeftBorderColorOption = ns("KBorderedViewLeftBorderColorOption");
const Ref<NSString> KBorderedViewRightBorderColorOption = ns("KBorderedViewRightBorderColorOption");
const Ref<NSString> KBorderedViewBorderWidthOption = ns("KBorderedViewBorderWidthOption");
const Ref<NSString> KBorderedViewTopBorderWidthOption = ns("KBorderedViewTopBorderWidthOption");
const Ref<NSString> KBorderedViewBottomBorderWidthOption = ns("KBorderedViewBottomBorderWidthOption");
const Ref<NSString> KBorderedViewLeftBorderWidthOption = ns("KBorderedViewLeftBorderWidthOption");
const Ref<NSString> KBorderedViewRightBorderWidthOption = ns("KBorderedViewRightBorderWidthOption");
const Ref<NSString> KBorderedViewBorderInsetOption = ns("KBorderedViewBorderInsetOption");
const Ref<NSString> KBorderedViewTopBorderLeftInsetOption = ns("KBorderedViewTopBorderLeftInsetOption");
const Ref<NSString> KBorderedViewTopBorderRightInsetOption = ns("KBorderedViewTopBorderRightInsetOption");
const Ref<NSString> KBorderedViewBottomBorderLeftInsetOption = ns("KBorderedViewBottomBorderLeftInsetOption");
const Ref<NSString> KBorderedViewBottomBorderRightInsetOption = ns("KBorderedViewBottomBorderRightInsetOption");
const Ref<NSString> KBorderedViewLeftBorderTopInsetOption = ns("KBorderedViewLeftBorderTopInsetOption");
const Ref<NSString> KBorderedViewLeftBorderBottomInsetOption = ns("KBorderedViewLeftBorderBottomInsetOption");
const Ref<NSString> KBorderedViewRightBorderTopInsetOption = ns("KBorderedViewRightBorderTopInsetOption");
const Ref<NSString> KBorderedViewRightBorderBottomInsetOption = ns("KBorderedViewRightBorderBottomInsetOption");
const Ref<NSString> KBorderedViewBorderOffsetOption = ns("KBorderedViewBorderOffsetOption");
const Ref<NSString> KBorderedViewTopBorderOffsetOption = ns("KBorderedViewTopBorderOffsetOption");
const Ref<NSString> KBorderedViewBottomBorderOffsetOption = ns("KBorderedViewBottomBorderOffsetOption");
const Ref<NSString> KBorderedViewLeftBorderOffsetOption = ns("KBorderedViewLeftBorderOffsetOption");
const Ref<NSString> KBorderedViewRightBorderOffsetOption = ns("KBorderedViewRightBorderOffsetOption");

K_DEFINE_CLASS(KBorderedView)

Ref<KBorderedView> KBorderedView::viewWithFrame(CGRect frame) {
    auto view = make<KBorderedView>();
    view->initWithFrame(frame);
    return view;
}

void KBorderedView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    setupKBorderedView();
}

void KBorderedView::setupKBorderedView() {
    // The view redraws when its bounds change, so the lines follow the new size.
    setContentMode(UIViewContentModeRedraw);
    optionsStore_ = KOptionsStore::store();
    optionsStore_->setDelegate(weakSelf<KBorderedView>());
    auto names = NSMutableArray::array();
    auto classes = NSMutableDictionary::dictionary();
    // The four general names, such as KBorderedViewBorderWidthOption; only Color takes UIColor.
    for (const char* kind : {"Color", "Width", "Inset", "Offset"}) {
        auto general = NSString::stringWithFormat("KBorderedViewBorder%sOption", kind);
        names->addObject(general);
        classes->setObjectForKey(std::string(kind) == "Color" ? UIColor::classObject() : NSNumber::classObject(), general);
    }
    for (const char* side : {"Top", "Bottom", "Left", "Right"}) {
        bool horizontal = std::string(side) == "Top" || std::string(side) == "Bottom";
        // Five names per side. Top and Bottom take left and right insets, Left and Right take top
        // and bottom ones. The colour must stay first, since i == 0 picks UIColor.
        std::vector<Ref<NSString>> own = {
            NSString::stringWithFormat("KBorderedView%sBorderColorOption", side),
            NSString::stringWithFormat("KBorderedView%sBorderWidthOption", side),
            NSString::stringWithFormat("KBorderedView%sBorderOffsetOption", side),
            NSString::stringWithFormat(horizontal ? "KBorderedView%sBorderLeftInsetOption" : "KBorderedView%sBorderTopInsetOption", side),
            NSString::stringWithFormat(horizontal ? "KBorderedView%sBorderRightInsetOption" : "KBorderedView%sBorderBottomInsetOption", side),
        };
        for (size_t i = 0; i < own.size(); ++i) {
            names->addObject(own[i]);
            classes->setObjectForKey(i == 0 ? UIColor::classObject() : NSNumber::classObject(), own[i]);
        }
    }
    // 4 general and 4 × 5 side names, 24 in all, matching the exported constants.
    optionsStore_->setSupportedOptionNames(names);
    optionsStore_->setOptionClasses(classes);
    // Defaults only for the general options; side options have none and fall back through
    // resolved.
    optionsStore_->setDefaultOptions(nsdict({{KBorderedViewBorderColorOption, UIColor::colorWithRed(1, 1, 1, 0)},
                                             {KBorderedViewBorderWidthOption, ns(0.0f)},
                                             {KBorderedViewBorderInsetOption, ns(0.0f)},
                                             {KBorderedViewBorderOffsetOption, ns(0.0f)}}));
}

Id KBorderedView::resolved(const std::string& sideFormat, const Ref<NSString>& border, const Ref<NSString>& general) {
    // "KBorderedView%@BorderColorOption" with "Top" gives KBorderedViewTopBorderColorOption.
    auto own = NSString::stringWithFormat(sideFormat, border);
    // An own value counts only when it is present in the store's options dictionary; otherwise the
    // general option's value is used.
    if (Id value = optionsStore_->options()->objectForKey(own)) return value;
    return optionsStore_->valueForOption(general);
}

CGFloat KBorderedView::resolvedNumber(const std::string& sideFormat, const Ref<NSString>& border,
                                      const Ref<NSString>& general) {
    auto number = as<NSNumber>(resolved(sideFormat, border, general));
    // A missing or non-number value reads as 0.
    return number ? number->floatValue() : 0;
}

bool KBorderedView::setParametersForBorderOnContext(const Ref<NSString>& border, const CGContextRef& context) {
    auto color = as<UIColor>(resolved("KBorderedView%@BorderColorOption", border, KBorderedViewBorderColorOption));
    // A side is skipped when its colour equals the background colour, or when it has no colour and
    // the view has no background colour.
    if (color ? color->isEqual(backgroundColor()) : !backgroundColor()) return false;
    CGContextSetStrokeColorWithColor(context, color ? color->CGColor() : nullptr);
    CGFloat width = resolvedNumber("KBorderedView%@BorderWidthOption", border, KBorderedViewBorderWidthOption);
    // The stroke colour is already set here, but a zero width still skips the side.
    if (width == 0) return false;
    CGContextSetLineWidth(context, width);
    return true;
}

void KBorderedView::getStartPointEndPointForBorder(CGPoint* start, CGPoint* end, const Ref<NSString>& border) {
    CGFloat w = bounds().size.width, h = bounds().size.height;
    // The offset moves the line in from its edge.
    CGFloat o = resolvedNumber("KBorderedView%@BorderOffsetOption", border, KBorderedViewBorderOffsetOption);
    auto inset = [&](const char* format) { return resolvedNumber(format, border, KBorderedViewBorderInsetOption); };
    const std::string& side = border ? border->utf8() : "";
    if (side == "Top" || side == "Bottom") {
        CGFloat left = inset("KBorderedView%@BorderLeftInsetOption"), right = inset("KBorderedView%@BorderRightInsetOption");
        // In a 200 by 100 view, a Bottom border with offset 2 and insets 10 and 5 runs from (10,
        // 98) to (195, 98).
        CGFloat y = side == "Top" ? o : h - o;
        *start = {left, y};
        *end = {w - right, y};
    } else if (side == "Left" || side == "Right") {
        CGFloat top = inset("KBorderedView%@BorderTopInsetOption"), bottom = inset("KBorderedView%@BorderBottomInsetOption");
        CGFloat x = side == "Left" ? o : w - o;
        *start = {x, top};
        *end = {x, h - bottom};
    } else {
        // Only the four side names are handled; any other fails the assertion.
        K_ASSERT(false, NSString::stringWithFormat("Unknown border: %@", border)->utf8());
    }
}

void KBorderedView::drawLineWithStartPointEndPointInContext(CGPoint start, CGPoint end, const CGContextRef& context) {
    // A fresh path per line, added to the context and stroked at once.
    auto path = CGPathCreateMutable();
    CGPathMoveToPoint(path, nullptr, start.x, start.y);
    CGPathAddLineToPoint(path, nullptr, end.x, end.y);
    CGContextAddPath(context, path);
    // The stroke uses the colour and width that setParametersForBorderOnContext put on the
    // context.
    CGContextDrawPath(context, kCGPathStroke);
}

void KBorderedView::drawRect(CGRect) {
    auto context = UIGraphicsGetCurrentContext();
    if (!context) return;
    // Sides are drawn Top, Bottom, Left, Right, so later sides paint over earlier ones where they
    // cross at the corners.
    for (const char* side : {"Top", "Bottom", "Left", "Right"}) {
        auto border = ns(side);
        if (!setParametersForBorderOnContext(border, context)) continue;
        CGPoint start, end;
        getStartPointEndPointForBorder(&start, &end, border);
        drawLineWithStartPointEndPointInContext(start, end, context);
    }
}

void KBorderedView::optionsStoreDidChangeOptionFromValueToValue(const Ref<KOptionsStore>&, const Ref<NSString>&,
                                                                const Id&, const Id&) {
    // Any change to any option redraws the borders.
    setNeedsDisplay();
}
