/*
 * Registers the button's named properties with the property table, each with its getter and, when
 * writable, its setter. Read-only entries such as buttonType, currentTitle, titleLabel and
 * imageView have only a getter. It also adds the class method "buttonWithType:", which can then be
 * called by name: the method ignores the receiver object and unboxes its first argument to
 * UIButtonType before making the button.
 */
#include <vector>

#include "Platform/Foundation/NSProperty.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UIButton.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIGeometry.h"
#include "Platform/UIKit/UIImageView.h"
#include "Platform/UIKit/UIKitProperties.h"
#include "Platform/UIKit/UILabel.h"

void UIButtonDeclareProperties() {
    // Static, so the table built here is kept for the rest of the run, beyond this call.
    static const NSDeclaredProperty table[] = {
        K_READONLY_PROPERTY(UIButton, "buttonType", buttonType),
        K_PROPERTY(UIButton, "contentEdgeInsets", contentEdgeInsets, setContentEdgeInsets),
        K_PROPERTY(UIButton, "titleEdgeInsets", titleEdgeInsets, setTitleEdgeInsets),
        K_PROPERTY(UIButton, "reversesTitleShadowWhenHighlighted", reversesTitleShadowWhenHighlighted,
                   setReversesTitleShadowWhenHighlighted),
        K_PROPERTY(UIButton, "imageEdgeInsets", imageEdgeInsets, setImageEdgeInsets),
        K_PROPERTY(UIButton, "adjustsImageWhenHighlighted", adjustsImageWhenHighlighted, setAdjustsImageWhenHighlighted),
        K_PROPERTY(UIButton, "adjustsImageWhenDisabled", adjustsImageWhenDisabled, setAdjustsImageWhenDisabled),
        K_PROPERTY(UIButton, "showsTouchWhenHighlighted", showsTouchWhenHighlighted, setShowsTouchWhenHighlighted),
        K_PROPERTY(UIButton, "tintColor", tintColor, setTintColor),
        K_READONLY_PROPERTY(UIButton, "currentTitle", currentTitle),
        K_READONLY_PROPERTY(UIButton, "titleLabel", titleLabel),
        K_READONLY_PROPERTY(UIButton, "imageView", imageView),
    };
    const Class& cls = UIButton::classObject();
    NSClassSetDeclaredProperties(cls, table);
    cls->addClassMethodWithArguments("buttonWithType:", [](NSObject&, const std::vector<Id>& arguments) -> Id {
        // The boxed argument is turned into a UIButtonType before it is passed on.
        return UIButton::buttonWithType(kestrel_detail::unboxProperty<UIButtonType>(arguments[0]));
    });
}
