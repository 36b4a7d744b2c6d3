#include "Platform/AVFoundation/AVMediaFormat.h"

const Ref<NSString> AVMediaTypeVideo = ns("vide");
const Ref<NSString> AVCaptureSessionPresetHigh = ns("AVCaptureSessionPresetHigh");
const Ref<NSString> AVVideoCodecKey = ns("AVVideoCodecKey");
const Ref<NSString> AVVideoCodecJPEG = ns("jpeg");
const Ref<NSString> kCVPixelBufferPixelFormatTypeKey = ns("PixelFormatType");
const Ref<NSString> AVLayerVideoGravityResize = ns("AVLayerVideoGravityResize");
const Ref<NSString> AVLayerVideoGravityResizeAspect = ns("AVLayerVideoGravityResizeAspect");
const Ref<NSString> AVLayerVideoGravityResizeAspectFill = ns("AVLayerVideoGravityResizeAspectFill");
