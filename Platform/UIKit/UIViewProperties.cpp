/*
 * Registers UIView's named properties and an initWithFrame: method on its class object. Code that
 * works by key can then read and set a view's state and initialize a view by name. Each table
 * entry pairs a key with a getter and, except for the read-only layer, a setter.
 */
#include <vector>

#include "Platform/Foundation/NSProperty.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIGeometry.h"
#include "Platform/UIKit/UIKitProperties.h"
#include "Platform/UIKit/UIView.h"

void UIViewDeclareProperties() {
    // The table is a static local, so it is built only once and outlives this call, however often
    // the function runs.
    static const NSDeclaredProperty table[] = {
        K_READONLY_PROPERTY(UIView, "layer", layer),
        K_PROPERTY(UIView, "userInteractionEnabled", isUserInteractionEnabled, setUserInteractionEnabled),
        K_PROPERTY(UIView, "tag", tag, setTag),
        K_PROPERTY(UIView, "frame", frame, setFrame),
        K_PROPERTY(UIView, "bounds", bounds, setBounds),
        K_PROPERTY(UIView, "center", center, setCenter),
        K_PROPERTY(UIView, "transform", transform, setTransform),
        K_PROPERTY(UIView, "contentScaleFactor", contentScaleFactor, setContentScaleFactor),
        K_PROPERTY(UIView, "multipleTouchEnabled", isMultipleTouchEnabled, setMultipleTouchEnabled),
        K_PROPERTY(UIView, "exclusiveTouch", isExclusiveTouch, setExclusiveTouch),
        K_PROPERTY(UIView, "autoresizesSubviews", autoresizesSubviews, setAutoresizesSubviews),
        K_PROPERTY(UIView, "autoresizingMask", autoresizingMask, setAutoresizingMask),
        K_PROPERTY(UIView, "clipsToBounds", clipsToBounds, setClipsToBounds),
        K_PROPERTY(UIView, "backgroundColor", backgroundColor, setBackgroundColor),
        K_PROPERTY(UIView, "alpha", alpha, setAlpha),
        K_PROPERTY(UIView, "opaque", isOpaque, setOpaque),
        K_PROPERTY(UIView, "clearsContextBeforeDrawing", clearsContextBeforeDrawing, setClearsContextBeforeDrawing),
        K_PROPERTY(UIView, "hidden", isHidden, setHidden),
        K_PROPERTY(UIView, "contentMode", contentMode, setContentMode),
        K_PROPERTY(UIView, "tintColor", tintColor, setTintColor),
    };
    const Class& cls = UIView::classObject();
    NSClassSetDeclaredProperties(cls, table);
    // The method reads only arguments[0], which must hold a boxed CGRect, and answers the receiver
    // itself, as an init does.
    cls->addMethodWithArguments("initWithFrame:", [](NSObject& receiver, const std::vector<Id>& arguments) -> Id {
        auto& view = static_cast<UIView&>(receiver);
        view.initWithFrame(kestrel_detail::unboxProperty<CGRect>(arguments[0]));
        return view.self();
    });
}
