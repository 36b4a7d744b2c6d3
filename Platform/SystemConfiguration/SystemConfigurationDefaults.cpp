/*
 * Resets the reachability backend, NAT gateway, primary interface name and interface list source
 * by handing each setter a null or empty value.
 */
#include "Platform/SystemConfiguration/SystemConfigurationDefaults.h"

#include "Platform/SystemConfiguration/DNSServiceNATPortMapping.h"
#include "Platform/SystemConfiguration/NetworkInterfaces.h"
#include "Platform/SystemConfiguration/SCNetworkReachability.h"

void restoreSystemConfigurationDefaults() {
    SCNetworkReachabilitySetBackend(nullptr);
    DNSServiceSetNATGateway(nullptr);
    NetworkInterfaceSetPrimaryName({});
    NetworkInterfaceSetListSource(nullptr);
}
