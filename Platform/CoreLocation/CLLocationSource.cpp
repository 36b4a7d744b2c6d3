// The device's source of fixes: replaying a track on the run loop's clock and handing each fix and
// heading to the managers that use a location service.
#include "Platform/CoreLocation/CLLocationSource.h"

#include <cmath>

#include "Platform/CoreLocation/CLLocationManager.h"
#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSTimer.h"

namespace {

// Between points whose times the track does not give, or whose times go backwards.
constexpr double kDefaultInterval = 1;

}  // namespace

CLLocationSource& CLLocationSource::shared() {
    static CLLocationSource* source = new CLLocationSource;  // the device's, for the process's life
    return *source;
}

// Any running replay stops first; the first point goes out from a zero-delay timer on the run
// loop, not inside this call, and an empty track just stops.
void CLLocationSource::replayTrack(std::vector<CLTrackPoint> points) {
    stopReplay();
    track_ = std::move(points);
    if (track_.empty()) return;
    timer_ = NSTimer::scheduledTimerWithTimeInterval(0, false, [this](const Ref<NSTimer>&) { replayPoint(0); });
}

void CLLocationSource::stopReplay() {
    if (timer_) timer_->invalidate();
    timer_ = nullptr;
    track_.clear();
}

void CLLocationSource::replayPoint(size_t index) {
    // Cleared before delivery so that a delegate starting a new replay shows up below as timer_
    // being set again.
    timer_ = nullptr;
    if (index >= track_.size()) return;
    // Copied, since a delegate may clear or replace track_ during delivery.
    const CLTrackPoint point = track_[index];
    bool hasElevation = !std::isnan(point.elevation);
    deliverLocation(CLLocation::locationWithCoordinate(point.coordinate, hasElevation ? point.elevation : 0, 0,
                                                       hasElevation ? 0 : -1, point.course, point.speed,
                                                       NSDate::date()));
    // A negative course means the point has no direction, so no heading is sent.
    if (point.course >= 0) {
        CLHeading::Reading reading;
        reading.magneticHeading = point.course;
        reading.trueHeading = point.course;
        reading.headingAccuracy = 0;
        deliverHeading(CLHeading::headingWithReading(reading));
    }
    // A delegate may have stopped or replaced the replay.
    if (timer_ || index >= track_.size()) return;
    if (index + 1 >= track_.size()) {
        track_.clear();
        return;
    }
    // For example, times 10 and 12.5 give 2.5 seconds; a NaN time gives NaN, which fails the test
    // and becomes 1 second.
    double interval = track_[index + 1].time - point.time;
    if (!(interval >= 0)) interval = kDefaultInterval;  // not given, or going backwards
    timer_ = NSTimer::scheduledTimerWithTimeInterval(interval, false,
                                                     [this, index](const Ref<NSTimer>&) { replayPoint(index + 1); });
}

void CLLocationSource::deliverLocation(const Ref<CLLocation>& location) {
    if (!location) return;
    // Kept as the present fix that startUpdatingLocation posts to a newly started manager.
    location_ = location;
    // Iterates a snapshot of live managers, so a manager that starts or stops a service during
    // delivery does not disturb the loop.
    for (const Ref<CLLocationManager>& manager : managers()) manager->receiveLocation(location);
}

void CLLocationSource::deliverHeading(const Ref<CLHeading>& heading) {
    if (!heading) return;
    heading_ = heading;
    for (const Ref<CLLocationManager>& manager : managers()) manager->receiveHeading(heading);
}

void CLLocationSource::reset() {
    stopReplay();
    managers_.clear();
    location_ = nullptr;
    heading_ = nullptr;
}

void CLLocationSource::addManager(const Ref<CLLocationManager>& manager) {
    for (const auto& weak : managers_) {
        // Adding the same manager twice keeps one entry, so it gets each fix once.
        if (weak.lock() == manager) return;
    }
    managers_.push_back(manager);
}

void CLLocationSource::removeManager(const CLLocationManager* manager) {
    std::erase_if(managers_, [manager](const Weak<CLLocationManager>& weak) {
        auto locked = weak.lock();
        // Also drops managers that have been freed.
        return !locked || locked.get() == manager;
    });
}

std::vector<Ref<CLLocationManager>> CLLocationSource::managers() {
    std::vector<Ref<CLLocationManager>> alive;
    // Prunes freed managers as it goes, then locks the rest into strong references for the
    // delivery.
    std::erase_if(managers_, [](const Weak<CLLocationManager>& weak) { return weak.expired(); });
    for (const auto& weak : managers_) {
        if (auto manager = weak.lock()) alive.push_back(manager);
    }
    return alive;
}
