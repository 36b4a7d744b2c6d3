#pragma once
// Colours to and from 32-bit red-green-blue-alpha numbers (0xRRGGBBAA) and "0x" hexadecimal text,
// the luminance grey of a colour and component arithmetic between colours.

#include <cstdint>

#include "Platform/CoreGraphics/CGColor.h"
#include "Platform/UIKit/UIColor.h"

// Each byte divided by 255: red in the highest byte, alpha in the lowest.
Ref<UIColor> colorWithRGBAHex(uint32_t hex);
// Text of eight hexadecimal digits, with or without "0x"/"0X" ("0x000000FF", "000000ff"): the colour of
// its number; nil when no digit can be read. Text that does not hold eight characters once every
// "0X" (any case) is removed raises KInvalidArgumentException for "hexString".
Ref<UIColor> colorWithRGBAHexString(const Ref<NSString>& hexString);

// A grey of 0.2126 red + 0.7152 green + 0.0722 blue with the colour's alpha.
Ref<UIColor> colorByLuminanceMapping(const Ref<UIColor>& color);
// Component arithmetic on red, green, blue and alpha: multiplied and added results are clamped to 0..1,
// lightening takes the larger and darkening the smaller of each pair.
Ref<UIColor> colorByMultiplyingByRedGreenBlueAlpha(const Ref<UIColor>& color, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
Ref<UIColor> colorByAddingRedGreenBlueAlpha(const Ref<UIColor>& color, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
Ref<UIColor> colorByLighteningToRedGreenBlueAlpha(const Ref<UIColor>& color, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
Ref<UIColor> colorByDarkeningToRedGreenBlueAlpha(const Ref<UIColor>& color, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
// The same with one value for red, green and blue, leaving alpha as it is.
Ref<UIColor> colorByMultiplyingBy(const Ref<UIColor>& color, CGFloat value);
Ref<UIColor> colorByAdding(const Ref<UIColor>& color, CGFloat value);
Ref<UIColor> colorByLighteningTo(const Ref<UIColor>& color, CGFloat value);
Ref<UIColor> colorByDarkeningTo(const Ref<UIColor>& color, CGFloat value);
// The same with another colour's red, green and blue, leaving alpha as it is; nil when that colour
// gives no RGB components.
Ref<UIColor> colorByMultiplyingByColor(const Ref<UIColor>& color, const Ref<UIColor>& other);
Ref<UIColor> colorByAddingColor(const Ref<UIColor>& color, const Ref<UIColor>& other);
Ref<UIColor> colorByLighteningToColor(const Ref<UIColor>& color, const Ref<UIColor>& other);
Ref<UIColor> colorByDarkeningToColor(const Ref<UIColor>& color, const Ref<UIColor>& other);

CGColorSpaceModel colorSpaceModel(const Ref<UIColor>& color);
// YES for the RGB and monochrome models.
bool canProvideRGBComponents(const Ref<UIColor>& color);
// The RGB components (a grey's white three times) and alpha; NO for other models, leaving the
// pointers as they were. Null pointers are skipped.
bool redGreenBlueAlpha(const Ref<UIColor>& color, CGFloat* red, CGFloat* green, CGFloat* blue, CGFloat* alpha);
// Each component clamped to 0..1, times 255, rounded, packed as 0xRRGGBBAA.
uint32_t RGBAHex(const Ref<UIColor>& color);
