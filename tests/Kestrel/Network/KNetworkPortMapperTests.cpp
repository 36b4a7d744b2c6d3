/*
 * Tests KNetworkPortMapper against the fixture's FakeNATPMPGateway under virtual time. Because the
 * gateway is a fixture member, the service is pointed at it before any mapper exists and for the
 * whole test. mapperWithOptions counts the mapper's change notifications in `changes`. Tests
 * either block in openAndWait or call open and then exchange(), and they advance the clock to
 * reach renewals and retries. They also set the gateway's result code, silence or stop it to drive
 * the error paths.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <net/if.h>
#include <sys/socket.h>

#include <optional>
#include <string>
#include <vector>

#include "Kestrel/Network/KNetworkPortMapper.h"
#include "Platform/Foundation/Foundation.h"
#include "Platform/SystemConfiguration/DNSServiceNATPortMapping.h"
#include "Platform/SystemConfiguration/NetworkInterfaces.h"
#include "tests/Kestrel/Network/FakeNATPMPGateway.h"
#include "tests/support/VirtualTime.h"

namespace {

// Parses dotted IPv4 text into network byte order, the same order as gateway.publicAddress(); text
// that does not parse gives 0.
uint32_t address(const char* text) {
    uint32_t value = 0;
    inet_pton(AF_INET, text, &value);
    return value;
}

class KNetworkPortMapperTest : public VirtualTimeTest {
protected:
    // The observer listens only for notifications from this mapper and requires each to carry no
    // userInfo; passing no options keeps the mapper's defaults.
    Ref<KNetworkPortMapper> mapperWithOptions(const Ref<NSDictionary>& options = nullptr) {
        auto mapper = KNetworkPortMapper::portMapper();
        if (options) mapper->setValuesForOptions(options);
        mapper->notificationCenter()->addObserverForName(KNetworkPortMapperChangedNotification, mapper,
                                                         [this](const Ref<NSNotification>& notification) {
                                                             EXPECT_EQ(notification->userInfo(), nullptr);
                                                             ++changes;
                                                         });
        return mapper;
    }
    static Ref<NSDictionary> tcpMapping(int privatePort, int ttl) {
        return nsdict({{KNetworkPortMapperShouldMapTCPOption, true},
                       {KNetworkPortMapperPrivatePortOption, privatePort},
                       {KNetworkPortMapperTTLOption, ttl}});
    }
    // Each pass of the run loop carries a datagram one hop: a request to the gateway, or its answer to
    // the service, which replies to the mapper at once.
    static void exchange() {
        for (int pass = 0; pass < 4; ++pass) advance(0);
    }
    static NSInteger errorCode(const Ref<KNetworkPortMapper>& mapper) {
        // Maps "no error" to 0, so results compare directly with the DNSService error constants.
        return mapper->error() ? mapper->error()->code() : 0;
    }

    FakeNATPMPGateway gateway;
    int changes = 0;
};

// With no protocol option, only the public address is asked for. The first reply gives one change
// and a successful openAndWait, and the public port stays 0.
TEST_F(KNetworkPortMapperTest, PublicAddressAloneUntilClose) {
    auto mapper = mapperWithOptions();
    EXPECT_TRUE(mapper->openAndWait());
    EXPECT_EQ(mapper->publicAddress(), gateway.publicAddress());
    EXPECT_EQ(mapper->publicPort(), 0);
    EXPECT_EQ(mapper->error(), nullptr);
    EXPECT_EQ(changes, 1);
    ASSERT_FALSE(gateway.requests().empty());
    for (const auto& request : gateway.requests()) EXPECT_EQ(request.opcode, 0) << "only the address is asked for";

    // A second open on an open mapper raises an NSException instead of returning false.
    try {
        mapper->open();
        FAIL() << "opening twice must fail the assertion";
    } catch (const NSException& e) {
        EXPECT_EQ(e.reason()->utf8(), "Already open");
    }

    // close resets address, port and error and drops the service.
    mapper->close();
    EXPECT_EQ(mapper->publicAddress(), 0u);
    EXPECT_EQ(mapper->publicPort(), 0);
    EXPECT_EQ(mapper->error(), nullptr);
    EXPECT_EQ(mapper->service(), nullptr);
}

TEST_F(KNetworkPortMapperTest, MapsEachProtocolWithThePortsAndLifetimeAsked) {
    auto mapper = mapperWithOptions(nsdict({{KNetworkPortMapperShouldMapTCPOption, true},
                                            {KNetworkPortMapperShouldMapUDPOption, true},
                                            {KNetworkPortMapperPrivatePortOption, 5000},
                                            {KNetworkPortMapperDesiredPublicPortOption, 8080},
                                            {KNetworkPortMapperTTLOption, 600}}));
    ASSERT_TRUE(mapper->open());
    exchange();
    // The address request comes first, then one request for each protocol, each carrying the
    // private port 5000, the desired public port 8080 and the lifetime 600.
    ASSERT_EQ(gateway.requests().size(), 3u);
    EXPECT_EQ(gateway.requests()[0].opcode, 0);
    for (size_t i = 1; i < 3; ++i) {
        const auto& request = gateway.requests()[i];
        EXPECT_EQ(request.opcode, i == 1 ? 2 : 1) << "TCP first, then UDP";
        EXPECT_EQ(request.privatePort, 5000);
        EXPECT_EQ(request.publicPort, 8080);
        EXPECT_EQ(request.lifetime, 600u);
    }
    EXPECT_EQ(changes, 2) << "one reply for each mapping";
    // The gateway echoes the desired public port, so 8080 comes back.
    EXPECT_EQ(mapper->publicPort(), 8080);
    EXPECT_EQ(mapper->publicAddress(), gateway.publicAddress());
    EXPECT_EQ(mapper->error(), nullptr);
    mapper->close();
}

TEST_F(KNetworkPortMapperTest, DesiredPortAnsweredWithoutPortIsUnsupported) {
    // The gateway reports success with public port 0 although 8080 was asked for, and the mapper
    // reports that as unsupported.
    gateway.setMappedPort(0);
    auto mapper = mapperWithOptions(tcpMapping(5000, 0));
    mapper->setValueForOption(ns(8080), KNetworkPortMapperDesiredPublicPortOption);
    EXPECT_FALSE(mapper->openAndWait());
    ASSERT_NE(mapper->error(), nullptr);
    EXPECT_EQ(mapper->error()->code(), kDNSServiceErr_NATPortMappingUnsupported);
    EXPECT_EQ(mapper->error()->domain()->utf8(), "com.kestrel.KNetworkPortMapper");
    // The options ask for a TTL of 0, yet the request carries 7200.
    EXPECT_EQ(gateway.requests().back().lifetime, 7200u) << "the service's lifetime when none is asked";
    mapper->close();
}

TEST_F(KNetworkPortMapperTest, GatewayFailuresBecomeErrors) {
    // Each pair is a gateway result code and the mapper error it must produce; codes 1 and 5 both
    // give the unsupported error.
    const std::vector<std::pair<uint16_t, int>> cases = {
        {1, kDNSServiceErr_NATPortMappingUnsupported}, {2, kDNSServiceErr_NATPortMappingDisabled},
        {3, kDNSServiceErr_NoRouter},                  {4, kDNSServiceErr_Unknown},
        {5, kDNSServiceErr_NATPortMappingUnsupported},
    };
    for (const auto& [resultCode, error] : cases) {
        gateway.setResultCode(resultCode);
        // A fresh mapper for each code, so the very first reply fails and the public address is
        // never set.
        auto mapper = mapperWithOptions();
        EXPECT_FALSE(mapper->openAndWait()) << resultCode;
        EXPECT_EQ(errorCode(mapper), error) << resultCode;
        EXPECT_EQ(mapper->publicAddress(), 0u);
        mapper->close();
    }
}

TEST_F(KNetworkPortMapperTest, FailureAfterSuccessAndRecovery) {
    // TTL 60 puts the renewal at 30 seconds of virtual time, which the two advance(30) calls
    // reach.
    auto mapper = mapperWithOptions(tcpMapping(5000, 60));
    ASSERT_TRUE(mapper->open());
    exchange();
    EXPECT_EQ(mapper->publicPort(), 5000);
    EXPECT_EQ(changes, 1);

    // The renewal at half the lifetime is refused.
    gateway.setResultCode(2);
    advance(30);
    exchange();
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(errorCode(mapper), kDNSServiceErr_NATPortMappingDisabled);
    EXPECT_EQ(mapper->publicAddress(), 0u);
    // openAndWait on a mapper that is already open does not raise; it answers false while the last
    // reply was a failure.
    EXPECT_FALSE(mapper->openAndWait());

    // The next one succeeds: no error is left behind.
    gateway.setResultCode(0);
    advance(30);
    exchange();
    EXPECT_EQ(changes, 3);
    // A later successful reply clears the error left by the refused renewal.
    EXPECT_EQ(mapper->error(), nullptr);
    EXPECT_EQ(mapper->publicPort(), 5000);
    EXPECT_EQ(mapper->publicAddress(), gateway.publicAddress());
    EXPECT_TRUE(mapper->openAndWait());
    mapper->close();
}

TEST_F(KNetworkPortMapperTest, NoAnswerGivesUpAfterABoundedTime) {
    gateway.setSilent(true);
    auto mapper = mapperWithOptions();
    // now() is virtual time, so the wait is measured exactly; the tolerance is 0.01 seconds.
    NSTimeInterval start = now();
    EXPECT_FALSE(mapper->openAndWait());
    EXPECT_EQ(errorCode(mapper), kDNSServiceErr_Timeout);
    EXPECT_NEAR(now() - start, KNetworkPortMapperOpenAndWaitTimeout, 0.01);
    EXPECT_NE(mapper->service(), nullptr) << "the request goes on until closed";

    // The service itself stops after nine tries and says the gateway does not map.
    advance(200);
    exchange();
    EXPECT_EQ(gateway.requests().size(), 9u);
    EXPECT_EQ(errorCode(mapper), kDNSServiceErr_NATPortMappingUnsupported);
    mapper->close();
}

TEST_F(KNetworkPortMapperTest, GatewayThatRefusesEndsTheRequest) {
    auto mapper = mapperWithOptions(tcpMapping(5000, 60));
    ASSERT_TRUE(mapper->openAndWait());
    int before = changes;
    // After stop no socket listens on the gateway's port, so the renewal at 30 seconds reaches
    // nothing.
    gateway.stop();
    advance(30);
    exchange();
    // Exactly one change for the loss, which leaves an unsupported error, no service and no
    // address.
    EXPECT_EQ(changes, before + 1);
    EXPECT_EQ(errorCode(mapper), kDNSServiceErr_NATPortMappingUnsupported);
    EXPECT_EQ(mapper->service(), nullptr) << "disconnected";
    EXPECT_EQ(mapper->publicAddress(), 0u);
    mapper->close();
}

TEST_F(KNetworkPortMapperTest, OptionsTheServiceCannotTakeAreRefused) {
    // Out-of-range private ports (70000 and -1), UDP without a private port, a desired port with
    // no protocol, and an unknown interface index.
    const std::vector<Ref<NSDictionary>> cases = {
        nsdict({{KNetworkPortMapperShouldMapTCPOption, true}, {KNetworkPortMapperPrivatePortOption, 70000}}),
        nsdict({{KNetworkPortMapperShouldMapTCPOption, true}, {KNetworkPortMapperPrivatePortOption, -1}}),
        nsdict({{KNetworkPortMapperShouldMapUDPOption, true}}),  // no local port
        nsdict({{KNetworkPortMapperDesiredPublicPortOption, 8080}}),  // a port without a protocol
        nsdict({{KNetworkPortMapperInterfaceIndexOption, 1u << 30}}),  // no such interface
    };
    for (const auto& options : cases) {
        auto mapper = mapperWithOptions(options);
        // open itself fails with BadParam and no service is made.
        EXPECT_FALSE(mapper->open()) << options->description()->utf8();
        EXPECT_EQ(errorCode(mapper), kDNSServiceErr_BadParam) << options->description()->utf8();
        EXPECT_EQ(mapper->service(), nullptr);
    }
    // Checked after every case: none of the refused mappers sent anything to the gateway.
    EXPECT_TRUE(gateway.requests().empty());
}

// isMapped compares the gateway's public address with the IPv4 addresses of the interfaces that
// are up. It is true only when none of them has that address. A down interface holding it does not
// count, an empty list gives true, and a list that cannot be read gives false.
TEST_F(KNetworkPortMapperTest, MappedWhenNoActiveInterfaceHasThePublicAddress) {
    auto entry = [](const char* name, unsigned flags, const char* ipv4) {
        NetworkInterfaceAddress result;
        result.name = name;
        result.flags = flags;
        result.family = AF_INET;
        result.ipv4Address = address(ipv4);
        return result;
    };
    const NetworkInterfaceAddress loopback = entry("lo", IFF_UP | IFF_LOOPBACK, "127.0.0.1");
    const NetworkInterfaceAddress bridge = entry("docker0", IFF_UP, "172.17.0.1");
    const NetworkInterfaceAddress ethernet = entry("eth0", IFF_UP, "192.0.2.10");
    const NetworkInterfaceAddress down = entry("eth1", 0, "203.0.113.5");
    struct Case {
        std::optional<NetworkInterfaceList> list;
        const char* publicAddress;
        bool mapped;
    };
    const std::vector<Case> cases = {
        {NetworkInterfaceList{loopback, ethernet}, "192.0.2.10", false},
        {NetworkInterfaceList{loopback, bridge, ethernet}, "192.0.2.10", false},
        {NetworkInterfaceList{loopback, ethernet}, "203.0.113.5", true},
        {NetworkInterfaceList{down, ethernet}, "203.0.113.5", true},
        {NetworkInterfaceList{}, "203.0.113.5", true},
        {std::nullopt, "203.0.113.5", false},  // cannot tell
    };
    for (const Case& test : cases) {
        // Replaces the interface list the mapper reads; the lambda keeps its own copy of the
        // case's optional.
        NetworkInterfaceSetListSource([list = test.list] { return list; });
        gateway.setPublicAddress(test.publicAddress);
        auto mapper = mapperWithOptions();
        // isMapped stays false until a reply has brought a public address.
        EXPECT_FALSE(mapper->isMapped()) << "nothing is known before a reply";
        ASSERT_TRUE(mapper->openAndWait());
        EXPECT_EQ(mapper->isMapped(), test.mapped) << test.publicAddress << " among " << (test.list ? test.list->size() : 0);
        mapper->close();
    }
}

}  // namespace
