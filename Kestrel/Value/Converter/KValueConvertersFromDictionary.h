#pragma once
// Converters of the typed value system from descriptions (dictionaries) to points, sizes, rectangles,
// affine transforms, colours, fonts, images, arrays, animations and layers. Nested entries go through the
// typed system, so that a point may be {"x": 1, "y": 2} or "{1, 2}" and a colour a number, a text or a
// description.
//
//   point {"x", "y"}; size {"width", "height"}; rectangle {"origin", "size"}
//   affine transform: {"a", "b", "c", "d", "tx", "ty"} over the identity, or {"operation": {"type", ...}}
//     applied to the operation's own "transform" entry (the identity without one): invert, translate,
//     makeTranslation, scale, makeScale, rotate, makeRotation, rotateAboutPoint, makeRotationAboutPoint,
//     xyShear, makeXYShear, concat (with "concatTransform" beside "operation"); other types the identity
//   colour: {"red", "green", "blue", "alpha"}, {"hue", "saturation", "brightness", "alpha"},
//     {"white", "alpha"}, or {"color"} with one of "alpha", "luminanceMapping", "multiply", "add",
//     "lighten", "darken"
//   font {"name" ("system" with "bold" or "italic"), "size"}
//   image: {"animated", "duration", "imageName" | "images", "capInsets"}, {"resizable", "image",
//     "capInsets"} or {"color", "size"}
//   array: the dictionary's values
//   animation {"class", "options", "layer", "animations", "name", "userInfo"}
//   layer: the layer's properties by name; "sublayers" and "mask" hold layer descriptions

#include "Kestrel/Value/Converter/KValueConverterMacros.h"

K_VALUE_CONVERTER_CLASS(KValueConverterNSDictionaryToCGPoint, KValueConverter)
K_VALUE_CONVERTER_CLASS(KValueConverterNSDictionaryToCGSize, KValueConverter)
K_VALUE_CONVERTER_CLASS(KValueConverterNSDictionaryToCGRect, KValueConverter)
K_VALUE_CONVERTER_CLASS(KValueConverterNSDictionaryToCGAffineTransform, KValueConverter)
K_VALUE_CONVERTER_CLASS(KValueConverterNSDictionaryToUIColor, KValueConverterToNSObject)
K_VALUE_CONVERTER_CLASS(KValueConverterNSDictionaryToUIFont, KValueConverterToNSObject)
K_VALUE_CONVERTER_CLASS(KValueConverterNSDictionaryToUIImage, KValueConverterToNSObject)
K_VALUE_CONVERTER_CLASS(KValueConverterNSDictionaryToNSArray, KValueConverterToNSObject)

// The animation is made by the plain initialiser of the class that "class" names. A description without
// "class", or whose class is no animation, raises the internal-inconsistency exception "You must specify
// a class" or "You must specify a valid class".
class KValueConverterNSDictionaryToKAnimation : public KValueConverterToNSObject {
    K_CLASS(KValueConverterNSDictionaryToKAnimation, KValueConverterToNSObject)
    K_VALUE_CONVERTER_TYPES
    Id convertValue(const Id& input) override;
    Class outputValueClass(const Id& input) override;

protected:
    KValueConverterNSDictionaryToKAnimation() = default;
};

// A new layer of the output class, then its properties from the description.
K_VALUE_CONVERTER_CLASS(KValueConverterNSDictionaryToCALayer, KValueConverterToNSObject)

// Registers the converters above, in this order.
void registerDictionaryValueConverters();
