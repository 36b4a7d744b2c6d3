#pragma once
// The media module's classes: image commands (Image/Command), finger drawing (Drawing), the camera
// preview (View/CameraPreview) and the media picker (AV).

// Makes the records of the module's classes, so that NSClassFromString finds them (the drawing view's
// stroke class, copies of image commands), and the method tables that invocations call.
void registerMediaClasses();
