// The module that holds the platform's OpenCV work (Platform/System/OpenCVModule.h), built as its own
// shared library and loaded at its first use.

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>
#include <opencv2/videoio.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "Platform/System/OpenCVModule.h"

namespace {

// A reader with a non-empty still image answers that image on every frame. Otherwise it reads from
// capture, and isMovie marks a file that is rewound at its end, unlike a device.
struct Reader {
    cv::Mat still;             // a still image, shown on every frame
    cv::VideoCapture capture;  // a device or a movie
    bool isMovie = false;
    int maximumSide = 0;
};

// Only 1, 3 or 4 channels of 8-bit samples pass, because toPicture's switch converts exactly those
// kinds to 8-bit BGRA.
bool acceptable(const cv::Mat& frame, int maximumSide) {
    return !frame.empty() && frame.cols <= maximumSide && frame.rows <= maximumSide &&
           (frame.channels() == 3 || frame.channels() == 4 || frame.channels() == 1) && frame.depth() == CV_8U;
}

bool toPicture(const cv::Mat& frame, int maximumSide, OpenCVPicture* picture) {
    if (!acceptable(frame, maximumSide)) return false;
    picture->width = frame.cols;
    picture->height = frame.rows;
    // The Mat on the next line wraps this vector's storage. Since it already has the target size
    // and type, cvtColor and copyTo write straight into the picture.
    picture->bgra.assign(size_t(frame.cols) * size_t(frame.rows) * 4, 0);
    cv::Mat bgra(frame.rows, frame.cols, CV_8UC4, picture->bgra.data());
    switch (frame.channels()) {
        case 1: cv::cvtColor(frame, bgra, cv::COLOR_GRAY2BGRA); break;
        case 3: cv::cvtColor(frame, bgra, cv::COLOR_BGR2BGRA); break;
        // Four channels are taken to be BGRA already and are copied as they are.
        default: frame.copyTo(bgra); break;
    }
    return true;
}

double intervalOf(cv::VideoCapture& capture) {
    double fps = capture.get(cv::CAP_PROP_FPS);
    // A camera or file that reports 25 fps gives 0.04 s. A rate of 0, NaN or one outside 1 to 240
    // falls back to 1/30 s.
    return std::isfinite(fps) && fps >= 1 && fps <= 240 ? 1.0 / fps : 1.0 / 30;
}

// A device's frames are checked against the largest side a file may have.
constexpr int kDeviceMaximumSide = 8192;

void* openVideoDevice(const char* path, double* frameInterval) {
    auto* reader = new Reader;
    reader->maximumSide = kDeviceMaximumSide;
    try {
        // An exception from the V4L2 backend is swallowed. The capture then stays closed, and the
        // check below answers null.
        reader->capture.open(path, cv::CAP_V4L2);
    } catch (const cv::Exception&) {
    }
    if (!reader->capture.isOpened()) {
        delete reader;
        return nullptr;
    }
    *frameInterval = intervalOf(reader->capture);
    return reader;
}

bool readFrame(void* handle, OpenCVPicture* picture) {
    auto* reader = static_cast<Reader*>(handle);
    // A still is checked and converted again on each call.
    if (!reader->still.empty()) return toPicture(reader->still, reader->maximumSide, picture);
    cv::Mat frame;
    try {
        // A failed read at a movie's end rewinds to frame 0 and reads once more. For a device, a
        // failed read leaves the frame empty, and toPicture then answers false.
        if (!reader->capture.read(frame) && reader->isMovie) {
            // A movie plays again from its start.
            reader->capture.set(cv::CAP_PROP_POS_FRAMES, 0);
            reader->capture.read(frame);
        }
    } catch (const cv::Exception&) {
        return false;
    }
    return toPicture(frame, reader->maximumSide, picture);
}

void* openFile(const char* path, int maximumSide, double* frameInterval) {
    // OpenCV's decoders refuse pictures beyond this many pixels before allocating them (read once, at
    // the first decoding; a value the environment sets already stands).
    static const bool limited = [maximumSide] {
        ::setenv("OPENCV_IO_MAX_IMAGE_PIXELS", std::to_string(maximumSide * maximumSide).c_str(), 0);
        return true;
    }();
    (void)limited;
    auto* reader = new Reader;
    reader->maximumSide = maximumSide;
    try {
        // A picture first; what is no picture is tried as a movie.
        reader->still = cv::imread(path, cv::IMREAD_COLOR);
        if (reader->still.empty()) {
            reader->isMovie = reader->capture.open(path, cv::CAP_FFMPEG);
            // A still image leaves *frameInterval as the caller set it.
            if (reader->isMovie) *frameInterval = intervalOf(reader->capture);
        }
    } catch (const cv::Exception&) {
        // After an exception, neither source is kept, so the check below refuses the reader.
        reader->still.release();
        reader->isMovie = false;
    }
    // A source is usable only when its first picture can be read.
    OpenCVPicture first;
    if ((!reader->still.empty() && !acceptable(reader->still, maximumSide)) ||
        (reader->still.empty() && !reader->isMovie) || !readFrame(reader, &first)) {
        delete reader;
        return nullptr;
    }
    // The test read used up the movie's first frame, so the movie is rewound and the caller's
    // first readFrame starts at frame 0.
    if (reader->isMovie) reader->capture.set(cv::CAP_PROP_POS_FRAMES, 0);
    return reader;
}

void closeReader(void* reader) { delete static_cast<Reader*>(reader); }

bool encodeJPEG(const uint8_t* pixels, int width, int height, int quality, std::vector<uint8_t>* jpeg) {
    // The Mat wraps the caller's rows without copying them, and cvtColor only reads them. The
    // alpha channel is dropped because JPEG has none.
    cv::Mat bgra(height, width, CV_8UC4, const_cast<uint8_t*>(pixels));
    cv::Mat bgr;
    cv::cvtColor(bgra, bgr, cv::COLOR_BGRA2BGR);
    return cv::imencode(".jpg", bgr, *jpeg, {cv::IMWRITE_JPEG_QUALITY, quality});
}

struct Cascades {
    cv::CascadeClassifier face, eye, smile;
};

void* loadFaceCascades(const char* folder) {
    auto* cascades = new Cascades;
    std::string base = folder;
    // All three cascades must load. If any one fails, the whole set is deleted and the answer is
    // null.
    if (cascades->face.load(base + "/haarcascade_frontalface_default.xml") &&
        cascades->eye.load(base + "/haarcascade_eye.xml") && cascades->smile.load(base + "/haarcascade_smile.xml")) {
        return cascades;
    }
    delete cascades;
    return nullptr;
}

void closeFaceCascades(void* cascades) { delete static_cast<Cascades*>(cascades); }

// The upright image.
cv::Mat upright(const cv::Mat& stored, int orientation) {
    cv::Mat out;
    switch (orientation) {
        case 2: cv::flip(stored, out, 1); break;
        case 3: cv::rotate(stored, out, cv::ROTATE_180); break;
        case 4: cv::flip(stored, out, 0); break;
        case 5: cv::transpose(stored, out); break;
        case 6: cv::rotate(stored, out, cv::ROTATE_90_CLOCKWISE); break;
        // Transposing and then turning the result half a turn mirrors the picture across its other
        // diagonal.
        case 7: cv::transpose(stored, out), cv::rotate(out, out, cv::ROTATE_180); break;
        case 8: cv::rotate(stored, out, cv::ROTATE_90_COUNTERCLOCKWISE); break;
        // Orientation 1, and any value outside 2 to 8, keeps the picture as stored; the assignment
        // shares its data.
        default: out = stored; break;
    }
    return out;
}

OpenCVPoint centre(const cv::Rect& r, cv::Point offset) {
    // The offset moves a rectangle found inside a region back into the whole picture. For example,
    // r (10, 20, 30, 40) with offset (100, 50) gives (125, 90).
    return {offset.x + r.x + r.width / 2.0, offset.y + r.y + r.height / 2.0};
}

std::vector<OpenCVFace> detectFaces(void* handle, const uint8_t* pixels, int width, int height, int orientation,
                                    OpenCVFaceSearch search) {
    auto* cascades = static_cast<Cascades*>(handle);
    // The caller's pixels are wrapped, not copied. The search then runs on an equalized gray copy,
    // turned upright, so every coordinate found is in the upright picture.
    cv::Mat bgra(height, width, CV_8UC4, const_cast<uint8_t*>(pixels));
    cv::Mat gray;
    cv::cvtColor(bgra, gray, cv::COLOR_BGRA2GRAY);
    cv::equalizeHist(gray, gray);
    cv::Mat up = upright(gray, orientation);

    std::vector<OpenCVFace> found;
    // In a 640x480 picture with a share of 0.1, faces smaller than 48 pixels are skipped. For
    // 100x80, the share gives 8, and the floor raises it to 12.
    const int smallest = std::max(12, int(std::min(up.cols, up.rows) * search.smallestFaceShare));
    std::vector<cv::Rect> faces;
    cascades->face.detectMultiScale(up, faces, search.scaleFactor, search.minNeighbors, 0,
                                    cv::Size(smallest, smallest));
    for (const cv::Rect& face : faces) {
        OpenCVFace feature;
        feature.bounds = {double(face.x), double(face.y), double(face.width), double(face.height)};
        // Eyes in the upper half: the two largest, the left one being on the picture's left.
        cv::Rect upper(face.x, face.y, face.width, face.height / 2);
        std::vector<cv::Rect> eyes;
        // The eye search runs only inside the upper half, with eyes at least an eighth of the
        // face's width.
        cascades->eye.detectMultiScale(up(upper), eyes, 1.1, 3, 0, cv::Size(face.width / 8, face.width / 8));
        std::sort(eyes.begin(), eyes.end(), [](const cv::Rect& a, const cv::Rect& b) { return a.area() > b.area(); });
        // Sorting by area, largest first, keeps the two largest eyes.
        if (eyes.size() > 2) eyes.resize(2);
        for (const cv::Rect& eye : eyes) {
            // Adding the upper half's top-left turns the region's coordinates back into the
            // picture's.
            OpenCVPoint c = centre(eye, upper.tl());
            // With two eyes, the eye whose centre is no further right than either centre is the
            // left one. With one eye, it is left when its centre lies left of the face's middle: a
            // face at x 100, width 80, has its middle at 140, so an eye at 120 is left.
            bool left = eyes.size() == 2 ? c.x <= centre(eyes[0], upper.tl()).x && c.x <= centre(eyes[1], upper.tl()).x
                                         : c.x < face.x + face.width / 2.0;
            if (left) {
                feature.hasLeftEye = true;
                feature.leftEye = c;
            } else {
                feature.hasRightEye = true;
                feature.rightEye = c;
            }
        }
        // The mouth: the largest smile in the lower third.
        cv::Rect lower(face.x, face.y + face.height * 2 / 3, face.width, face.height - face.height * 2 / 3);
        std::vector<cv::Rect> smiles;
        // A smile needs 8 neighbouring hits here, against 3 for the eyes.
        cascades->smile.detectMultiScale(up(lower), smiles, 1.1, 8, 0, cv::Size(face.width / 5, face.height / 10));
        if (!smiles.empty()) {
            // Among smiles of equal area, max_element keeps the first.
            auto largest = *std::max_element(smiles.begin(), smiles.end(),
                                             [](const cv::Rect& a, const cv::Rect& b) { return a.area() < b.area(); });
            feature.hasMouth = true;
            feature.mouth = centre(largest, lower.tl());
        }
        // Each face is reported, whether or not eyes or a mouth were found in it.
        found.push_back(feature);
    }
    return found;
}

}  // namespace

// The table is exported with C linkage and default visibility, so dlsym finds it by the name
// KESTREL_OPENCV_MODULE_TABLE. Its entries fill OpenCVModuleFunctions in declaration order, so the
// two lists must stay in step.
extern "C" __attribute__((visibility("default"))) const OpenCVModuleFunctions kestrelOpenCVModuleFunctions = {
    openVideoDevice, openFile, readFrame, closeReader, encodeJPEG, loadFaceCascades, detectFaces, closeFaceCascades,
};
