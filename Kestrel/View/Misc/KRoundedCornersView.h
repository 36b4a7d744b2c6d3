#pragma once
// A view that fills its bounds as a rounded rectangle whose four corner radii are set one by one, with a
// fill and a stroke colour from named options. The view itself stays clear and not opaque: it refuses
// setBackgroundColor and setOpaque.

#include "Kestrel/Misc/KOptionsStore.h"
#include "Platform/UIKit/UIView.h"

inline const Ref<NSString> KRoundedCornersViewCornerStrokeWidthOption = ns("KRoundedCornersViewCornerStrokeWidthOption");
inline const Ref<NSString> KRoundedCornersViewCornerStrokeColorOption = ns("KRoundedCornersViewCornerStrokeColorOption");
inline const Ref<NSString> KRoundedCornersViewBackgroundColorOption = ns("KRoundedCornersViewBackgroundColorOption");
inline const Ref<NSString> KRoundedCornersViewTopLeftCornerRadiusOption = ns("KRoundedCornersViewTopLeftCornerRadiusOption");
inline const Ref<NSString> KRoundedCornersViewTopRightCornerRadiusOption =
    ns("KRoundedCornersViewTopRightCornerRadiusOption");
inline const Ref<NSString> KRoundedCornersViewBottomLeftCornerRadiusOption =
    ns("KRoundedCornersViewBottomLeftCornerRadiusOption");
inline const Ref<NSString> KRoundedCornersViewBottomRightCornerRadiusOption =
    ns("KRoundedCornersViewBottomRightCornerRadiusOption");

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
