#include "Platform/UIKit/UIImage.h"

#include <numbers>

#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UIGraphics.h"

Ref<UIImage> UIImage::imageWithData(const Ref<NSData>& data, CGFloat scale) {
    return imageWithCGImage(CGImage::imageWithData(data), scale);
}

Ref<UIImage> UIImage::imageWithContentsOfFile(const Ref<NSString>& path) {
    if (!path) return nullptr;
    auto data = NSData::dataWithContentsOfFile(path);
    if (!data) return nullptr;
    std::string name = path->utf8();
    size_t slash = name.rfind('/');
    if (slash != std::string::npos) name = name.substr(slash + 1);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos) name = name.substr(0, dot);
    CGFloat scale = 1;
    if (name.ends_with("@2x")) scale = 2;
    if (name.ends_with("@3x")) scale = 3;
    return imageWithData(data, scale);
}

Ref<UIImage> UIImage::imageWithCGImage(const CGImageRef& image, CGFloat scale, UIImageOrientation orientation) {
    if (!image) return nullptr;
    auto result = make<UIImage>();
    result->initWithCGImage(image, scale, orientation);
    return result;
}

Ref<UIImage> UIImage::animatedImageWithImages(const Ref<NSArray>& images, NSTimeInterval duration) {
    auto result = make<UIImage>();
    auto first = images ? as<UIImage>(images->firstObject()) : nullptr;
    if (first) result->initWithCGImage(first->CGImage(), first->scale(), first->imageOrientation());
    result->images_ = images ? images : NSArray::array();
    result->duration_ = duration;
    return result;
}

void UIImage::initWithCGImage(const CGImageRef& image, CGFloat scale, UIImageOrientation orientation) {
    image_ = image;
    scale_ = scale > 0 ? scale : 1;
    orientation_ = orientation;
}

CGSize UIImage::size() const {
    if (!image_) return CGSizeZero;
    CGFloat w = CGFloat(image_->width()) / scale_, h = CGFloat(image_->height()) / scale_;
    bool turned = orientation_ == UIImageOrientationLeft || orientation_ == UIImageOrientationRight ||
                  orientation_ == UIImageOrientationLeftMirrored || orientation_ == UIImageOrientationRightMirrored;
    return turned ? CGSizeMake(h, w) : CGSizeMake(w, h);
}

void UIImage::drawInRect(CGRect rect) const { drawInRect(rect, kCGBlendModeNormal, 1); }

void UIImage::drawInRect(CGRect rect, CGBlendMode blendMode, CGFloat alpha) const {
    auto context = UIGraphicsGetCurrentContext();
    if (!context || !image_) return;
    CGContextSaveGState(context);
    CGContextSetBlendMode(context, blendMode);
    CGContextSetAlpha(context, alpha);
    // Move to the rectangle's centre, turn and mirror as the orientation says, then flip the y axis so
    // that the bitmap's first row comes out on top.
    CGContextTranslateCTM(context, rect.origin.x + rect.size.width / 2, rect.origin.y + rect.size.height / 2);
    bool mirrored = orientation_ >= UIImageOrientationUpMirrored;
    CGFloat angle = 0;
    bool turned = false;
    switch (orientation_) {
        case UIImageOrientationDown:
        case UIImageOrientationDownMirrored: angle = std::numbers::pi_v<float>; break;
        case UIImageOrientationLeft:
        case UIImageOrientationLeftMirrored: angle = -std::numbers::pi_v<float> / 2, turned = true; break;
        case UIImageOrientationRight:
        case UIImageOrientationRightMirrored: angle = std::numbers::pi_v<float> / 2, turned = true; break;
        default: break;
    }
    if (angle != 0) CGContextRotateCTM(context, angle);
    if (mirrored) CGContextScaleCTM(context, -1, 1);
    CGFloat w = turned ? rect.size.height : rect.size.width, h = turned ? rect.size.width : rect.size.height;
    CGContextScaleCTM(context, 1, -1);
    CGContextDrawImage(context, CGRectMake(-w / 2, -h / 2, w, h), image_);
    CGContextRestoreGState(context);
}

void UIImage::drawAtPoint(CGPoint point) const {
    CGSize s = size();
    drawInRect(CGRectMake(point.x, point.y, s.width, s.height));
}

Ref<NSString> UIImage::description() const {
    CGSize s = size();
    return NSString::stringWithFormat("<UIImage: %p>, {%g, %g}", static_cast<const void*>(this), double(s.width),
                                      double(s.height));
}

Ref<NSData> UIImagePNGRepresentation(const Ref<UIImage>& image) {
    return image && image->CGImage() ? image->CGImage()->PNGRepresentation() : nullptr;
}

Ref<NSData> UIImageJPEGRepresentation(const Ref<UIImage>& image, CGFloat quality) {
    return image && image->CGImage() ? image->CGImage()->JPEGRepresentation(quality) : nullptr;
}
