/*
 * Builds face features: featureWithBounds sets only the bounds. Each landmark setter stores its
 * point and raises its has-flag; without a setter call, the flag stays false and the point stays
 * zero.
 */
#include "Platform/CoreImage/CIFaceFeature.h"

const Ref<NSString> CIFeatureTypeFace = ns("Face");

K_DEFINE_CLASS(CIFaceFeature)

Ref<CIFaceFeature> CIFaceFeature::featureWithBounds(CGRect bounds) {
    auto feature = make<CIFaceFeature>();
    feature->bounds_ = bounds;
    return feature;
}

void CIFaceFeature::setLeftEyePosition(CGPoint position) {
    leftEye_ = position;
    hasLeftEye_ = true;
}

void CIFaceFeature::setRightEyePosition(CGPoint position) {
    rightEye_ = position;
    hasRightEye_ = true;
}

void CIFaceFeature::setMouthPosition(CGPoint position) {
    mouth_ = position;
    hasMouth_ = true;
}
