#pragma once
// What the tests of the network manager and the device login share: a machine with one interface
// (hardware address 02:00:00:00:00:00, address 10.0.0.7) and a loopback, and the configuration the two
// components read; the test's environment puts the network stand-ins back when it ends.

#include <arpa/inet.h>
#include <net/if.h>
#include <sys/socket.h>

#include <string>

#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Network/HTTPTransferEngine.h"
#include "Platform/SystemConfiguration/NetworkInterfaces.h"
#include "tests/Kestrel/AppFramework/FrameworkTest.h"

class NetworkFrameworkTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        NetworkInterfaceSetListSource([] {
            NetworkInterfaceList list;
            list.push_back({"lo", IFF_UP | IFF_LOOPBACK, AF_INET, htonl(INADDR_LOOPBACK), {}});
            list.push_back({"eth0", IFF_UP, AF_PACKET, 0, {0x02, 0, 0, 0, 0, 0}});
            list.push_back({"eth0", IFF_UP, AF_INET, htonl(0x0A000007), {}});
            return std::optional<NetworkInterfaceList>(list);
        });
        set("KAF.application.version", ns("1.2"));
        set("KAF.application.short_version", ns("1.2b"));
        enable("networkManager");
        enable("device");
        set("KAF.context.components.networkManager.HTTPRequestQueue",
            nsdict({{"maxConcurrentOperationCount", 2}, {"goImmediately", true}}));
        set("KAF.context.components.networkManager.reachability.mainHost",
            nsdict({{"enabled", false},
                    {"name", "server.example"},
                    {"beginGeneratingReachabilityNotifications", false},
                    {"requireReachable", nsdict({{"onLaunch", false}, {"whileRunning", false}})},
                    {"notReachableAlertController",
                     nsdict({{"title", "No network"}, {"buttons", nsarray({nsdict({{"title", "OK"}, {"style", 1}})})}})}}));
    }

    void TearDown() override {
        HTTPTransferEngine::main().reset();
        FrameworkTest::TearDown();
    }
};
