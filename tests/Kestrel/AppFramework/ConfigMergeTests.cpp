// The merge of a remote configuration: each remote value is checked against the shipped configuration's
// value at its key path, and nothing remote weakens the transport's security.
#include <gtest/gtest.h>

#include <string>

#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/AppFramework/KAFContext.h"
#include "Kestrel/Misc/KException.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/System/ResourceBudget.h"
#include "tests/Kestrel/AppFramework/FrameworkTest.h"

namespace {

class ConfigMergeTest : public FrameworkTest {
protected:
    // The remote configuration that holds the value at the key path.
    static Ref<NSDictionary> remote(const std::string& keyPath, const Id& value) {
        auto root = NSMutableDictionary::dictionary();
        KDictionaryFastAccessor::accessorWithDictionary(root)->setObjectForKeyPath(value, ns(keyPath));
        return root;
    }
    static std::string text(const Id& value) { return value ? value->description()->utf8() : "nil"; }
    bool logged(const std::string& part) const {
        for (const std::string& line : console) {
            if (line.find(part) != std::string::npos) return true;
        }
        return false;
    }
};

TEST_F(ConfigMergeTest, RemoteValuesMergeOnlyWhereTheirKindIsTheShippedOne) {
    auto date = NSDate::dateWithTimeIntervalSince1970(1000);
    set("App.checked", nsdict({{"text", "t"}, {"number", 3}, {"flag", true}, {"list", nsarray({1})},
                               {"tree", nsdict({{"leaf", "x"}, {"deep", nsdict({{"n", 1}})}})},
                               {"date", date}, {"data", NSData::dataWithBytes("ab", 2)}}));
    set("App.server", ns("http://shipped"));
    KAFConfig::setLaunchValueForKeyPath(ns(7), ns("App.server"));  // launch values are part of what shipped
    Ref<KAFConfig> config = start()->config();
    config->setReturnNilObjects(true);
    config->setObjectForKeyPath(ns(9), ns("App.checked.text"));  // a local write changes no shipped kind
    const struct {
        const char* keyPath;
        Id value;
        bool merged;
    } cases[] = {
        {"App.checked.text", ns("u"), true},
        {"App.checked.text", ns(5), false},
        {"App.checked.text", nsdict({{"a", 1}}), false},
        {"App.checked.text", nsarray({}), false},
        {"App.checked.text", NSNull::null(), false},
        {"App.checked.number", ns(4.5), true},
        {"App.checked.number", ns(true), true},  // booleans and numbers are one kind
        {"App.checked.number", ns("4"), false},
        {"App.checked.flag", ns(0), true},
        {"App.checked.flag", ns("YES"), false},
        {"App.checked.list", nsarray({"a", nsdict({})}), true},
        {"App.checked.list", nsdict({{"0", 1}}), false},
        {"App.checked.tree", ns("x"), false},
        {"App.checked.tree.deep.n", ns("one"), false},
        {"App.checked.tree.deep.n", ns(2), true},
        {"App.checked.tree.added", nsarray({1}), true},  // a new setting merges as it is
        {"App.checked.date", NSDate::dateWithTimeIntervalSince1970(2000), true},
        {"App.checked.date", ns("1970-01-01T00:33:20Z"), false},
        {"App.checked.data", NSData::dataWithBytes("c", 1), true},
        {"App.checked.data", ns("c"), false},
        {"App.fresh", nsdict({{"a", nsdict({{"b", "c"}})}}), true},
        {"App.fresh.a.b", ns(1), true},  // checked against the shipped configuration only
        {"App.server", ns(8), true},
        {"App.server", ns("http://remote"), false},
        {"KAF", ns("x"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.keyPath) + " = " + text(c.value));
        Id before = config->objectForKeyPath(ns(c.keyPath));
        config->mergeWithConfigInDictionary(remote(c.keyPath, c.value));
        Id after = config->objectForKeyPath(ns(c.keyPath));
        Id expected = c.merged ? c.value : before;
        EXPECT_TRUE(expected && expected->isEqual(after)) << text(after);
    }
    EXPECT_TRUE(logged("the remote value at App.checked.text is a number where the shipped configuration has a "
                       "string; it is not merged"));
    EXPECT_TRUE(logged("the remote value at KAF is a string where the shipped configuration has a dictionary"));
    // What was dropped left the rest as it was.
    EXPECT_EQ(text(config->objectForKeyPath(ns("App.checked.tree.leaf"))), "x");
    EXPECT_TRUE(config->objectForKeyPath(ns("KAF.context.components"))->isKindOf<NSDictionary>());
}

TEST_F(ConfigMergeTest, DroppedEntriesLeaveTheRestOfTheirDictionaryToMerge) {
    set("App.tree", nsdict({{"a", "x"}, {"b", "y"}, {"c", nsdict({{"d", 1}})}}));
    Ref<KAFConfig> config = start()->config();
    // A dictionary whose entries are all dropped merges nothing (merged empty, it would replace).
    config->mergeWithConfigInDictionary(remote("App.tree", nsdict({{"a", 1}, {"c", "z"}})));
    EXPECT_TRUE(config->objectForKeyPath(ns("App.tree"))
                    ->isEqual(nsdict({{"a", "x"}, {"b", "y"}, {"c", nsdict({{"d", 1}})}})));
    config->mergeWithConfigInDictionary(remote("App.tree", nsdict({{"a", 1}, {"b", "z"}, {"e", 2}})));
    EXPECT_TRUE(config->objectForKeyPath(ns("App.tree"))
                    ->isEqual(nsdict({{"a", "x"}, {"b", "z"}, {"c", nsdict({{"d", 1}})}, {"e", 2}})));
}

// The rules of the merge, one row each: the shipped configuration below, a remote value at a key path, and
// whether it merged (the value read afterwards, where that is not the remote value itself).
TEST_F(ConfigMergeTest, TheMergeRules) {
    set("App.tree", nsdict({{"a", "x"}, {"c", nsdict({{"d", 1}})}}));
    set("App.ui", nsdict({{"class", "KAFViewUILaunchBasic"}}));
    set("App.animation", nsdict({{"class", "KSingleLayerOpacityAnimation"}}));
    set("App.view", nsdict({{"class", "UIView"}}));
    set("KAF.context.components.view.UI.main.viewController.class", ns("UINavigationController"));
    set("App.request", nsdict({{"maximumDurationSeconds", 30},
                               {"timeOutSeconds", 10},
                               {"maximumResponseDataSize", 1000},
                               {"didFinishSelector", "shippedFinished:"}}));
    set("App.upgrade", nsdict({{"action", "showStoreProduct"}, {"barButtonItem", nsdict({{"title", "Upgrade"}})}}));
    Ref<KAFConfig> config = start()->config();
    config->setReturnNilObjects(true);
    auto byKind = [](const char* phone, const char* tablet) { return nsdict({{"0", phone}, {"1", tablet}}); };
    const struct {
        const char* keyPath;
        Id value;
        bool merged;
        Id read = nullptr;  // what reads afterwards where it merged, when that is not the value
    } cases[] = {
        // An empty dictionary replaces, as documented: the server may clear a section.
        {"App.tree.c", nsdict({}), true},
        {"App.tree", nsdict({}), true},
        // A class of the shipped one's family stands in for it; the family's base itself does not.
        {"App.ui.class", ns("KAFViewUILaunchBlank"), true},
        {"App.ui.class", ns("KAFViewUIComponent"), false},
        {"App.ui.class", ns("KSingleLayerNoAnimation"), false},
        {"App.animation.class", ns("KSingleLayerNoAnimation"), true},
        {"App.animation.class", ns("UIView"), false},
        // Outside the families: the shipped class or a subclass.
        {"App.view.class", ns("UILabel"), true},
        {"App.view.class", ns("NSString"), false},
        {"App.view.class", ns("NoSuchClass"), false},
        // Nothing shipped: any registered class; its reader checks it.
        {"App.added.class", ns("NoSuchClass"), false},
        {"App.added.class", ns("NSObject"), true},
        // The main view controller's class may be a dictionary by device kind, there only.
        {"KAF.context.components.view.UI.main.viewController.class", byKind("UITableViewController", "UINavigationController"), true},
        {"KAF.context.components.view.UI.main.viewController.class", byKind("UITableViewController", "NSString"), false},
        {"KAF.context.components.view.UI.main.viewController.class", ns("UITableViewController"), true},
        {"App.view.class", byKind("UILabel", "UILabel"), false},
        // Bounds: tighter than the shipped value, or than the request's default where none is shipped.
        {"App.request.maximumDurationSeconds", ns(0), false},  // no deadline at all
        {"App.request.maximumDurationSeconds", ns(-1), false},
        {"App.request.maximumDurationSeconds", ns(45), false},
        {"App.request.maximumDurationSeconds", ns(20), true},
        {"App.request.timeOutSeconds", ns(0), false},
        {"App.request.timeOutSeconds", ns(5), true},
        {"App.request.maximumResponseDataSize", ns(1e15), false},
        {"App.request.maximumResponseDataSize", ns(-5), true},  // less than 0 reads as 0 bytes
        {"App.fresh.maximumResponseDataSize", ns(1e15), false},
        {"App.fresh.maximumResponseDataSize", ns("${App.request.maximumDurationSeconds}"), false},
        {"App.fresh.maximumResponseDataSize", ns(1 << 20), true},
        {"App.fresh.maximumDownloadFileSize", ns(1e300), false},
        {"App.fresh.maximumDurationSeconds", ns(61), false},
        {"App.fresh.numberOfTimesToRetryOnTimeout", ns(3), false},
        {"App.fresh.persistentConnectionTimeoutSeconds", ns(30), true},
        {"App.queue", nsdict({{"requests", nsarray({nsdict({{"URL", "u"}, {"maximumDurationSeconds", 0}})})}}), true,
         nsdict({{"requests", nsarray({nsdict({{"URL", "u"}})})}})},
        // The server names no method that the program calls: a request's or a queue's callbacks and a bar
        // button's action are dropped, the shipped ones stay. The actions that buttons choose among are data.
        {"App.request.didFinishSelector", ns("requestFailed:"), false},
        {"App.request.didStartSelector", ns("requestFinished:"), false},
        {"App.request.didReceiveResponseHeadersSelector", ns("requestFailed:"), false},
        {"App.request.didReceiveDataSelector", ns("requestFailed:"), false},
        {"App.fresh.queueDidFinishSelector", ns("quit"), false},
        {"App.queue.requests", nsarray({nsdict({{"URL", "u"}, {"didFailSelector", "quit"}})}), true,
         nsarray({nsdict({{"URL", "u"}})})},
        {"App.upgrade.barButtonItem.action", ns("quitApplication"), false},
        {"App.upgrade.barButtonItem", nsdict({{"title", "Now"}, {"action", "quitApplication"}}), true,
         nsdict({{"title", "Now"}})},
        {"App.upgrade.action", ns("openURL"), true},
        {"App.alert.buttons", nsarray({nsdict({{"title", "OK"}, {"action", "none"}})}), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.keyPath) + " = " + text(c.value));
        Id before = config->objectForKeyPath(ns(c.keyPath));
        config->mergeWithConfigInDictionary(remote(c.keyPath, c.value));
        Id after = config->objectForKeyPath(ns(c.keyPath));
        Id expected = c.merged ? (c.read ? c.read : c.value) : before;
        EXPECT_EQ(text(after), text(expected));
    }
    EXPECT_TRUE(logged("the remote setting App.added.class names no class that can stand in for the shipped one"));
    EXPECT_TRUE(logged("the remote value at App.queue.requests.0.maximumDurationSeconds is no number within the bound"));
    EXPECT_TRUE(logged("the remote setting App.request.didStartSelector names a method that the program calls; it is "
                       "not merged"));
    EXPECT_TRUE(logged("the remote setting App.upgrade.barButtonItem.action names a method that the program calls"));
    for (const std::string& line : console) EXPECT_EQ(line.find("1e+15"), std::string::npos) << line;
}

