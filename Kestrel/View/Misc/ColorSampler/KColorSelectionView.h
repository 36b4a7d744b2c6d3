#pragma once
// A row of vertical colour bands inside a rounded outline (the layer's corner radius, at most half the
// width); a tap that begins and ends on one band selects its colour. With no colours nothing is drawn
// and taps select nothing.

#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSSet.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIView.h"

class KColorSelectionView;

// Sent to any delegate that is set.
class KColorSelectionViewDelegate {
public:
    virtual ~KColorSelectionViewDelegate() = default;
    virtual void colorSelectionViewDidSelectColor(const Ref<KColorSelectionView>& view, const Ref<UIColor>& color) = 0;
};

class KColorSelectionView : public UIView {
    K_CLASS(KColorSelectionView, UIView)
    static Ref<KColorSelectionView> viewWithFrame(CGRect frame);
    void initWithFrame(CGRect frame) override;

    const Ref<NSArray>& colors() const { return colors_; }
    void setColors(const Ref<NSArray>& colors);
    CGFloat colorBandWidth() const;
    int colorIndexForPoint(CGPoint point) const;
    void drawRect(CGRect rect) override;

    void touchesBegan(const Ref<NSSet>& touches, const Ref<UIEvent>& event) override;
    void touchesEnded(const Ref<NSSet>& touches, const Ref<UIEvent>& event) override;
    void touchesCancelled(const Ref<NSSet>& touches, const Ref<UIEvent>& event) override;

    Ref<KColorSelectionViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const Weak<KColorSelectionViewDelegate>& delegate) { delegate_ = delegate; }

protected:
    KColorSelectionView() = default;

private:
    Ref<NSArray> colors_;
    // (-1, -1) while no touch is under way.
    CGPoint beganTouchPoint_{-1, -1};
    Weak<KColorSelectionViewDelegate> delegate_;
};
