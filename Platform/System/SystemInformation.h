#pragma once
// The kernel's description of the hardware, which the platform's sysctl answers under "hw.machine"
// ("iPhone7,2" on a phone). Headless, it is the host's machine name (uname) unless the program or a test
// sets another.

#include <string>

std::string SystemHardwareMachine();
// An empty name goes back to the host's.
void SystemSetHardwareMachine(const std::string& machine);
