/*
 * Builds an RTM_GETROUTE request for one destination address and reads the kernel's reply into a
 * NetlinkRoute: the route's type and flags, whether it has a gateway, its output interface, or the
 * errno of a refusal. Messages are laid out by hand in byte vectors, and every read is
 * bounds-checked.
 */
#include "Platform/SystemConfiguration/NetlinkRoute.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <netinet/in.h>
#include <string.h>

namespace {

// The kernel aligns messages and attributes to four bytes.
constexpr size_t align4(size_t length) { return (length + 3) & ~size_t(3); }

// rta_len counts the header and the data but not the padding; an IPv4 address gives 8 and an IPv6
// address 20, and resize adds the zero-filled padding.
void appendAttribute(std::vector<uint8_t>& message, unsigned short type, const void* data, size_t size) {
    rtattr attribute{};
    attribute.rta_len = static_cast<unsigned short>(RTA_LENGTH(size));
    attribute.rta_type = type;
    size_t start = message.size();
    message.resize(start + align4(attribute.rta_len));
    memcpy(message.data() + start, &attribute, sizeof attribute);
    memcpy(message.data() + start + RTA_LENGTH(0), data, size);
}

// The route message after the header: its type and flags, then its attributes.
bool readRoute(const uint8_t* payload, size_t size, NetlinkRoute* route) {
    if (size < sizeof(rtmsg)) return false;
    rtmsg message;
    memcpy(&message, payload, sizeof message);
    route->error = 0;
    route->type = message.rtm_type;
    route->flags = message.rtm_flags;
    // Fields are reset first, so attributes missing from this route leave no values from an
    // earlier read.
    route->hasGateway = false;
    route->outputInterface = 0;
    size_t offset = align4(sizeof(rtmsg));
    while (offset < size && size - offset >= sizeof(rtattr)) {
        rtattr attribute;
        memcpy(&attribute, payload + offset, sizeof attribute);
        // An attribute shorter than its own header, or one running past the payload, rejects the
        // whole message.
        if (attribute.rta_len < sizeof(rtattr) || attribute.rta_len > size - offset) return false;
        size_t dataSize = attribute.rta_len - RTA_LENGTH(0);
        const uint8_t* data = payload + offset + RTA_LENGTH(0);
        if (attribute.rta_type == RTA_GATEWAY || attribute.rta_type == RTA_VIA) {
            route->hasGateway = true;
        } else if (attribute.rta_type == RTA_OIF && dataSize >= sizeof(int)) {
            memcpy(&route->outputInterface, data, sizeof(int));
        }
        offset += align4(attribute.rta_len);
    }
    return true;
}

}  // namespace

std::vector<uint8_t> NetlinkRouteRequest(const sockaddr_storage& address, uint32_t sequence) {
    std::vector<uint8_t> message(align4(NLMSG_LENGTH(sizeof(rtmsg))));
    rtmsg route{};
    route.rtm_family = static_cast<unsigned char>(address.ss_family);
    // Anything other than AF_INET6 is laid out as IPv4; rtm_dst_len of 32 or 128 asks for the
    // route to that single host.
    if (address.ss_family == AF_INET6) {
        route.rtm_dst_len = 128;
        memcpy(message.data() + NLMSG_LENGTH(0), &route, sizeof route);
        const auto& in6 = reinterpret_cast<const sockaddr_in6&>(address);
        appendAttribute(message, RTA_DST, &in6.sin6_addr, sizeof in6.sin6_addr);
    } else {
        route.rtm_dst_len = 32;
        memcpy(message.data() + NLMSG_LENGTH(0), &route, sizeof route);
        const auto& in4 = reinterpret_cast<const sockaddr_in&>(address);
        appendAttribute(message, RTA_DST, &in4.sin_addr, sizeof in4.sin_addr);
    }
    // The header goes in last, because its length must cover the attribute appended above.
    nlmsghdr header{};
    header.nlmsg_len = static_cast<uint32_t>(message.size());
    header.nlmsg_type = RTM_GETROUTE;
    // Without NLM_F_DUMP the kernel answers with the single route it would use.
    header.nlmsg_flags = NLM_F_REQUEST;
    header.nlmsg_seq = sequence;
    memcpy(message.data(), &header, sizeof header);
    return message;
}

bool NetlinkReadRouteAnswer(const uint8_t* bytes, size_t size, uint32_t sequence, NetlinkRoute* route) {
    size_t offset = 0;
    while (offset < size && size - offset >= sizeof(nlmsghdr)) {
        nlmsghdr header;
        memcpy(&header, bytes + offset, sizeof header);
        // A length shorter than a header, or one past the buffer, ends the parse instead of
        // skipping ahead.
        if (header.nlmsg_len < NLMSG_HDRLEN || header.nlmsg_len > size - offset) return false;
        const uint8_t* payload = bytes + offset + NLMSG_HDRLEN;
        size_t payloadSize = header.nlmsg_len - NLMSG_HDRLEN;
        // Messages with other sequence numbers are skipped, so answers to earlier requests on the
        // same socket are passed over.
        if (header.nlmsg_seq == sequence) {
            if (header.nlmsg_type == NLMSG_ERROR) {
                int error;
                if (payloadSize < sizeof error) return false;
                memcpy(&error, payload, sizeof error);
                // 0 acknowledges without answering; a refusal is a negative errno.
                if (error < 0 && error > -4096) {
                    *route = NetlinkRoute{};
                    route->error = -error;
                    return true;
                }
                // Error 0 is an acknowledgement and falls through to the next message; a positive
                // value is treated as malformed.
                if (error != 0) return false;
            } else if (header.nlmsg_type == RTM_NEWROUTE) {
                return readRoute(payload, payloadSize, route);
            }
        }
        offset += align4(header.nlmsg_len);
    }
    // No matching route or refusal was found in this buffer.
    return false;
}
