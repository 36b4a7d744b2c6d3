/*
 * Registers the media kit's classes once per process: the user-interface kit first, then the image
 * command classes, the drawing views and strokes, the camera preview, picker, transcoder and mail
 * composer, and last the image command method tables. A function-local static set by a lambda
 * carries the once-only rule, so the body runs one time even when first calls happen at the same
 * moment on several threads.
 */
#include "Kestrel/AV/Kit/KMediaKit.h"

#include "Kestrel/AV/KAVTranscoder.h"
#include "Kestrel/AV/KMailComposer.h"
#include "Kestrel/AV/KMediaPicker.h"
#include "Kestrel/Drawing/KDrawingDrawDrawCurrentStrokeView.h"
#include "Kestrel/Drawing/KDrawingDrawDrawEndedStrokesView.h"
#include "Kestrel/Drawing/KDrawingDrawDrawView.h"
#include "Kestrel/Drawing/KDrawingDrawStroke.h"
#include "Kestrel/Drawing/KDrawingDrawStrokePattern.h"
#include "Kestrel/Drawing/KDrawingDrawStrokePatternChalk.h"
#include "Kestrel/Drawing/KDrawingDrawStrokePlain.h"
#include "Kestrel/Drawing/KDrawingDrawTouchView.h"
#include "Kestrel/Drawing/KDrawingDrawView.h"
#include "Kestrel/Image/Command/Internal/KBaldPersonImageCommand.h"
#include "Kestrel/Image/Command/Internal/KBulgeImageCommand.h"
#include "Kestrel/Image/Command/Internal/KBulgeInRectImageCommand.h"
#include "Kestrel/Image/Command/Internal/KConcertinaImageCommand.h"
#include "Kestrel/Image/Command/Internal/KCropToRectImageCommand.h"
#include "Kestrel/Image/Command/Internal/KFitToSizeImageCommand.h"
#include "Kestrel/Image/Command/Internal/KRotateByOrientationImageCommand.h"
#include "Kestrel/Image/Command/Internal/KRotateToOrientationUpImageCommand.h"
#include "Kestrel/Image/Command/Internal/KRoundCornersImageCommand.h"
#include "Kestrel/Image/Command/Internal/KScaleToSizeImageCommand.h"
#include "Kestrel/Image/Command/Internal/KSimpleBlurImageCommand.h"
#include "Kestrel/Image/Command/Internal/KSpinImageCommand.h"
#include "Kestrel/Image/Command/Internal/KSquarePinchImageCommand.h"
#include "Kestrel/Image/Command/KImageCommand.h"
#include "Kestrel/Image/Command/KImageCommandOperation.h"
#include "Kestrel/Image/Command/KMultipleImageCommand.h"
#include "Kestrel/Image/Command/KNullImageCommand.h"
#include "Kestrel/Image/Command/KRepetitiveImageCommand.h"
#include "Kestrel/View/CameraPreview/KCameraPreviewView.h"
#include "Kestrel/View/Kit/KUIKit.h"
#include "Platform/Foundation/NSObject.h"

void registerKestrelMediaKit() {
    // The lambda's result is kept only so that initialising the static runs it; C++ runs such an
    // initialiser once, and later calls skip straight past it.
    static const bool registered = [] {
        // Calling the user-interface kit's registration here means a caller needs only this one
        // function for both kits.
        registerKestrelUIKit();
        // The generic command classes come first, followed by the concrete geometric and
        // distortion commands in the next two groups.
        registerClasses<KImageCommand, KMultipleImageCommand, KRepetitiveImageCommand, KNullImageCommand,
                        KImageCommandOperation>();
        registerClasses<KRotateByOrientationImageCommand, KRotateToOrientationUpImageCommand, KScaleToSizeImageCommand,
                        KCropToRectImageCommand, KFitToSizeImageCommand, KRoundCornersImageCommand>();
        registerClasses<KSimpleBlurImageCommand, KSpinImageCommand, KSquarePinchImageCommand, KBulgeImageCommand,
                        KBulgeInRectImageCommand, KConcertinaImageCommand, KBaldPersonImageCommand>();
        registerClasses<KDrawingDrawView, KDrawingDrawTouchView, KDrawingDrawDrawView, KDrawingDrawDrawCurrentStrokeView,
                        KDrawingDrawDrawEndedStrokesView, KDrawingDrawStroke, KDrawingDrawStrokePlain,
                        KDrawingDrawStrokePattern, KDrawingDrawStrokePatternChalk>();
        registerClasses<KCameraPreviewView, KMediaPicker, KAVTranscoder, KMailComposer>();
        // Fills the method tables that image command invocations look up; because it sits inside
        // the guarded lambda, the tables are built only once.
        KImageCommand::registerMethods();
        return true;
    }();
    (void)registered;
}
