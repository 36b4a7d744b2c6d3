#pragma once
// A view that fills its bounds as a rounded rectangle whose four corner radii are set one by one, with a
// fill and a stroke colour from named options. The view itself stays clear and not opaque: it refuses
// setBackgroundColor and setOpaque.

#include "Kestrel/Misc/KOptionsStore.h"
#include "Platform/UIKit/UIView.h"

extern const Ref<NSString> KRoundedCornersViewCornerStrokeWidthOption;
extern const Ref<NSString> KRoundedCornersViewCornerStrokeColorOption;
extern const Ref<NSString> KRoundedCornersViewBackgroundColorOption;
extern const Ref<NSString> KRoundedCornersViewTopLeftCornerRadiusOption;
extern const Ref<NSString> KRoundedCornersViewTopRightCornerRadiusOption;
extern const Ref<NSString> KRoundedCornersViewBottomLeftCornerRadiusOption;
extern const Ref<NSString> KRoundedCornersViewBottomRightCornerRadiusOption;

class KRoundedCornersView : public UIView, public KOptionsOwner, public KOptionsStoreDelegate {
    K_CLASS(KRoundedCornersView, UIView)
    static Ref<KRoundedCornersView> viewWithFrame(CGRect frame);
    void initWithFrame(CGRect frame) override;
    void setupKRoundedCornersView();

    // Both raise KUnsupportedMethodException: the fill colour is an option.
    void setBackgroundColor(const Ref<UIColor>& color) override;
    void setOpaque(bool opaque) override;
    void drawRect(CGRect rect) override;

    void optionsStoreDidChangeOptionFromValueToValue(const Ref<KOptionsStore>& store, const Ref<NSString>& option,
                                                     const Id& fromValue, const Id& toValue) override;

protected:
    KRoundedCornersView() = default;
    const Ref<KOptionsStore>& optionsStore() const override { return optionsStore_; }

private:
    Ref<KOptionsStore> optionsStore_;
};
