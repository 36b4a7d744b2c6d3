// Answers from the network that the platform's network stand-ins read: a NAT-PMP gateway's datagrams
// and the kernel's netlink routing answers. Whatever the bytes, the readers stay within them and accept
// only what has the length and the kind they need.
#include <linux/netlink.h>
#include <netinet/in.h>

#include <cstring>

#include "fuzz/FuzzHarnesses.h"
#include "Platform/SystemConfiguration/NATPMPAnswer.h"
#include "Platform/SystemConfiguration/NetlinkRoute.h"

int fuzzNATPMPAnswer(const uint8_t* data, size_t size) {
    constexpr const char* kNetworkAnswersName = "nat_pmp_answer";
    NATPMPAnswer answer;
    if (!NATPMPReadAnswer(data, size, &answer)) return 0;
    FUZZ_CHECK(size >= 8 && data[0] == 0, kNetworkAnswersName, "accepted a datagram shorter than a header or of another version");
    FUZZ_CHECK(answer.opcode <= kNATPMPMapTCPOpcode && data[1] == answer.opcode + kNATPMPAnswerOpcodeOffset, kNetworkAnswersName,
               "accepted an opcode that answers no request");
    if (answer.resultCode == 0) {
        size_t needed = answer.opcode == kNATPMPPublicAddressOpcode ? 12 : 16;
        FUZZ_CHECK(size >= needed, kNetworkAnswersName, "accepted a successful answer shorter than its kind");
        if (answer.opcode == kNATPMPPublicAddressOpcode) {
            FUZZ_CHECK(std::memcmp(&answer.publicAddress, data + 8, 4) == 0, kNetworkAnswersName, "the address is not the answer's");
        }
    }
    return 0;
}

int fuzzNetlinkRoute(const uint8_t* data, size_t size) {
    constexpr const char* kNetworkAnswersName = "netlink_route";
    // The sequence number the answer must carry comes first; the rest is one receive.
    if (size < sizeof(uint32_t)) return 0;
    uint32_t sequence;
    std::memcpy(&sequence, data, sizeof sequence);
    NetlinkRoute route;
    if (NetlinkReadRouteAnswer(data + sizeof sequence, size - sizeof sequence, sequence, &route)) {
        FUZZ_CHECK(route.error >= 0 && route.error < 4096, kNetworkAnswersName, "a refusal that is no errno");
        FUZZ_CHECK(route.error == 0 || (route.type == 0 && !route.hasGateway && route.outputInterface == 0), kNetworkAnswersName,
                   "a refusal that carries a route");
    }
    // A request is no answer, not even to itself.
    sockaddr_storage address{};
    address.ss_family = AF_INET;
    auto request = NetlinkRouteRequest(address, sequence);
    FUZZ_CHECK(!NetlinkReadRouteAnswer(request.data(), request.size(), sequence, &route), kNetworkAnswersName,
               "a request read as an answer");
    return 0;
}
