#pragma once
// Puts the network stand-ins back as a new process has them: the Linux reachability backend, the
// default route's gateway, the system's interface list and the first interface as "en0". Tests call it
// before and after each test that changes them.
void restoreSystemConfigurationDefaults();
