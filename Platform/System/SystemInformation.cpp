/*
 * Answers the machine name that a caller set, or else the name uname reports, or an empty string
 * when uname fails; a mutex guards the override.
 */
#include "Platform/System/SystemInformation.h"

#include <sys/utsname.h>

#include <mutex>

namespace {
std::mutex machineMutex;
std::string& machineOverride() {
    // Never deleted, so static destruction at exit cannot leave a later caller with a destroyed
    // string.
    static std::string* name = new std::string;
    return *name;
}
}  // namespace

std::string SystemHardwareMachine() {
    {
        std::lock_guard lock(machineMutex);
        if (!machineOverride().empty()) return machineOverride();
    }
    struct utsname name {};
    return ::uname(&name) == 0 ? std::string(name.machine) : std::string();
}

void SystemSetHardwareMachine(const std::string& machine) {
    std::lock_guard lock(machineMutex);
    machineOverride() = machine;
}
