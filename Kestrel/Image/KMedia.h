#pragma once
// The media module's classes: image commands (Image/Command) and finger drawing (Drawing).

// Makes the records of the module's classes, so that NSClassFromString finds them (the drawing view's
// stroke class, copies of image commands), and the method tables that invocations call.
void registerMediaClasses();
