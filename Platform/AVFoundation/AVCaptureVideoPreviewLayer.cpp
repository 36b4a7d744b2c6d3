/*
 * A preview layer registers itself weakly with its session, which calls showFrameOnMainQueue from
 * the capture queue for each frame. The frame's BGRA rows are copied into a Cairo image surface
 * and wrapped as a CGImage. A block on the main run loop then sets that image as the contents.
 * Video gravity maps to the contents gravity of the same meaning.
 */
#include "Platform/AVFoundation/AVCaptureVideoPreviewLayer.h"

#include <cairo.h>

#include <cstring>

#include "Platform/AVFoundation/AVCaptureSession.h"
#include "Platform/AVFoundation/AVMediaFormat.h"
#include "Platform/CoreMedia/CVPixelBuffer.h"
#include "Platform/CoreGraphics/CGImage.h"
#include "Platform/Foundation/NSRunLoop.h"

K_DEFINE_CLASS(AVCaptureVideoPreviewLayer)

Ref<AVCaptureVideoPreviewLayer> AVCaptureVideoPreviewLayer::layerWithSession(const Ref<AVCaptureSession>& session) {
    auto layer = make<AVCaptureVideoPreviewLayer>();
    layer->session_ = session;
    layer->setVideoGravity(AVLayerVideoGravityResizeAspect);
    // The session keeps the layer weakly while the layer keeps the session strongly, so the two
    // never own each other.
    if (session) session->addPreviewLayer(layer->weakSelf<AVCaptureVideoPreviewLayer>());
    return layer;
}

void AVCaptureVideoPreviewLayer::setVideoGravity(const Ref<NSString>& gravity) {
    videoGravity_ = gravity;
    if (gravity && gravity->isEqualToString(AVLayerVideoGravityResizeAspectFill)) {
        setContentsGravity(kCAGravityResizeAspectFill);
    } else if (gravity && gravity->isEqualToString(AVLayerVideoGravityResize)) {
        setContentsGravity(kCAGravityResize);
    } else {
        setContentsGravity(kCAGravityResizeAspect);
    }
}

void AVCaptureVideoPreviewLayer::showFrameOnMainQueue(const Ref<CVPixelBuffer>& frame) {
    // Cairo's ARGB32 is BGRA in memory on this little-endian machine; the frames are opaque.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, frame->width(), frame->height());
    // A size Cairo refuses drops this frame; the previous contents stay.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return;
    }
    // Flushed before its memory is written directly, as Cairo requires for direct access.
    cairo_surface_flush(surface);
    unsigned char* pixels = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // The copy goes row by row, since the surface's stride need not equal the frame's bytesPerRow;
    // each row starts at its own offset on both sides.
    for (int y = 0; y < frame->height(); ++y) {
        std::memcpy(pixels + size_t(y) * size_t(stride), frame->baseAddress() + size_t(y) * frame->bytesPerRow(),
                    frame->bytesPerRow());
    }
    // Tells Cairo its pixels changed behind its back before the surface is used.
    cairo_surface_mark_dirty(surface);
    auto image = CGImage::imageWithSurface(surface);
    Weak<AVCaptureVideoPreviewLayer> weak = weakSelf<AVCaptureVideoPreviewLayer>();
    // Weak, so a layer freed before the main queue runs is not touched.
    NSRunLoop::mainRunLoop()->performBlock([weak, image] {
        if (auto layer = weak.lock()) layer->setContents(image);
    });
}
