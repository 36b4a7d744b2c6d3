#pragma once
// What a capture session takes its samples from.

#include "Platform/Foundation/NSObject.h"

class AVCaptureInput : public NSObject {
    K_CLASS(AVCaptureInput, NSObject)

protected:
    AVCaptureInput() = default;
};
