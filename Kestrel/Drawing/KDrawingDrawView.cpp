/*
 * Puts a touch view on top of a draw view and acts as the touch view's delegate. When a finger
 * comes down, it makes a stroke of the class the options name and copies the width and colour
 * options onto it. Each later step goes to the draw view before this view's own delegate hears of
 * it. That delegate is held weakly, and every call to it is skipped when it is gone.
 */
#include "Kestrel/Drawing/KDrawingDrawView.h"

#include "Kestrel/Color/UIColor+KUIColorEnhancements.h"
#include "Kestrel/Drawing/KDrawingDrawDrawView.h"
#include "Kestrel/Drawing/KDrawingDrawStroke.h"
#include "Kestrel/Drawing/KDrawingDrawStrokePlain.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UIColor.h"

const Ref<NSString> KDrawingDrawViewStrokeClassOption = ns("KDrawingDrawViewStrokeClassOption");
const Ref<NSString> KDrawingDrawViewStrokeWidthOption = ns("KDrawingDrawViewStrokeWidthOption");
const Ref<NSString> KDrawingDrawViewStrokeColorOption = ns("KDrawingDrawViewStrokeColorOption");

K_DEFINE_CLASS(KDrawingDrawView)

Ref<KDrawingDrawView> KDrawingDrawView::viewWithFrame(CGRect frame) {
    auto view = make<KDrawingDrawView>();
    view->initWithFrame(frame);
    return view;
}

void KDrawingDrawView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    optionsStore_ = KOptionsStore::store();
    optionsStore_->setSupportedOptionNames(NSArray::arrayWithObjects(
        {KDrawingDrawViewStrokeClassOption, KDrawingDrawViewStrokeWidthOption, KDrawingDrawViewStrokeColorOption}));
    optionsStore_->setOptionClasses(
        NSDictionary::dictionaryWithEntries({{KDrawingDrawViewStrokeClassOption, NSString::classObject()},
                                             {KDrawingDrawViewStrokeWidthOption, NSNumber::classObject()},
                                             {KDrawingDrawViewStrokeColorOption, UIColor::classObject()}}));
    optionsStore_->setDefaultOptions(
        NSDictionary::dictionaryWithEntries({{KDrawingDrawViewStrokeClassOption, ns("KDrawingDrawStrokePlain")},
                                             {KDrawingDrawViewStrokeWidthOption, NSNumber::numberWithFloat(1.0f)},
                                             {KDrawingDrawViewStrokeColorOption, colorWithRGBAHex(0x000000FF)}}));
    const NSUInteger flexible = UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight;
    touchView_ = KDrawingDrawTouchView::viewWithFrame(bounds());
    touchView_->setAutoresizingMask(flexible);
    // The touch view holds this view only weakly, so the two form no retain cycle.
    touchView_->setDelegate(weakSelf<KDrawingDrawView>());
    drawView_ = KDrawingDrawDrawView::viewWithFrame(bounds());
    drawView_->setAutoresizingMask(flexible);
    addSubview(drawView_);
    // Added last, the touch view lies above the draw view and receives the touches.
    addSubview(touchView_);
}

KDrawingDrawView::~KDrawingDrawView() {
    // A touch view still retained elsewhere is left without a delegate, so it ignores any later
    // touch sequence.
    if (touchView_) touchView_->setDelegate({});
}

void KDrawingDrawView::clearAllStrokes() {
    drawView_->clearAllStrokes();
    if (auto d = delegate()) d->drawViewDidClearAllStrokes(self<KDrawingDrawView>());
}

Ref<KDrawingDrawStroke> KDrawingDrawView::newDrawStrokeForTouchView(const Ref<KDrawingDrawTouchView>&) {
    auto name = as<NSString>(valueForOption(KDrawingDrawViewStrokeClassOption));
    Class cls = name ? NSClassFromString(name) : nullptr;
    // Only subclasses of KDrawingDrawStroke are allocated; a name of any other class, or of none,
    // falls back to a plain stroke.
    auto stroke = cls && cls->isSubclassOfClass(KDrawingDrawStroke::classObject()) ? as<KDrawingDrawStroke>(cls->alloc())
                                                                                   : nullptr;
    if (!stroke) {
        NSLog("KDrawingDrawView: %@ is no stroke class; drawing a plain stroke", name);
        stroke = make<KDrawingDrawStrokePlain>();
    }
    // Called for the allocated class and for the plain fallback alike; it sets up the options
    // store the begin step writes to.
    stroke->init();
    return stroke;
}

void KDrawingDrawView::touchViewDidBeginStroke(const Ref<KDrawingDrawTouchView>&, const Ref<KDrawingDrawStroke>& stroke) {
    // Copied when the stroke begins, so later option changes leave the stroke in progress and the
    // ended ones as they are.
    stroke->setValueForOption(valueForOption(KDrawingDrawViewStrokeWidthOption), KDrawingDrawStrokeWidthOption);
    stroke->setValueForOption(valueForOption(KDrawingDrawViewStrokeColorOption), KDrawingDrawStrokeColorOption);
    // By now the touch view has added the first point, so the stroke reaches the draw view with
    // one point and its options set.
    drawView_->beginStroke(stroke);
    if (auto d = delegate()) d->drawViewDidBeginStroke(self<KDrawingDrawView>());
}

void KDrawingDrawView::touchViewDidContinueStroke(const Ref<KDrawingDrawTouchView>&,
                                                  const Ref<KDrawingDrawStroke>& stroke) {
    drawView_->continueStroke(stroke);
    if (auto d = delegate()) d->drawViewDidContinueStroke(self<KDrawingDrawView>());
}

void KDrawingDrawView::touchViewDidEndStroke(const Ref<KDrawingDrawTouchView>&, const Ref<KDrawingDrawStroke>& stroke) {
    // The touch view has already set the state to ended and dropped the stroke; the draw view now
    // keeps it among the ended strokes.
    drawView_->endStroke(stroke);
    if (auto d = delegate()) d->drawViewDidEndStroke(self<KDrawingDrawView>());
}

void KDrawingDrawView::touchViewDidCancelStroke(const Ref<KDrawingDrawTouchView>&,
                                                const Ref<KDrawingDrawStroke>& stroke) {
    drawView_->cancelStroke(stroke);
    if (auto d = delegate()) d->drawViewDidCancelStroke(self<KDrawingDrawView>());
}
