#pragma once
// The test environment for code that reaches the network stand-ins (Platform/SystemConfiguration):
// the reachability backend, the NAT gateway, the interface list and the primary interface go back to a
// new process's before and after the test, on top of everything TestEnvironment restores.

#include "Platform/SystemConfiguration/SystemConfigurationDefaults.h"
#include "support/TestEnvironment.h"
#include "support/VirtualTime.h"

class NetworkTestEnvironment : public TestEnvironment {
public:
    NetworkTestEnvironment() { restoreSystemConfigurationDefaults(); }
    ~NetworkTestEnvironment() override { restoreSystemConfigurationDefaults(); }
};

using NetworkTest = EnvironmentTest<NetworkTestEnvironment>;
