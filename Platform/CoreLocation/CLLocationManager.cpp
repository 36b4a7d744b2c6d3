#include "Platform/CoreLocation/CLLocationManager.h"

#include <mutex>

K_DEFINE_CLASS(CLRegion)
K_DEFINE_CLASS(CLLocationManager)

namespace {
std::mutex systemMutex;
CLLocationManager::System& system() {
    static CLLocationManager::System* instance = new CLLocationManager::System;
    return *instance;
}
CLLocationManager::System current() {
    std::lock_guard lock(systemMutex);
    return system();
}
}  // namespace

Ref<CLLocationManager> CLLocationManager::manager() {
    auto manager = make<CLLocationManager>();
    manager->init();
    return manager;
}

bool CLLocationManager::locationServicesEnabled() { return current().servicesEnabled; }
bool CLLocationManager::headingAvailable() { return current().headingAvailable; }
bool CLLocationManager::significantLocationChangeMonitoringAvailable() {
    return current().significantChangeMonitoringAvailable;
}
bool CLLocationManager::isMonitoringAvailableForClass(const Class& regionClass) {
    return regionClass && regionClass->isSubclassOfClass(CLRegion::classObject()) && current().regionMonitoringAvailable;
}
CLAuthorizationStatus CLLocationManager::authorizationStatus() { return current().authorizationStatus; }

void CLLocationManager::setSystem(const System& value) {
    std::lock_guard lock(systemMutex);
    system() = value;
}
