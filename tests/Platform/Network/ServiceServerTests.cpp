// The service server's address: what the program may set, and the paths its users ask under it.
#include <gtest/gtest.h>

#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/Network/ServiceServer.h"
#include "tests/support/TestEnvironment.h"

namespace {

TEST(ServiceServer, TakesWebAddressesAndRefusesTheRest) {
    TestEnvironment environment;
    const char* kept = "http://127.0.0.1:8080";
    struct Case {
        const char* given;
        const char* address;  // nullptr: refused, the address before stands
    } cases[] = {
        {"http://127.0.0.1:9000", "http://127.0.0.1:9000"},
        {"https://server.example//", "https://server.example"},
        {"HTTP://server.example/base/", "HTTP://server.example/base"},
        {"ftp://server.example", nullptr},
        {"file:///tmp/answers", nullptr},
        {"http://server.example/?to=elsewhere", nullptr},
        {"http://server.example/#part", nullptr},
        {"/store/product", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        // Resetting to the kept address before each case means a refused case is checked against a
        // known value, not against the previous case's result.
        ASSERT_TRUE(ServiceServer::setURL(NSURL::URLWithString(ns(kept))));
        EXPECT_EQ(ServiceServer::setURL(NSURL::URLWithString(ns(c.given))), c.address != nullptr);
        const std::string address = c.address ? c.address : kept;
        EXPECT_EQ(ServiceServer::URL()->absoluteString()->utf8(), address);
        EXPECT_EQ(ServiceServer::URLWithPath("/store/product")->absoluteString()->utf8(), address + "/store/product");
    }
    // Setting null succeeds and clears the address; with none set, URLWithPath gives null as well.
    EXPECT_TRUE(ServiceServer::setURL(nullptr));
    EXPECT_FALSE(ServiceServer::URL());
    EXPECT_FALSE(ServiceServer::URLWithPath("/store/product"));
}

}  // namespace
