#pragma once
// A view that draws a line along any of its four sides. Colour, width, end insets and offset of each
// side come from named options: a side's own option when it holds a value, else the general one.

#include "Kestrel/Misc/KOptionsStore.h"
#include "Platform/UIKit/UIView.h"

extern const Ref<NSString> KBorderedViewBorderColorOption;
extern const Ref<NSString> KBorderedViewTopBorderColorOption;
extern const Ref<NSString> KBorderedViewBottomBorderColorOption;
extern const Ref<NSString> KBorderedViewLeftBorderColorOption;
extern const Ref<NSString> KBorderedViewRightBorderColorOption;
extern const Ref<NSString> KBorderedViewBorderWidthOption;
extern const Ref<NSString> KBorderedViewTopBorderWidthOption;
extern const Ref<NSString> KBorderedViewBottomBorderWidthOption;
extern const Ref<NSString> KBorderedViewLeftBorderWidthOption;
extern const Ref<NSString> KBorderedViewRightBorderWidthOption;
extern const Ref<NSString> KBorderedViewBorderInsetOption;
extern const Ref<NSString> KBorderedViewTopBorderLeftInsetOption;
extern const Ref<NSString> KBorderedViewTopBorderRightInsetOption;
extern const Ref<NSString> KBorderedViewBottomBorderLeftInsetOption;
extern const Ref<NSString> KBorderedViewBottomBorderRightInsetOption;
extern const Ref<NSString> KBorderedViewLeftBorderTopInsetOption;
extern const Ref<NSString> KBorderedViewLeftBorderBottomInsetOption;
extern const Ref<NSString> KBorderedViewRightBorderTopInsetOption;
extern const Ref<NSString> KBorderedViewRightBorderBottomInsetOption;
extern const Ref<NSString> KBorderedViewBorderOffsetOption;
extern const Ref<NSString> KBorderedViewTopBorderOffsetOption;
extern const Ref<NSString> KBorderedViewBottomBorderOffsetOption;
extern const Ref<NSString> KBorderedViewLeftBorderOffsetOption;
extern const Ref<NSString> KBorderedViewRightBorderOffsetOption;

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
