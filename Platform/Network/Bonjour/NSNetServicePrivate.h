#pragma once
// What the network service's source files share beside the class.

#include <cstddef>

#include "Platform/Foundation/FoundationFwd.h"

namespace ns_net_service {

// The longest DNS label: of a service's name, and of each part of a domain.
inline constexpr size_t kMaximumLabel = 63;
// The error dictionary that the delegate gets: {NSNetServicesErrorCode: code, NSNetServicesErrorDomain: 10}.
Ref<NSDictionary> errorDictionary(int code);

}  // namespace ns_net_service