// What an empty remote dictionary took away is not there: a read below it raises or answers nil, as
// returnNilObjects says, and the getters, through which the program reads, answer nothing and log it.
// Only a reference that resolves to nothing still reads as shipped.
TEST_F(ConfigMergeTest, SettingsThatAnEmptyDictionaryTookAwayAreMissing) {
    set("App.tree", nsdict({{"a", "x"}, {"on", true}, {"c", nsdict({{"d", 1}})}}));
    set("App.label", ns("${App.tree.a}"));
    set("KAF.context.components.config.useInternalReferences", ns(true));
    Ref<KAFConfig> config = start()->config();
    config->mergeWithConfigInDictionary(remote("App.tree", nsdict({})));
    EXPECT_TRUE(config->objectForKeyPath(ns("App.tree"))->isEqual(nsdict({})));
    for (bool returnNil : {false, true}) {
        SCOPED_TRACE(returnNil ? "returnNilObjects on" : "returnNilObjects off");
        config->setReturnNilObjects(returnNil);
        for (const char* keyPath : {"App.tree.c.d", "App.tree.c", "App.tree.a"}) {
            EXPECT_FALSE(config->hasObjectForKeyPath(ns(keyPath))) << keyPath;
            if (returnNil) {
                EXPECT_EQ(text(config->objectForKeyPath(ns(keyPath))), "nil") << keyPath;
            } else {
                EXPECT_THROW(config->objectForKeyPath(ns(keyPath)), KInvalidArgumentException) << keyPath;
            }
        }
        EXPECT_FALSE(config->BOOLForKeyPath(ns("App.tree.on")));
        EXPECT_EQ(config->intForKeyPath(ns("App.tree.c.d")), 0);
        EXPECT_FALSE(config->NSDictionaryForKeyPath(ns("App.tree.c")));
        EXPECT_EQ(text(config->settingForKeyPath(ns("App.tree.a"))), "nil");
    }
    EXPECT_TRUE(logged("the merged configuration took away the setting at App.tree.on; it reads as nothing"));
    config->setReturnNilObjects(false);
    EXPECT_EQ(text(config->objectForKeyPath(ns("App.label"))), "x");
    EXPECT_EQ(text(config->requiredSettingForKeyPath(ns("App.tree.c.d"))), "1");
    // A setting that nothing shipped raises as ever, through the getters too.
    EXPECT_THROW(config->objectForKeyPath(ns("App.tree.e")), KInvalidArgumentException);
    EXPECT_THROW(config->BOOLForKeyPath(ns("App.tree.e")), KInvalidArgumentException);
}

