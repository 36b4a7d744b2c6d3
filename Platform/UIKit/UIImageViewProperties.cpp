/*
 * Declares the image view's properties by name, each bound to its getter and setter, and registers
 * the table with the class object. Setting "image", "highlightedImage" or "highlighted" by name
 * goes through the setters, so the layer's contents follow; the animation properties only store
 * their values until startAnimating.
 */
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSProperty.h"
#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UIImageView.h"
#include "Platform/UIKit/UIKitProperties.h"

void UIImageViewDeclareProperties() {
    // Static, so the table stays valid after the function returns.
    static const NSDeclaredProperty table[] = {
        K_PROPERTY(UIImageView, "image", image, setImage),
        K_PROPERTY(UIImageView, "highlightedImage", highlightedImage, setHighlightedImage),
        K_PROPERTY(UIImageView, "highlighted", isHighlighted, setHighlighted),
        K_PROPERTY(UIImageView, "animationImages", animationImages, setAnimationImages),
        K_PROPERTY(UIImageView, "highlightedAnimationImages", highlightedAnimationImages,
                   setHighlightedAnimationImages),
        K_PROPERTY(UIImageView, "animationDuration", animationDuration, setAnimationDuration),
        K_PROPERTY(UIImageView, "animationRepeatCount", animationRepeatCount, setAnimationRepeatCount),
    };
    NSClassSetDeclaredProperties(UIImageView::classObject(), table);
}
