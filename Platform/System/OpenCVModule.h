#pragma once
// The picture work that OpenCV does for the platform (reading cameras and picture or movie files, JPEG
// encoding, the face cascades) lives in a module of its own (libkestrel_opencv.so, built from
// Platform/System/OpenCV), loaded the first time a camera, a still image or a face detector needs it.
// OpenCV's libraries bring some 170 more shared libraries (image codecs, geodata, video backends...)
// that take about 40 MB of resident memory in every process that maps them, and most runs of the
// program never open a camera.
//
// The module answers one table of plain functions; what crosses it is standard types only.

#include <cstdint>
#include <string>
#include <vector>

// A picture as tightly packed 8-bit BGRA rows.
struct OpenCVPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bgra;
};

// A point and a rectangle in an upright picture, origin at the top left.
struct OpenCVPoint {
    double x = 0;
    double y = 0;
};

struct OpenCVRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// A face found by the cascades: its bounds, up to two eyes (the left one first when there are two or it
// lies on the face's left) and the mouth, when found.
struct OpenCVFace {
    OpenCVRect bounds;
    bool hasLeftEye = false;
    OpenCVPoint leftEye;
    bool hasRightEye = false;
    OpenCVPoint rightEye;
    bool hasMouth = false;
    OpenCVPoint mouth;
};

struct OpenCVFaceSearch {
    double scaleFactor = 1.2;
    int minNeighbors = 3;
    double smallestFaceShare = 0.1;
};

// The module's functions. Readers and cascades are handles owned by the caller until it closes them;
// a reader is used by one thread at a time.
struct OpenCVModuleFunctions {
    // A V4L2 device; null when it gives no picture. *frameInterval: seconds between two frames.
    void* (*openVideoDevice)(const char* path, double* frameInterval);
    // A picture file (shown on every frame) or else a movie (played again from its start at its end);
    // null when the file gives no picture of at most maximumSide pixels a side.
    void* (*openFile)(const char* path, int maximumSide, double* frameInterval);
    // The next frame in BGRA; false when there is none or it is larger than the reader's limit.
    bool (*readFrame)(void* reader, OpenCVPicture* picture);
    void (*closeReader)(void* reader);
    // BGRA rows (width x 4 bytes each) as JPEG of the quality (0 to 100).
    bool (*encodeJPEG)(const uint8_t* bgra, int width, int height, int quality, std::vector<uint8_t>* jpeg);
    // The frontal-face, eye and smile cascades of the folder; null when one cannot be loaded.
    void* (*loadFaceCascades)(const char* folder);
    // The faces in the BGRA picture turned upright by the EXIF orientation (1 to 8), in the upright
    // picture's coordinates.
    std::vector<OpenCVFace> (*detectFaces)(void* cascades, const uint8_t* bgra, int width, int height,
                                           int orientation, OpenCVFaceSearch search);
    void (*closeFaceCascades)(void* cascades);
};

// The module's table, loaded at the first call and kept; null when the module cannot be loaded, with
// the reason in *reason. The module is looked for where the build put it (or where the environment
// variable KESTREL_OPENCV_MODULE says), then beside the program.
const OpenCVModuleFunctions* OpenCVModule(std::string* reason = nullptr);

// The name under which the module exports its table.
#define KESTREL_OPENCV_MODULE_TABLE "kestrelOpenCVModuleFunctions"
