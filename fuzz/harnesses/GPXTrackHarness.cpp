// GPX tracks of the device's location source: the input is the document. A track that is read has
// points, each on the globe with a course below 360 degrees and a speed of 0 or more when they are given;
// a document that is refused says why and gives no points.
#include <cmath>
#include <vector>

#include "fuzz/FuzzHarnesses.h"
#include "Platform/CoreLocation/CLLocationSource.h"

namespace {
constexpr const char* kGPXTrackName = "gpx_track";
}  // namespace

int fuzzGPXTrack(const uint8_t* data, size_t size) {
    std::vector<CLTrackPoint> points;
    std::string message;
    if (!CLLocationSource::readGPX(data, size, points, message)) {
        FUZZ_CHECK(points.empty() && !message.empty(), kGPXTrackName, "a refused track without a reason or with points");
        return 0;
    }
    FUZZ_CHECK(!points.empty(), kGPXTrackName, "a track without points was read");
    for (const CLTrackPoint& point : points) {
        FUZZ_CHECK(std::fabs(point.coordinate.latitude) <= 90 && std::fabs(point.coordinate.longitude) <= 180, kGPXTrackName,
                   "a point off the globe");
        FUZZ_CHECK(point.course == -1 || (point.course >= 0 && point.course < 360), kGPXTrackName, "a course out of range");
        FUZZ_CHECK(point.speed == -1 || point.speed >= 0, kGPXTrackName, "a negative speed");
        FUZZ_CHECK(std::isnan(point.elevation) || std::isfinite(point.elevation), kGPXTrackName, "an infinite elevation");
    }
    return 0;
}
