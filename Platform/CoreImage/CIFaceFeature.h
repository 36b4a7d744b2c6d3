#pragma once
// A face a detector found: its bounds and, when found, the positions of its eyes and mouth, in the
// coordinates of the image as stored (origin at the bottom left, y upwards), whatever orientation the
// detector was told to look at it in.

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/Foundation/NSString.h"

extern const Ref<NSString> CIFeatureTypeFace;

class CIFaceFeature : public NSObject {
    K_CLASS(CIFaceFeature, NSObject)
    static Ref<CIFaceFeature> featureWithBounds(CGRect bounds);

    const Ref<NSString>& type() const { return CIFeatureTypeFace; }
    CGRect bounds() const { return bounds_; }
    bool hasLeftEyePosition() const { return hasLeftEye_; }
    CGPoint leftEyePosition() const { return leftEye_; }
    bool hasRightEyePosition() const { return hasRightEye_; }
    CGPoint rightEyePosition() const { return rightEye_; }
    bool hasMouthPosition() const { return hasMouth_; }
    CGPoint mouthPosition() const { return mouth_; }

    void setLeftEyePosition(CGPoint position);
    void setRightEyePosition(CGPoint position);
    void setMouthPosition(CGPoint position);

protected:
    CIFaceFeature() = default;

private:
    CGRect bounds_ = CGRectZero;
    CGPoint leftEye_ = CGPointZero, rightEye_ = CGPointZero, mouth_ = CGPointZero;
    bool hasLeftEye_ = false, hasRightEye_ = false, hasMouth_ = false;
};
