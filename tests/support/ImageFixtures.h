#pragma once
// Small images for tests, painted pixel by pixel, and bundles of image files in a temporary folder.

#include <functional>
#include <string>

#include "Platform/Foundation/NSData.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIGraphics.h"
#include "Platform/UIKit/UIImage.h"

// An opaque image of width x height pixels at the scale, each pixel of the colour 0xRRGGBBAA that the
// function gives for it (x and y in pixels from the top left).
inline Ref<UIImage> paintedImage(int width, int height, CGFloat scale, const std::function<uint32_t(int x, int y)>& colour) {
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(width / scale, height / scale), false, scale);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint32_t c = colour(x, y);
            UIColor::colorWithRed(CGFloat(c >> 24) / 255, CGFloat((c >> 16) & 0xFF) / 255,
                                  CGFloat((c >> 8) & 0xFF) / 255, CGFloat(c & 0xFF) / 255)
                ->setFill();
            UIRectFill(CGRectMake(x / scale, y / scale, 1 / scale, 1 / scale));
        }
    }
    Ref<UIImage> image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

// An image of one opaque colour.
inline Ref<UIImage> plainImage(int width, int height, CGFloat scale, uint32_t colour) {
    return paintedImage(width, height, scale, [colour](int, int) { return colour; });
}

// Writes the image as PNG to the path; false when it cannot.
inline bool writePNG(const Ref<UIImage>& image, const std::string& path) {
    Ref<NSData> data = UIImagePNGRepresentation(image);
    return data && data->writeToFile(ns(path), true);
}

// The drawing of the image into a transparent bitmap of width x height points at scale 1.
inline Ref<UIImage> drawnImage(const Ref<UIImage>& image, int width, int height) {
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(width, height), false, 1);
    image->drawInRect(CGRectMake(0, 0, width, height));
    Ref<UIImage> drawn = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return drawn;
}
