#pragma once
// The device's location source: where the location managers' fixes and headings come from. A GPX track
// (read with libxml2) replays on the main run loop's clock, each point after the time between it and the
// point before (one second when the track does not say); the program's "location" events and tests
// deliver single fixes. Every fix is dated when it is delivered, and a point with a course gives a
// heading too (true and magnetic heading the course, accuracy 0). The source hands each fix to the
// managers that use a location service, which filter it, work out region crossings and significant
// changes, and tell their delegates. Main thread only.

#include <cstddef>
#include <string>
#include <vector>

#include "Platform/CoreLocation/CLHeading.h"
#include "Platform/CoreLocation/CoreLocationFwd.h"
#include "Platform/CoreLocation/CLLocation.h"

class NSTimer;

// One point of a GPX track. Values the track does not give are NaN (elevation, time) or negative
// (course, speed).
struct CLTrackPoint {
    CLLocationCoordinate2D coordinate;
    double elevation;  // metres
    double time;       // seconds since 1970
    double course;     // degrees clockwise from true north
    double speed;      // metres per second
};

class CLLocationSource {
public:
    static CLLocationSource& shared();

    // The points of the GPX document's tracks (every "trkpt", in order, with its "ele", "time", "course"
    // and "speed", also inside "extensions"). False with a message for a document that is not GPX, a point
    // whose latitude or longitude is missing or out of range, a value that is not a number or a time, or
    // a track without points. The reader loads nothing from the network and expands no entities.
    static bool readGPX(const void* bytes, size_t size, std::vector<CLTrackPoint>& points, std::string& message);
    static bool readGPXFile(const std::string& path, std::vector<CLTrackPoint>& points, std::string& message);

    // Replays the points from now on (the first on the run loop's next pass), in place of any replay.
    void replayTrack(std::vector<CLTrackPoint> points);
    bool isReplaying() const { return timer_ != nullptr; }
    void stopReplay();

    // Delivers now, to every manager that uses a service.
    void deliverLocation(const Ref<CLLocation>& location);
    void deliverHeading(const Ref<CLHeading>& heading);
    // The latest fix and heading; nil before the first.
    const Ref<CLLocation>& location() const { return location_; }
    const Ref<CLHeading>& heading() const { return heading_; }

    // Forgets the fix, the heading and the managers, and stops the replay.
    void reset();

private:
    friend class CLLocationManager;
    CLLocationSource() = default;
    void addManager(const Ref<CLLocationManager>& manager);
    void removeManager(const CLLocationManager* manager);
    // The live managers, the dead ones dropped.
    std::vector<Ref<CLLocationManager>> managers();
    void replayPoint(size_t index);

    std::vector<Weak<CLLocationManager>> managers_;
    Ref<CLLocation> location_;
    Ref<CLHeading> heading_;
    std::vector<CLTrackPoint> track_;
    Ref<NSTimer> timer_;
};
