/*
 * Registers UIActivityIndicatorView's named properties with the runtime, with "animating"
 * read-only, and adds an initWithActivityIndicatorStyle: method that can be called by name.
 */
#include <vector>

#include "Platform/Foundation/NSProperty.h"
#include "Platform/UIKit/UIActivityIndicatorView.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIKitProperties.h"

void UIActivityIndicatorViewDeclareProperties() {
    static const NSDeclaredProperty table[] = {
        K_PROPERTY(UIActivityIndicatorView, "activityIndicatorViewStyle", activityIndicatorViewStyle,
                   setActivityIndicatorViewStyle),
        K_PROPERTY(UIActivityIndicatorView, "hidesWhenStopped", hidesWhenStopped, setHidesWhenStopped),
        K_PROPERTY(UIActivityIndicatorView, "color", color, setColor),
        K_READONLY_PROPERTY(UIActivityIndicatorView, "animating", isAnimating),
    };
    const Class& cls = UIActivityIndicatorView::classObject();
    NSClassSetDeclaredProperties(cls, table);
    cls->addMethodWithArguments("initWithActivityIndicatorStyle:",
                                [](NSObject& receiver, const std::vector<Id>& arguments) -> Id {
                                    auto& view = static_cast<UIActivityIndicatorView&>(receiver);
                                    view.initWithActivityIndicatorStyle(
                                        kestrel_detail::unboxProperty<UIActivityIndicatorViewStyle>(arguments[0]));
                                    return view.self();
                                });
}
