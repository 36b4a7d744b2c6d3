/*
 * Defines the class record of the capture input base, which has no behavior of its own.
 */
#include "Platform/AVFoundation/AVCaptureInput.h"

K_DEFINE_CLASS(AVCaptureInput)
