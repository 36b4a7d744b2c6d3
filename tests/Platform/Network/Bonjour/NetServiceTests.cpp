/*
 * Drives NSNetService and NSNetServiceBrowser against NetServiceFakeBackend, an in-process
 * network, and checks the delegate callbacks that a NetServiceRecorder logs as text lines. A call
 * such as publish or a search gives its first callback at once. Answers from the network arrive
 * only when settle() or advance() moves the main run loop, so each test calls, settles, and then
 * takes the recorder's lines. The recorder is the delegate of every service and browser the
 * fixture makes, so lines from several objects interleave in one list, in the order the run loop
 * delivers them. Encoding and decoding of TXT records is checked on its own, with no network.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Network/Bonjour/NetServiceFakeBackend.h"
#include "tests/Platform/Network/Bonjour/NetServiceRecorder.h"
#include "tests/support/VirtualTime.h"

namespace {

using Lines = std::vector<std::string>;

// Services and browsers over the in-process network; answers arrive as the run loop moves.
class NetServiceTest : public VirtualTimeTest {
  protected:
    // The domain is left empty, and the tests then see the service published and found in
    // "local.". The recorder becomes its delegate, so its callbacks land in the shared list of
    // lines.
    Ref<NSNetService> service(const char* name, int port = 4242, const char* type = "_kite._tcp.") {
        Ref<NSNetService> s = NSNetService::serviceWithDomainTypeNamePort(ns(""), ns(type), ns(name), port);
        s->setDelegate(recorder);
        return s;
    }
    Ref<NSNetServiceBrowser> browser() {
        Ref<NSNetServiceBrowser> b = NSNetServiceBrowser::browser();
        b->setDelegate(recorder);
        return b;
    }
    // Runs the main run loop until no work is left, which delivers every queued answer from the
    // backend; the timeout below is reached with advance() instead.
    static void settle() { NSRunLoop::mainRunLoop()->runUntilIdle(); }

    // Installed when the fixture is built, before any service or browser exists, so everything a
    // test makes talks to this fake network for the whole test.
    std::shared_ptr<NetServiceFakeBackend> network = NetServiceFakeBackend::install();
    Ref<NetServiceRecorder> recorder = NetServiceRecorder::recorder();
};

TEST_F(NetServiceTest, PublishedServicesAreFoundTogetherAndRemovedWhenTheyStop) {
    network->addRemoteService({"Peer", "_kite._tcp.", "local."}, 9000);
    network->addRemoteService({"Printer", "_ipp._tcp.", "local."}, 631);
    Ref<NSNetService> mine = service("Mine");
    mine->publish();
    EXPECT_EQ(recorder->take(), Lines{"will publish Mine"});  // the rest comes from the run loop
    settle();
    EXPECT_EQ(recorder->take(), Lines{"published Mine"});

    Ref<NSNetServiceBrowser> search = browser();
    // The type and domain are given without their trailing dots, yet the found services below
    // report the dotted forms.
    search->searchForServicesOfTypeInDomain(ns("_kite._tcp"), ns("local"));
    settle();
    // "more" marks a find that has more finds following in the same batch, so Peer carries it and
    // Mine, the last find, does not; the _ipp._tcp. printer is never reported.
    EXPECT_EQ(recorder->take(), (Lines{"will search", "found Peer more", "found Mine"}));
    // found[1] is the object for Mine, the second find.
    EXPECT_EQ(recorder->found[1]->type()->utf8(), "_kite._tcp.");
    EXPECT_EQ(recorder->found[1]->domain()->utf8(), "local.");

    mine->stop();
    EXPECT_EQ(recorder->take(), Lines{"stopped Mine"});
    settle();
    EXPECT_EQ(recorder->take(), Lines{"removed Mine"});
    EXPECT_EQ(recorder->removed[0], recorder->found[1]);  // the object that was found

    // The browser is stopped before Later is added, so Later is never found; unlike a service's
    // stop, the browser's stop callback waits for the run loop.
    search->stop();
    network->addRemoteService({"Later", "_kite._tcp.", "local."}, 9001);
    settle();
    EXPECT_EQ(recorder->take(), Lines{"stopped search"});
}

TEST_F(NetServiceTest, ABrowserRunsOneSearchAtATime) {
    Ref<NSNetServiceBrowser> search = browser();
    // An empty domain is searched as "local.", as runningSearches shows below.
    search->searchForServicesOfTypeInDomain(ns("_kite._tcp."), ns(""));
    // Issued while the first search is still pending; it is refused with -72003 on the run loop
    // and leaves the first search running.
    search->searchForServicesOfTypeInDomain(ns("_ipp._tcp."), ns(""));
    settle();
    EXPECT_EQ(recorder->take(), (Lines{"will search", "not searched -72003"}));
    EXPECT_EQ(network->runningSearches(),
              (std::vector<std::pair<std::string, std::string>>{{"_kite._tcp.", "local."}}));
    EXPECT_TRUE(search->isSearching());
}

TEST_F(NetServiceTest, WhatCannotBePublishedOrSearchedIsRefusedFromTheRunLoop) {
    struct Case {
        const char* name;
        const char* type;
        int port;
    };
    // Each case breaks one rule: a type without the underscore and dot form, an unknown protocol
    // part, an empty service part, an empty name, a port above 65535, a negative port, and a name
    // longer than the 63 bytes of one DNS label.
    for (const Case& c :
         {Case{"Mine", "http", 80}, Case{"Mine", "_http._xyz.", 80}, Case{"Mine", "_.tcp", 80},
          Case{"", "_http._tcp.", 80}, Case{"Mine", "_http._tcp.", 70000}, Case{"Mine", "_http._tcp.", -1},
          Case{"A name that is far too long to be one label of the domain name system, really", "_http._tcp.",
               80}}) {
        Ref<NSNetService> s = service(c.name, c.port, c.type);
        s->publish();
        settle();
        // Even a refused publish says "will publish" at once; the refusal with -72004 comes only
        // from the run loop.
        EXPECT_EQ(recorder->take(), (Lines{"will publish " + std::string(c.name), "not published -72004"}))
            << c.type;
    }
    Ref<NSNetServiceBrowser> search = browser();
    // A domain with an empty label is refused in the same way.
    search->searchForServicesOfTypeInDomain(ns("_http._tcp."), ns("a..b"));
    settle();
    EXPECT_EQ(recorder->take(), (Lines{"will search", "not searched -72004"}));
    EXPECT_TRUE(network->publishedServices().empty());

    // No daemon: both fail, and the browser is free again.
    network->setAvailable(false);
    // Both calls come before the settle, so both "will" lines come before both failures; the
    // failed search leaves the browser free for another.
    Ref<NSNetService> mine = service("Mine");
    mine->publish();
    search->searchForServicesOfTypeInDomain(ns("_http._tcp."), ns(""));
    settle();
    EXPECT_EQ(recorder->take(),
              (Lines{"will publish Mine", "will search", "not published -72000", "not searched -72000"}));
    EXPECT_FALSE(search->isSearching());
}

TEST_F(NetServiceTest, ATakenNameIsRenamedUnlessTheOptionsSayNot) {
    network->addRemoteService({"Kite", "_kite._tcp.", "local."}, 9000);
    Ref<NSNetService> renamed = service("Kite");
    // Both services take the name of the remote Kite: this one is renamed to "Kite (2)", and the
    // next one, barred from renaming, fails with -72001.
    renamed->publish();
    Ref<NSNetService> refused = service("Kite");
    refused->publishWithOptions(NSNetServiceNoAutoRename);
    settle();
    EXPECT_EQ(recorder->take(), (Lines{"will publish Kite", "will publish Kite", "published Kite (2)",
                                       "not published -72001"}));
    // The service object itself carries the new name, not only the callback.
    EXPECT_EQ(renamed->name()->utf8(), "Kite (2)");
}

TEST_F(NetServiceTest, AFoundServiceResolvesToItsHostAddressPortAndRecord) {
    // The values are given as strings; reading them back gives NSData values, as the comparison at
    // the end shows.
    Ref<NSData> record = NSNetService::dataFromTXTRecordDictionary(nsdict({{"path", "/kite"}, {"v", "2"}}));
    ASSERT_TRUE(record);
    // The TXT bytes, host name and IPv4 address are all handed out only by a resolve.
    network->addRemoteService({"Peer", "_kite._tcp.", "local."}, 9000, record->vector(), "peer.local.",
                              "192.0.2.7");
    Ref<NSNetServiceBrowser> search = browser();
    search->searchForServicesOfTypeInDomain(ns("_kite._tcp."), ns(""));
    settle();
    ASSERT_EQ(recorder->found.size(), 1u);
    Ref<NSNetService> found = recorder->found[0];
    // A service known only from browsing reports port -1 until it is resolved.
    EXPECT_EQ(found->port(), -1);
    found->setDelegate(recorder);
    found->resolveWithTimeout(5);
    settle();
    EXPECT_EQ(recorder->take(), (Lines{"will search", "found Peer", "will resolve Peer", "resolved Peer"}));
    EXPECT_EQ(found->hostName()->utf8(), "peer.local.");
    EXPECT_EQ(found->port(), 9000);
    ASSERT_EQ(found->addresses()->count(), 1u);
    // Each address is a raw socket address held in NSData; an IPv4 address is exactly one
    // sockaddr_in, with its port in network byte order, hence ntohs.
    auto address = as<NSData>(found->addresses()->objectAtIndex(0));
    ASSERT_EQ(address->length(), sizeof(sockaddr_in));
    sockaddr_in in4{};
    address->getBytes(&in4, sizeof in4);
    char text[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &in4.sin_addr, text, sizeof text);
    EXPECT_STREQ(text, "192.0.2.7");
    EXPECT_EQ(ntohs(in4.sin_port), 9000);
    Ref<NSDictionary> entries = NSNetService::dictionaryFromTXTRecordData(found->TXTRecordData());
    EXPECT_TRUE(entries->isEqual(
        nsdict({{"path", NSData::dataWithBytes("/kite", 5)}, {"v", NSData::dataWithBytes("2", 1)}})));

    // A service that is gone does not answer: the time on the run loop's clock runs out.
    Ref<NSNetService> gone =
        NSNetService::serviceWithDomainTypeName(ns("local."), ns("_kite._tcp."), ns("Gone"));
    // Made without a port and never added to the fake network, so nothing ever answers its
    // resolve.
    gone->setDelegate(recorder);
    gone->resolveWithTimeout(5);
    // At 4.9 of the 5 seconds only the immediate callback exists; going past 5.0 fires the timeout
    // with -72007.
    advance(4.9);
    EXPECT_EQ(recorder->take(), Lines{"will resolve Gone"});
    advance(0.2);
    EXPECT_EQ(recorder->take(), Lines{"not resolved -72007"});
}

TEST(NetServiceTXTRecord, ReadsEntriesAndRefusesWhatIsNotARecord) {
    TestEnvironment environment;
    // Builds NSData from a string view, so that the zero bytes kept by std::string(..., n)
    // survive.
    auto data = [](std::string_view wire) { return NSData::dataWithBytes(wire.data(), wire.size()); };
    struct Case {
        std::string wire;
        Ref<NSDictionary> entries;  // nil: refused
    };
    // Each entry on the wire is a length byte followed by that many bytes of key=value. A lone
    // zero byte and an empty buffer both read as no entries, and an entry without "=" is a key
    // with empty data.
    const Case cases[] = {
        {std::string("\0", 1), NSDictionary::dictionary()},
        {"", NSDictionary::dictionary()},
        {"\x06key=va\x04"
         "flag",
         nsdict({{"key", data("va")}, {"flag", NSData::data()}})},
        {"\x03"
         "a=1\x03"
         "a=2",
         nsdict({{"a", data("1")}})},  // the first value counts
        {"\x05"
         "a=b=c",
         nsdict({{"a", data("b=c")}})},  // the first "=" splits
        {std::string("\x04"
                     "b=\xff\x00",
                     5),
         nsdict({{"b", data(std::string_view("\xff\x00", 2))}})},  // binary values
        {"\x09"
         "short",
         nullptr},  // runs past the end
        {"\x02"
         "=x",
         nullptr},  // empty key
        {"\x03\x01"
         "=x",
         nullptr},  // key not printable
    };
    for (const Case& c : cases) {
        Ref<NSDictionary> read = NSNetService::dictionaryFromTXTRecordData(data(c.wire));
        // A nil expectation means the whole record is refused, not cut down to the entries read
        // before the bad one.
        if (!c.entries) {
            EXPECT_FALSE(read) << c.wire;
            continue;
        }
        ASSERT_TRUE(read) << c.wire;
        EXPECT_TRUE(read->isEqual(c.entries)) << c.wire << " gave " << read->description()->utf8();
    }
    // Writing refuses what cannot be read back.
    EXPECT_FALSE(NSNetService::dataFromTXTRecordDictionary(nsdict({{"a=b", "c"}})));
    EXPECT_FALSE(NSNetService::dataFromTXTRecordDictionary(nsdict({{"", "c"}})));
    EXPECT_FALSE(NSNetService::dataFromTXTRecordDictionary(nsdict({{"k", std::string(300, 'x')}})));
    Ref<NSNetService> s =
        NSNetService::serviceWithDomainTypeNamePort(ns(""), ns("_kite._tcp."), ns("Kite"), 1);
    // A service rejects TXT data that cannot be read back, and then holds no record at all.
    EXPECT_FALSE(
        s->setTXTRecordData(data("\x09"
                                 "short")));
    EXPECT_FALSE(s->TXTRecordData());
}

}  // namespace
