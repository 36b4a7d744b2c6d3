#pragma once
// Large pictures of one colour that are tiny as data, made a row (or a block) at a time so that the test
// never holds their pixels: for the bounds of decoding.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Platform/Foundation/FoundationFwd.h"

class UIImage;

// PNG data of width x height RGB pixels of the colour 0xRRGGBB; each row after the first repeats the one
// above it (the "up" filter), so the data is about a thousandth of the pixels.
Ref<NSData> plainPNGData(uint32_t width, uint32_t height, uint32_t rgb);
// The grey level of plainJPEGData's pixels.
inline constexpr uint8_t kPlainJPEGGrey = 0x99;
// Baseline JPEG data of width x height pixels of that grey: each 8 x 8 block is its DC value alone, four
// bits a block after the first.
Ref<NSData> plainJPEGData(uint32_t width, uint32_t height);

// A PNG and a JPEG picture from outside, each larger than the pixels that a picture from outside keeps
// (kCGImageOutsidePictureMaximumPixels), and the size it keeps: shrunk to them, its proportions kept.
struct OversizedPicture {
    const char* what;
    Ref<NSData> data;
    int keptWidth, keptHeight;
};
const std::vector<OversizedPicture>& oversizedPictures();
// Whether the image is the picture kept at its size, within the pixels of a picture from outside.
::testing::AssertionResult keptWithinTheOutsideBound(const Ref<UIImage>& image, const OversizedPicture& picture);
