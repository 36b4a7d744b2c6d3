#pragma once
// A view on which the user draws with one finger. Each touch sequence becomes a stroke of the class the
// stroke-class option names (plain or chalk), with the width and colour options of the moment it began;
// the stroke in progress and the finished ones are drawn in layers below a transparent touch view. The
// delegate hears every step.

#include "Kestrel/Drawing/KDrawingDrawTouchView.h"
#include "Kestrel/Misc/KOptionsStore.h"

class KDrawingDrawView;
class KDrawingDrawDrawView;

extern const Ref<NSString> KDrawingDrawViewStrokeClassOption;
extern const Ref<NSString> KDrawingDrawViewStrokeWidthOption;
extern const Ref<NSString> KDrawingDrawViewStrokeColorOption;

// Every method is called unasked.
class KDrawingDrawViewDelegate {
public:
    virtual ~KDrawingDrawViewDelegate() = default;
    virtual void drawViewDidBeginStroke(const Ref<KDrawingDrawView>& view) = 0;
    virtual void drawViewDidContinueStroke(const Ref<KDrawingDrawView>& view) = 0;
    virtual void drawViewDidEndStroke(const Ref<KDrawingDrawView>& view) = 0;
    virtual void drawViewDidCancelStroke(const Ref<KDrawingDrawView>& view) = 0;
    virtual void drawViewDidClearAllStrokes(const Ref<KDrawingDrawView>& view) = 0;
};

class KDrawingDrawView : public UIView,
                         public KOptionsOwner,
                         public KOptionsStoreDelegate,
                         public KDrawingDrawTouchViewDelegate {
    K_CLASS(KDrawingDrawView, UIView)
    static Ref<KDrawingDrawView> viewWithFrame(CGRect frame);
    // The options (stroke class "KDrawingDrawStrokePlain", width 1.0, opaque black), the draw view and
    // the touch view over it, both over the bounds and resizing with the view.
    void initWithFrame(CGRect frame) override;
    ~KDrawingDrawView() override;

    // The finished strokes go (the one in progress stays); the delegate hears it.
    void clearAllStrokes();

    // A new stroke of the class the option names; a name that is no stroke class gives a plain stroke
    // (and a log line), so that drawing goes on.
    Ref<KDrawingDrawStroke> newDrawStrokeForTouchView(const Ref<KDrawingDrawTouchView>& touchView) override;
    // The stroke gets the width and colour options, then the draw view's step, then the delegate's call.
    void touchViewDidBeginStroke(const Ref<KDrawingDrawTouchView>& touchView, const Ref<KDrawingDrawStroke>& stroke) override;
    void touchViewDidContinueStroke(const Ref<KDrawingDrawTouchView>& touchView,
                                    const Ref<KDrawingDrawStroke>& stroke) override;
    void touchViewDidEndStroke(const Ref<KDrawingDrawTouchView>& touchView, const Ref<KDrawingDrawStroke>& stroke) override;
    void touchViewDidCancelStroke(const Ref<KDrawingDrawTouchView>& touchView,
                                  const Ref<KDrawingDrawStroke>& stroke) override;

    const Ref<KOptionsStore>& optionsStore() const override { return optionsStore_; }
    const Ref<KDrawingDrawTouchView>& touchView() const { return touchView_; }
    const Ref<KDrawingDrawDrawView>& drawView() const { return drawView_; }
    Ref<KDrawingDrawViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const Weak<KDrawingDrawViewDelegate>& delegate) { delegate_ = delegate; }

protected:
    KDrawingDrawView() = default;

private:
    Ref<KDrawingDrawTouchView> touchView_;
    Ref<KDrawingDrawDrawView> drawView_;
    Ref<KOptionsStore> optionsStore_;
    Weak<KDrawingDrawViewDelegate> delegate_;
};