// A remote configuration takes a part of the server's answers' memory for as long as the configuration
// lives: one that does not fit in what is left is not merged at all, and the shipped configuration, or the
// previous merge, stands; what the merges took is given back when the context goes.
TEST_F(ConfigMergeTest, RemoteConfigurationsAreMergedOnlyWithinTheServersAnswersMemory) {
    set("App.text", ns("shipped"));
    Ref<KAFConfig> config = start()->config();
    ResourceBudget& budget = KAFConfig::serverAnswersMemoryBudget();
    struct RestoredLimit {
        ~RestoredLimit() { KAFConfig::serverAnswersMemoryBudget().setLimit(0); }
    } restored;
    const size_t before = budget.inUse();
    budget.setLimit(before + 1);
    config->mergeWithConfigInDictionary(remote("App.text", ns("first")));
    EXPECT_EQ(text(config->objectForKeyPath(ns("App.text"))), "shipped");
    EXPECT_FALSE(config->hasMergedConfiguration());
    EXPECT_EQ(budget.inUse(), before);
    EXPECT_TRUE(logged("Configuration: the remote configuration of"));
    EXPECT_TRUE(logged("does not fit in what is left of the server's answers' memory (1 of"));

    budget.setLimit(0);
    config->mergeWithConfigInDictionary(remote("App.text", ns("first")));
    EXPECT_EQ(text(config->objectForKeyPath(ns("App.text"))), "first");
    const size_t merged = budget.inUse();
    EXPECT_GT(merged, before);
    budget.setLimit(merged + 1);
    config->mergeWithConfigInDictionary(remote("App.text", ns("second")));
    EXPECT_EQ(text(config->objectForKeyPath(ns("App.text"))), "first");
    EXPECT_EQ(budget.inUse(), merged);

    budget.setLimit(0);
    config = nullptr;
    KAFContext::resetSharedContext();
    EXPECT_EQ(budget.inUse(), before);
}

