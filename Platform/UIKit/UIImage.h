#pragma once
// Images: a bitmap (CGImage) with a scale (pixels per point) and an orientation, or a sequence of images
// played over a duration. Data is decoded with Cairo's PNG reader and libjpeg, or for a view with libpng
// and libjpeg, shrunk as it is decoded (CGImageDecodeTarget). Images of the main bundle come through a
// shared cache (imageNamed); a stretchable image keeps caps that stay unscaled when it is drawn larger or
// smaller.

#include "Platform/CoreGraphics/CoreGraphicsFwd.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/UIKit/UIGeometry.h"

struct CGImageDecodeTarget;

enum UIImageOrientation : NSInteger {
    UIImageOrientationUp = 0,
    UIImageOrientationDown = 1,          // turned half a turn
    UIImageOrientationLeft = 2,          // shown turned a quarter turn counter-clockwise
    UIImageOrientationRight = 3,         // shown turned a quarter turn clockwise
    UIImageOrientationUpMirrored = 4,
    UIImageOrientationDownMirrored = 5,
    UIImageOrientationLeftMirrored = 6,
    UIImageOrientationRightMirrored = 7,
};

class UIImage : public NSObject {
    K_CLASS(UIImage, NSObject)

    // nil when the data is no PNG or JPEG image. A JPEG image takes its orientation from the Exif
    // orientation tag when it has one.
    static Ref<UIImage> imageWithData(const Ref<NSData>& data, CGFloat scale = 1);
    // The same, decoded for a view that scales the image to fill target.fit pixels (CGImageDecodeTarget): no
    // more pixels are kept than the view shows. A JPEG picture that its orientation turns a quarter is
    // fitted turned.
    static Ref<UIImage> imageWithDataToFill(const Ref<NSData>& data, const CGImageDecodeTarget& target, CGFloat scale = 1);
    // The scale comes from a "@2x" or "@3x" before the extension.
    static Ref<UIImage> imageWithContentsOfFile(const Ref<NSString>& path);
    static Ref<UIImage> imageWithCGImage(const CGImageRef& image, CGFloat scale = 1,
                                         UIImageOrientation orientation = UIImageOrientationUp);
    // An animated image: the first frame's size and scale, the frames and the duration of one pass.
    static Ref<UIImage> animatedImageWithImages(const Ref<NSArray>& images, NSTimeInterval duration);
    // The image of that name among the main bundle's resources, through a cache shared by every caller:
    // the same name gives the same object. A name without an extension is a PNG; the variant for the
    // main screen's scale ("name@2x.png") is preferred, then lower scales, then the plain file. nil when
    // the bundle has no such image (a miss is not remembered, so a resource added later is found).
    static Ref<UIImage> imageNamed(const Ref<NSString>& name);
    // An animated image of the images named name + "0", name + "1" and so on (the count may start at 1),
    // up to the first that is missing; nil when there is none.
    static Ref<UIImage> animatedImageNamed(const Ref<NSString>& name, NSTimeInterval duration);
    // The same with every frame resizable with the cap insets.
    static Ref<UIImage> animatedResizableImageNamed(const Ref<NSString>& name, UIEdgeInsets capInsets,
                                                    NSTimeInterval duration);

    void initWithCGImage(const CGImageRef& image, CGFloat scale, UIImageOrientation orientation);

    // In points, turned for the left and right orientations.
    CGSize size() const;
    CGFloat scale() const { return scale_; }
    UIImageOrientation imageOrientation() const { return orientation_; }
    const CGImageRef& CGImage() const { return image_; }
    // The frames of an animated image, nil for a still one.
    const Ref<NSArray>& images() const { return images_; }
    NSTimeInterval duration() const { return duration_; }

    // A new image over the same bitmap that stretches when drawn: the leftCapWidth points on the left
    // and the topCapHeight points on top stay as they are, the single column (row) after them stretches,
    // and the rest on the right (bottom) stays as it is. A cap of 0 makes that direction stretch whole.
    Ref<UIImage> stretchableImageWithLeftCapWidth(NSInteger leftCapWidth, NSInteger topCapHeight) const;
    // A stretchable image whose left and top insets are its caps; it keeps the insets it was given.
    Ref<UIImage> resizableImageWithCapInsets(UIEdgeInsets capInsets) const;
    UIEdgeInsets capInsets() const { return capInsets_; }
    NSInteger leftCapWidth() const { return leftCapWidth_; }
    NSInteger topCapHeight() const { return topCapHeight_; }

    // Draw into the current context, upright in its coordinates.
    void drawInRect(CGRect rect) const;
    void drawInRect(CGRect rect, CGBlendMode blendMode, CGFloat alpha) const;
    void drawAtPoint(CGPoint point) const;

    Ref<NSString> description() const override;

protected:
    UIImage() = default;

private:
    // Draws the caps unscaled and stretches the middle; false when the caps do not apply.
    bool drawStretchedInRect(CGRect rect, CGBlendMode blendMode, CGFloat alpha) const;

    CGImageRef image_;
    CGFloat scale_ = 1;
    UIImageOrientation orientation_ = UIImageOrientationUp;
    Ref<NSArray> images_;
    NSTimeInterval duration_ = 0;
    NSInteger leftCapWidth_ = 0;
    NSInteger topCapHeight_ = 0;
    UIEdgeInsets capInsets_;
};

// Encoded data of the image's bitmap; nil for an image without one. JPEG data of a turned or mirrored
// image carries its orientation as an Exif orientation tag; PNG data has none.
Ref<NSData> UIImagePNGRepresentation(const Ref<UIImage>& image);
Ref<NSData> UIImageJPEGRepresentation(const Ref<UIImage>& image, CGFloat quality);
