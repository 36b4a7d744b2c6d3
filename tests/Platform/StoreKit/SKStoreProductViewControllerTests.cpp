// The store's product sheet against the local server: the page it keeps takes its part of the server's
// answers' memory for as long as the sheet keeps it, and a page that does not fit in what is left is read
// no further than it fits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSJSONSerialization.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/Network/ServiceServer.h"
#include "Platform/StoreKit/SKStoreProductViewController.h"
#include "Platform/System/ResourceBudget.h"
#include "tests/support/AllocatedBytes.h"
#include "tests/support/AppServer.h"
#include "tests/support/VirtualTime.h"

namespace {

class SKStoreProductViewControllerTest : public VirtualTimeTest {
protected:
    SKStoreProductViewControllerTest() {
        ServiceServer::setURL(server.url(""));
        NSLogSetOutput([this](const std::string& text) { logged.push_back(text); });
    }
    ~SKStoreProductViewControllerTest() override {
        NSLogSetOutput({});
        NSJSONSerialization::serverAnswersMemoryBudget().setLimit(0);
    }
    // Loads the page of the item 42 and runs the loop until the load has ended; whether it loaded.
    bool load(const Ref<SKStoreProductViewController>& sheet) {
        bool done = false, loaded = false;
        sheet->loadProductWithParameters(nsdict({{"id", 42}}), [&](bool result, const Ref<NSError>& error) {
            done = true;
            loaded = result;
            failure = error;
        });
        EXPECT_TRUE(AppServer::runUntil([&] { return done; }));
        return loaded;
    }

    AppServer server;
    std::vector<std::string> logged;
    Ref<NSError> failure;
};

TEST_F(SKStoreProductViewControllerTest, ThePageTakesTheServersAnswersMemoryWithinWhatIsLeft) {
    ResourceBudget& budget = NSJSONSerialization::serverAnswersMemoryBudget();
    const size_t before = budget.inUse();
    server.writeFile("store/product/42.json", R"({"id": 42, "title": "Kestrel Pro", "price": "Free"})");
    Ref<SKStoreProductViewController> sheet = SKStoreProductViewController::controller();
    ASSERT_TRUE(load(sheet));
    ASSERT_TRUE(sheet->productPage());
    EXPECT_GT(budget.inUse(), before);
    sheet = nullptr;
    EXPECT_EQ(budget.inUse(), before);

    // A page of 3 MB of empty objects, which would take some hundreds of megabytes, against 1 MiB: the
    // process holds its body and text, and its objects up to the limit, while it is read.
    std::string page = R"({"id": 42, "more": [)";
    for (int i = 0; i < 1'000'000; ++i) page += "{},";
    server.writeFile("store/product/42.json", page + "{}]}");
    budget.setLimit(before + (size_t(1) << 20));
    sheet = SKStoreProductViewController::controller();
    bool loaded = true;
    const size_t allocatedBefore = AllocatedBytes();
    const size_t peak = PeakAllocatedBytesDuring([&] { loaded = load(sheet); });
    EXPECT_FALSE(loaded);
    EXPECT_FALSE(sheet->productPage());
    EXPECT_EQ(budget.inUse(), before);
    // The body grows by doubling as it arrives, and the text is decoded once beside it.
    EXPECT_LE(peak - allocatedBefore, 3 * page.size() + (size_t(2) << 20)) << "the reader held " << (peak - allocatedBefore);
    ASSERT_TRUE(failure);
    const std::string said = "The store's product page does not fit in what is left of the server's answers' memory";
    EXPECT_NE(failure->localizedDescription()->utf8().find(said), std::string::npos) << failure->localizedDescription()->utf8();
    bool shown = false;
    for (const std::string& line : logged) shown = shown || line.find(said) != std::string::npos;
    EXPECT_TRUE(shown) << "no log line says that the page does not fit";
}

}  // namespace
