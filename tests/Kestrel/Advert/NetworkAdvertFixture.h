#pragma once
// What the tests of the network adapters and of the waterfall share: the local server with a creative
// (a red PNG of 32 x 5) that the tests serve per endpoint, the networks pointed at it, and a recorder of
// the notifications an advert posts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Kestrel/Advert/KAdvert.h"
#include "Platform/AdNetworks/AdNetwork.h"
#include "tests/support/AppServer.h"
#include "tests/support/UITestCase.h"

class NetworkAdvertTest : public UITestCase {
  protected:
    NetworkAdvertTest();
    ~NetworkAdvertTest() override;

    static std::string endpoint(AdNetworkKind kind, AdNetworkFamily family);
    // The endpoint answers the creative; with a status other than 200 it answers that instead, and
    // "none" holds the request unanswered.
    void serve(AdNetworkKind kind, AdNetworkFamily family, int status = 200);
    void serveNothing(AdNetworkKind kind, AdNetworkFamily family);

    // The names of the advert's notifications from now on, without their "KAdvert"/"KModalAdvert"
    // prefix and "Notification" suffix, with "+error" when one carries an error.
    void record(const Ref<KAdvert>& advert);
    // Runs the loop until the advert has posted the name (as record writes it).
    bool waitFor(const std::string& name);
    bool posted(const std::string& name) const;

    AppServer server;
    std::vector<std::string> events;
    std::vector<Ref<NSNotification>> notifications;
    std::vector<std::string> opened;  // URLs handed to the platform
    std::vector<std::string> logged;  // NSLog lines
    Id observer;
};
