#pragma once
// A view that draws a line along any of its four sides. Colour, width, end insets and offset of each
// side come from named options: a side's own option when it holds a value, else the general one.

#include "Kestrel/Misc/KOptionsStore.h"
#include "Platform/UIKit/UIView.h"

inline const Ref<NSString> KBorderedViewBorderColorOption = ns("KBorderedViewBorderColorOption");
inline const Ref<NSString> KBorderedViewTopBorderColorOption = ns("KBorderedViewTopBorderColorOption");
inline const Ref<NSString> KBorderedViewBottomBorderColorOption = ns("KBorderedViewBottomBorderColorOption");
inline const Ref<NSString> KBorderedViewLeftBorderColorOption = ns("KBorderedViewLeftBorderColorOption");
inline const Ref<NSString> KBorderedViewRightBorderColorOption = ns("KBorderedViewRightBorderColorOption");
inline const Ref<NSString> KBorderedViewBorderWidthOption = ns("KBorderedViewBorderWidthOption");
inline const Ref<NSString> KBorderedViewTopBorderWidthOption = ns("KBorderedViewTopBorderWidthOption");
inline const Ref<NSString> KBorderedViewBottomBorderWidthOption = ns("KBorderedViewBottomBorderWidthOption");
inline const Ref<NSString> KBorderedViewLeftBorderWidthOption = ns("KBorderedViewLeftBorderWidthOption");
inline const Ref<NSString> KBorderedViewRightBorderWidthOption = ns("KBorderedViewRightBorderWidthOption");
inline const Ref<NSString> KBorderedViewBorderInsetOption = ns("KBorderedViewBorderInsetOption");
inline const Ref<NSString> KBorderedViewTopBorderLeftInsetOption = ns("KBorderedViewTopBorderLeftInsetOption");
inline const Ref<NSString> KBorderedViewTopBorderRightInsetOption = ns("KBorderedViewTopBorderRightInsetOption");
inline const Ref<NSString> KBorderedViewBottomBorderLeftInsetOption = ns("KBorderedViewBottomBorderLeftInsetOption");
inline const Ref<NSString> KBorderedViewBottomBorderRightInsetOption = ns("KBorderedViewBottomBorderRightInsetOption");
inline const Ref<NSString> KBorderedViewLeftBorderTopInsetOption = ns("KBorderedViewLeftBorderTopInsetOption");
inline const Ref<NSString> KBorderedViewLeftBorderBottomInsetOption = ns("KBorderedViewLeftBorderBottomInsetOption");
inline const Ref<NSString> KBorderedViewRightBorderTopInsetOption = ns("KBorderedViewRightBorderTopInsetOption");
inline const Ref<NSString> KBorderedViewRightBorderBottomInsetOption = ns("KBorderedViewRightBorderBottomInsetOption");
inline const Ref<NSString> KBorderedViewBorderOffsetOption = ns("KBorderedViewBorderOffsetOption");
inline const Ref<NSString> KBorderedViewTopBorderOffsetOption = ns("KBorderedViewTopBorderOffsetOption");
inline const Ref<NSString> KBorderedViewBottomBorderOffsetOption = ns("KBorderedViewBottomBorderOffsetOption");
inline const Ref<NSString> KBorderedViewLeftBorderOffsetOption = ns("KBorderedViewLeftBorderOffsetOption");
inline const Ref<NSString> KBorderedViewRightBorderOffsetOption = ns("KBorderedViewRightBorderOffsetOption");

class KBorderedView : public UIView, public KOptionsOwner, public KOptionsStoreDelegate {
    K_CLASS(KBorderedView, UIView)
    static Ref<KBorderedView> viewWithFrame(CGRect frame);
    void initWithFrame(CGRect frame) override;
    void setupKBorderedView();

    void drawRect(CGRect rect) override;
    // Sets the side's colour and width on the context; NO when the side is not drawn (its colour is the
    // background colour, or its width is 0).
    bool setParametersForBorderOnContext(const Ref<NSString>& border, const CGContextRef& context);
    // Fails the assertion "Unknown border: %@" for a side other than "Top", "Bottom", "Left", "Right".
    void getStartPointEndPointForBorder(CGPoint* start, CGPoint* end, const Ref<NSString>& border);
    void drawLineWithStartPointEndPointInContext(CGPoint start, CGPoint end, const CGContextRef& context);

    void optionsStoreDidChangeOptionFromValueToValue(const Ref<KOptionsStore>& store, const Ref<NSString>& option,
                                                     const Id& fromValue, const Id& toValue) override;

protected:
    KBorderedView() = default;
    const Ref<KOptionsStore>& optionsStore() const override { return optionsStore_; }

private:
    // The side's own option when it holds a value, else the general one.
    Id resolved(const std::string& sideFormat, const Ref<NSString>& border, const Ref<NSString>& general);
    CGFloat resolvedNumber(const std::string& sideFormat, const Ref<NSString>& border, const Ref<NSString>& general);

    Ref<KOptionsStore> optionsStore_;
};
