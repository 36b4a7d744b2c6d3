#pragma once
// What the fake network's source files share beside the class: names compare without regard to case,
// as the daemon compares them.

#include <strings.h>

#include <string>

#include "Platform/Network/Bonjour/NetServiceBackend.h"

inline bool NetServiceFakeSameText(const std::string& a, const std::string& b) {
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

inline bool NetServiceFakeSameService(const NetServiceIdentity& a, const NetServiceIdentity& b) {
    return NetServiceFakeSameText(a.name, b.name) && NetServiceFakeSameText(a.type, b.type) &&
           NetServiceFakeSameText(a.domain, b.domain);
}
