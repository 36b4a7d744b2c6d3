#pragma once
// The media kit's registration (Kestrel/AV, Image, Drawing, View/CameraPreview): the user-interface kit's,
// then the records of the image commands, the finger-drawing views and strokes, the camera preview, the
// media picker, the transcoder and the mail composer, so that NSClassFromString finds them (the drawing
// view's stroke class, copies of image commands), and the method tables that invocations call. Runs
// once; calling it again does nothing.
void registerKestrelMediaKit();