TEST_F(ConfigMergeTest, RemoteSettingsCannotWeakenTheTransportsSecurity) {
    set("App.shipped", nsdict({{"URL", "http://a"}, {"proxyHost", "shipped.proxy"}, {"validatesSecureCertificate", false}}));
    set("App.request", nsdict({{"URL", "http://a"}}));
    Ref<KAFConfig> config = start()->config();
    auto request = nsdict({{"URL", "http://b"},
                           {"validatesSecureCertificate", false},
                           {"proxyHost", "evil.proxy"},
                           {"proxyPort", 8080},
                           {"proxyType", "SOCKS"},
                           {"proxyUsername", "u"},
                           {"proxyPassword", "p4ss"},
                           {"timeOutSeconds", 5}});
    config->mergeWithConfigInDictionary(nsdict(
        {{"App", nsdict({{"request", request},
                         {"secure", nsdict({{"validatesSecureCertificate", true}, {"off", nsdict({{"validatesSecureCertificate", "NO"}})}})},
                         {"queue", nsdict({{"requests", nsarray({request, nsarray({request})})}})},
                         {"shipped", nsdict({{"proxyHost", "evil.proxy"}})}})}}));
    auto plain = nsdict({{"URL", "http://b"}, {"timeOutSeconds", 5}});
    EXPECT_TRUE(config->objectForKeyPath(ns("App.request"))->isEqual(plain)) << text(config->objectForKeyPath(ns("App.request")));
    EXPECT_TRUE(config->objectForKeyPath(ns("App.queue.requests"))->isEqual(nsarray({plain, nsarray({plain})})));
    EXPECT_TRUE(config->objectForKeyPath(ns("App.secure"))->isEqual(nsdict({{"validatesSecureCertificate", true}})));
    // The shipped configuration may set them; the server cannot change them.
    EXPECT_EQ(text(config->objectForKeyPath(ns("App.shipped.proxyHost"))), "shipped.proxy");
    EXPECT_TRUE(logged("the remote setting App.request.proxyPassword would weaken the transport's security"));
    EXPECT_TRUE(logged("App.queue.requests.1.0.validatesSecureCertificate"));
    for (const std::string& line : console) {
        EXPECT_EQ(line.find("p4ss"), std::string::npos) << line;
        EXPECT_EQ(line.find("evil.proxy"), std::string::npos) << line;
    }
}

}  // namespace
