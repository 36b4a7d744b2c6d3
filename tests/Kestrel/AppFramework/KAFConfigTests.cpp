/*
 * Tests the configuration component end to end. It covers key path resolution with leading and
 * doubled dots, behaviour on missing keys, string-to-number conversions, inheritance through
 * "$_defaultsKeyPath", and "${path}" and "$${InfoKey}" references. It also covers guards against
 * reference loops and unbounded expansion, merging of remote dictionaries with fallback to shipped
 * values, conversion of values into platform objects, and locating and deciphering the
 * configuration file. Each test writes settings with set() before startWith() or start() builds
 * the context, then reads through the KAFConfig it gets. Failures are checked through thrown
 * exceptions and through the lines captured in console.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "Kestrel/Animation/KAnimation.h"
#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/Encryption/Cryptor/KEncryptionSymmetricCryptor.h"
#include "Kestrel/Misc/KException.h"
#include "Platform/AVFoundation/AVAudioPlayer.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSDescription.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/Network/ServiceServer.h"
#include "Platform/UIKit/UIBezierPath.h"
#include "tests/Kestrel/AppFramework/FrameworkTest.h"
#include "tests/support/ImageFixtures.h"

namespace {

// startWith sets the inheritance, reference and nil-return flags before start(), so the new config
// reads them when it is built; returnNil defaults to false, so missing keys raise unless a test
// opts in.
class KAFConfigTest : public FrameworkTest {
protected:
    // The context started with the flags given; the configuration component.
    Ref<KAFConfig> startWith(bool defaults, bool references, bool returnNil = false) {
        set("KAF.context.components.config.useDefaultsReferences", ns(defaults));
        set("KAF.context.components.config.useInternalReferences", ns(references));
        set("KAF.context.components.config.returnNilObjects", ns(returnNil));
        return start()->config();
    }
    // Prints nil as "nil", which keeps it apart from a value whose description is "(null)".
    static std::string text(const Id& value) { return value ? value->description()->utf8() : "nil"; }
};

TEST_F(KAFConfigTest, KeyPathResolution) {
    Ref<KAFConfig> config = startWith(false, false);
    // Each ".." removes the component before it. For example, "a.b..c..d" becomes "a.c..d", then
    // "a.d". A leading dot appends to the base and each extra dot climbs one level, so "..z" on
    // "x.y" gives "x.z". An empty base leaves ".name" as it is.
    struct Case {
        const char* path;
        const char* base;
        const char* resolved;
    } cases[] = {
        {"a.b.c..d", nullptr, "a.b.d"}, {"a.b..c..d", nullptr, "a.d"}, {"a..b", nullptr, "b"},
        {".z", "x.y", "x.y.z"},         {"..z", "x.y", "x.z"},         {"plain.path", "x", "plain.path"},
        {".name", "", ".name"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(config->resolvedKeyPathForKeyPathRelativeToKeyPath(ns(c.path), c.base ? ns(c.base) : nullptr)->utf8(),
                  c.resolved)
            << c.path;
    }
    // With no base, "..a" would climb above the root, so it raises.
    EXPECT_THROW(config->resolvedKeyPathForKeyPath(ns("..a")), NSException);
    EXPECT_EQ(config->keyPathForParentObjectOfKeyPath(ns("a.b.c"))->utf8(), "a.b");
    // A single component and nil both have the empty path as parent.
    EXPECT_EQ(config->keyPathForParentObjectOfKeyPath(ns("a"))->utf8(), "");
    EXPECT_EQ(config->keyPathForParentObjectOfKeyPath(nullptr)->utf8(), "");
}

TEST_F(KAFConfigTest, MissingKeysRaiseUnlessNilObjectsAreReturned) {
    Ref<KAFConfig> config = startWith(false, false);
    try {
        config->objectForKeyPath(ns("App.missing"));
        FAIL() << "no exception";
    } catch (const KInvalidArgumentException& e) {
        // The reason names both the argument and the missing path, so a log shows which key was
        // absent.
        EXPECT_NE(e.reasonText().find("The argument keyPath"), std::string::npos) << e.reasonText();
        EXPECT_NE(e.reasonText().find("App.missing"), std::string::npos);
    }
    // With nil objects allowed, the typed getters turn the missing value into false and 0.0
    // instead of raising.
    config->setReturnNilObjects(true);
    EXPECT_EQ(config->objectForKeyPath(ns("App.missing")), nullptr);
    EXPECT_FALSE(config->BOOLForKeyPath(ns("App.missing")));
    EXPECT_EQ(config->doubleForKeyPath(ns("App.missing")), 0.0);
}

TEST_F(KAFConfigTest, NumberGettersReadStringsAsTheFoundationDoes) {
    set("App.values", nsdict({{"yes", "Yes"}, {"no", "0"}, {"int", " -42abc"}, {"real", "2.5"}, {"number", 7}}));
    Ref<KAFConfig> config = startWith(false, false);
    EXPECT_TRUE(config->BOOLForKeyPath(ns("App.values.yes")));
    EXPECT_FALSE(config->BOOLForKeyPath(ns("App.values.no")));
    // Leading spaces are skipped and trailing non-digits ignored, so " -42abc" reads as -42.
    EXPECT_EQ(config->intForKeyPath(ns("App.values.int")), -42);
    EXPECT_FLOAT_EQ(config->floatForKeyPath(ns("App.values.real")), 2.5f);
    EXPECT_EQ(config->intForKeyPath(ns("App.values.number")), 7);
}

TEST_F(KAFConfigTest, DefaultsAreInheritedWhenSwitchedOn) {
    set("App", nsdict({{"base", nsdict({{"a", 1}, {"b", nsdict({{"x", 1}, {"y", 2}})}})},
                       {"item", nsdict({{"$_defaultsKeyPath", ".base"}, {"b", nsdict({{"y", 3}})}, {"c", 4}})},
                       {"list", nsarray({nsdict({{"$_defaultsKeyPath", "..base"}, {"c", 5}})})}}));
    Ref<KAFConfig> config = startWith(true, false);
    // ".base" resolves against App, the parent of App.item. The item's own b merges into the
    // inherited b: x stays 1, y becomes 3, and c is added.
    auto item = as<NSDictionary>(config->objectForKeyPath(ns("App.item")));
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->isEqual(nsdict({{"a", 1}, {"b", nsdict({{"x", 1}, {"y", 3}})}, {"c", 4}})))
        << text(item);
    // A dictionary in an array: its path is the array's path and its index, so "..base" names App.base.
    auto element = as<NSDictionary>(config->objectForKeyPath(ns("App.list.0")));
    ASSERT_TRUE(element);
    EXPECT_TRUE(element->isEqual(nsdict({{"a", 1}, {"b", nsdict({{"x", 1}, {"y", 2}})}, {"c", 5}})))
        << text(element);

    // With inheritance switched off, the raw dictionary comes back with its reference key still
    // present.
    config->setUseDefaultsReferences(false);
    EXPECT_TRUE(as<NSDictionary>(config->objectForKeyPath(ns("App.item")))->objectForKey("$_defaultsKeyPath"));
}

TEST_F(KAFConfigTest, TheSingleLevelFormMergesTheDefaultsWithoutDescending) {
    set("App", nsdict({{"base", nsdict({{"a", 1}, {"b", nsdict({{"x", 1}, {"y", 2}})}})}, {"number", 5}}));
    Ref<KAFConfig> config = startWith(false, false);
    // The reference is an absolute path; the entries of the dictionary win, nested ones merge; a nested
    // reference is left as it is.
    auto inner = nsdict({{"$_defaultsKeyPath", "App.base"}});
    // Top-level entries of the given dictionary override the defaults and nested dictionaries
    // merge, so b gives x 1 and y 3; the nested inner reference is left unresolved.
    auto merged = config->dictionaryByReferencingDefaults(
        nsdict({{"$_defaultsKeyPath", "App.base"}, {"b", nsdict({{"y", 3}})}, {"c", 4}, {"inner", inner}}));
    ASSERT_TRUE(merged);
    EXPECT_TRUE(merged->isEqual(nsdict({{"a", 1}, {"b", nsdict({{"x", 1}, {"y", 3}})}, {"c", 4}, {"inner", inner}})))
        << text(merged);
    // Without a reference, the dictionary itself.
    auto plain = nsdict({{"a", 1}});
    // EXPECT_EQ compares references here, so an input without a reference is returned as the same
    // object.
    EXPECT_EQ(config->dictionaryByReferencingDefaults(plain), plain);
    // Not a dictionary, or defaults that are not one: the assertions.
    auto reason = [&](const Id& value) -> std::string {
        try {
            config->dictionaryByReferencingDefaults(value);
        } catch (const NSException& e) {
            return e.reasonText();
        }
        return "(no exception)";
    };
    EXPECT_EQ(reason(ns("text")), "Not a dictionary");
    // App.number exists but holds 5, so the defaults it names are not a dictionary.
    EXPECT_EQ(reason(nsdict({{"$_defaultsKeyPath", "App.number"}})), "defaultsDictionary not a dictionary");
}

TEST_F(KAFConfigTest, DefaultsThatAreNotADictionaryFailAnAssertion) {
    set("App", nsdict({{"base", 5}, {"item", nsdict({{"$_defaultsKeyPath", ".base"}})}}));
    // Inheritance is on, so reading App.item follows ".base" to a number and the assertion fires
    // during the read.
    Ref<KAFConfig> config = startWith(true, false);
    try {
        config->objectForKeyPath(ns("App.item"));
        FAIL();
    } catch (const NSException& e) {
        EXPECT_EQ(e.nameText(), "NSInternalInconsistencyException");
        EXPECT_EQ(e.reasonText(), "defaultsDictionary not a dictionary");
    }
}

TEST_F(KAFConfigTest, InternalReferences) {
    set("App", nsdict({{"name", "Kite"},
                       {"title", "Hello ${.name}"},
                       {"same", "${.name}"},
                       {"n", 5},
                       {"label", "n=${App.n}"},
                       {"whole", "${App.n}"},
                       {"version", "$${CFBundleVersion}"},
                       {"both", "v$${CFBundleVersion}-${App.n}"},
                       {"absent", "$${NoSuchKey}"},
                       {"screen", nsdict({{"title", "${..name}"}})},
                       {"list", nsarray({"${App.name}", "x${App.n}"})}}));
    Ref<KAFConfig> config = startWith(false, true);
    // ".name" resolves against App, the parent of App.title, and the result is spliced into the
    // surrounding text.
    EXPECT_EQ(text(config->objectForKeyPath(ns("App.title"))), "Hello Kite");
    EXPECT_EQ(text(config->objectForKeyPath(ns("App.same"))), "Kite");
    EXPECT_EQ(text(config->objectForKeyPath(ns("App.label"))), "n=5");
    // A value that is exactly one reference yields the referenced object itself, here an NSNumber;
    // an embedded reference such as "n=${App.n}" yields text instead.
    Id whole = config->objectForKeyPath(ns("App.whole"));
    EXPECT_TRUE(whole->isKindOf<NSNumber>());
    EXPECT_EQ(text(config->objectForKeyPath(ns("App.version"))), "2.5");
    EXPECT_EQ(text(config->objectForKeyPath(ns("App.both"))), "v2.5-5");
    // "$${...}" reads from the Info dictionary. A missing entry there expands to "(null)" rather
    // than raising, unlike a missing "${...}" path.
    EXPECT_EQ(text(config->objectForKeyPath(ns("App.absent"))), "(null)");
    // Inside App.screen the base is App.screen, so "..name" climbs one level to App.name.
    EXPECT_EQ(text(config->objectForKeyPath(ns("App.screen.title"))), "Kite");
    EXPECT_TRUE(config->objectForKeyPath(ns("App.list"))->isEqual(nsarray({"Kite", "x5"})));
}

// A reference stands for its value's whole text, however long: a formatted text would cut it at the bound
// of a description.
TEST_F(KAFConfigTest, ReferencesToLongTextsExpandWhole) {
    // Three times the description bound, so any truncation to that bound would shorten the result
    // visibly.
    const std::string name(3 * NSLogDescriptionMaximumLength, 'n');
    set("App", nsdict({{"name", name}, {"title", "Hello ${.name}"}, {"list", nsarray({"<${App.name}>"})}}));
    Ref<KAFConfig> config = startWith(false, true);
    EXPECT_EQ(text(config->objectForKeyPath(ns("App.title"))), "Hello " + name);
    EXPECT_TRUE(config->objectForKeyPath(ns("App.list"))->isEqual(nsarray({"<" + name + ">"})));
}

// The application's server address is the program's service server: once set, it stands over the file's
// value and over a launch value, and references read it; a merged answer may change the configuration's
// value but never the address that the platform's services ask. With none set, the file's value stands.
TEST_F(KAFConfigTest, TheServerAddressIsTheProgramsServiceServer) {
    set("KAF.application.server.URL", ns("http://file.example"));
    set("App.plan", ns("${KAF.application.server.URL}/adverts/plan"));
    // No service server is set yet, so the file's address is used inside the reference.
    EXPECT_EQ(text(startWith(false, true)->objectForKeyPath(ns("App.plan"))), "http://file.example/adverts/plan");

    // Drops the shared context so that the next startWith builds a fresh config that sees the
    // service server and launch value.
    KAFContext::resetSharedContext();
    ASSERT_TRUE(ServiceServer::setURL(NSURL::URLWithString(ns("http://127.0.0.1:9000/"))));
    KAFConfig::setLaunchValueForKeyPath(ns("http://launch.example"), ns("KAF.application.server.URL"));
    Ref<KAFConfig> config = startWith(false, true);
    EXPECT_EQ(text(config->objectForKeyPath(ns("KAF.application.server.URL"))), "http://127.0.0.1:9000");
    EXPECT_EQ(text(config->objectForKeyPath(ns("App.plan"))), "http://127.0.0.1:9000/adverts/plan");

    config->mergeWithConfigInDictionary(
        nsdict({{"KAF", nsdict({{"application", nsdict({{"server", nsdict({{"URL", "http://merged.example"}})}})}})}}));
    // The merge may rewrite the configuration key, but the service server's own URL stays as set.
    EXPECT_EQ(ServiceServer::URL()->absoluteString()->utf8(), "http://127.0.0.1:9000");
}

TEST_F(KAFConfigTest, BrokenReferencesAreReportedAndReadAsNil) {
    set("App", nsdict({{"a", "${App.b}"}, {"b", "${App.a}"}, {"open", "x ${App.a"}, {"loop", "x $${Loop}"},
                       {"self", nsdict({{"$_defaultsKeyPath", "App.self"}})}, {"ok", "fine"},
                       {"toMissing", "${App.nothing}"}}));
    // This Info entry refers to itself, so expanding "$${Loop}" never reaches a plain value.
    info->setObjectForKey(ns("again $${Loop}"), "Loop");
    Ref<KAFConfig> config = startWith(true, true);
    // The cases are a two-key loop, an unclosed "${", the looping Info entry and a dictionary that
    // inherits from itself. Each read gives nil and logs exactly one "Configuration error" line.
    for (const char* path : {"App.a", "App.open", "App.loop", "App.self"}) {
        console.clear();
        EXPECT_EQ(config->objectForKeyPath(ns(path)), nullptr) << path;
        ASSERT_EQ(console.size(), 1u) << path;
        EXPECT_NE(console[0].find("Configuration error"), std::string::npos) << console[0];
    }
    // The configuration stays usable.
    EXPECT_EQ(text(config->objectForKeyPath(ns("App.ok"))), "fine");
    // A reference to a missing path raises as a missing path does; the raw value exists all the same.
    EXPECT_TRUE(config->hasObjectForKeyPath(ns("App.toMissing")));
    // The referenced path is missing, so the read raises as for any missing key; with nil objects
    // allowed, it reads as nil instead.
    EXPECT_THROW(config->objectForKeyPath(ns("App.toMissing")), KInvalidArgumentException);
    config->setReturnNilObjects(true);
    EXPECT_EQ(config->objectForKeyPath(ns("App.toMissing")), nullptr);
}

TEST_F(KAFConfigTest, ReferencesThatExpandWithoutBoundAreReportedAndReadAsNil) {
    // Each level refers to the one below twice: 41 levels would make 2^40 copies of the bottom one.
    auto levels = NSMutableDictionary::dictionary();
    // Level 0 of each family is plain; every higher level is built from two copies of the level
    // below.
    levels->setObjectForKey(ns("x"), ns("text0"));
    levels->setObjectForKey(nsdict({{"v", "x"}}), ns("tree0"));
    levels->setObjectForKey(nsdict({{"v", "x"}}), ns("inherited0"));
    for (int level = 1; level <= 40; ++level) {
        auto below = [&](const char* name) { return NSString::stringWithFormat("%s%d", name, level - 1); };
        // textN is two references to text(N-1), so its length is 2^N: text10 is 1024 characters
        // and text40 would be 2^40.
        levels->setObjectForKey(NSString::stringWithFormat("${App.%@}${App.%@}", below("text"), below("text")),
                                NSString::stringWithFormat("text%d", level));
        levels->setObjectForKey(nsdict({{"a", NSString::stringWithFormat("${App.%@}", below("tree"))},
                                        {"b", NSString::stringWithFormat("${App.%@}", below("tree"))}}),
                                NSString::stringWithFormat("tree%d", level));
        // Both children of inheritedN inherit from inherited(N-1), so resolving doubles the work
        // at each level, as the tree family does through references.
        auto inherit = nsdict({{"$_defaultsKeyPath", NSString::stringWithFormat("App.%@", below("inherited"))}});
        levels->setObjectForKey(nsdict({{"a", inherit}, {"b", inherit}}), NSString::stringWithFormat("inherited%d", level));
    }
    levels->setObjectForKey(ns("fine"), ns("ok"));
    set("App", levels);
    Ref<KAFConfig> config = startWith(true, true);
    for (const char* path : {"App.text40", "App.tree40", "App.inherited40"}) {
        console.clear();
        EXPECT_EQ(config->objectForKeyPath(ns(path)), nullptr) << path;
        ASSERT_EQ(console.size(), 1u) << path;
        EXPECT_NE(console[0].find("Configuration error"), std::string::npos) << console[0];
        EXPECT_NE(console[0].find("expand beyond"), std::string::npos) << console[0];
    }
    // Levels that stay within bounds read as before, and so does the rest.
    EXPECT_EQ(text(config->objectForKeyPath(ns("App.text10"))), std::string(1024, 'x'));
    EXPECT_TRUE(config->objectForKeyPath(ns("App.tree3"))->isKindOf<NSDictionary>());
    EXPECT_EQ(text(config->objectForKeyPath(ns("App.ok"))), "fine");
}

TEST_F(KAFConfigTest, MergeReplacesCachedValuesAndKeepsTheRest) {
    set("KAF.context.components.log.logLevel", ns(5));
    set("App.keep", ns("kept"));
    Ref<KAFConfig> config = startWith(false, false);
    EXPECT_EQ(config->intForKeyPath(ns("KAF.context.components.log.logLevel")), 5);
    config->mergeWithConfigInDictionary(nsdict(
        {{"KAF", nsdict({{"context", nsdict({{"components", nsdict({{"log", nsdict({{"logLevel", 7}})}})}})}})}}));
    // The merge replaces the cached 5 with 7 while keeping App.keep and sibling keys under log.
    EXPECT_EQ(config->intForKeyPath(ns("KAF.context.components.log.logLevel")), 7);
    EXPECT_EQ(text(config->objectForKeyPath(ns("App.keep"))), "kept");
    EXPECT_TRUE(config->hasObjectForKeyPath(ns("KAF.context.components.log.enabled")));

    // A later direct set overrides the merged value too.
    config->setObjectForKeyPath(ns(3), ns("KAF.context.components.log.logLevel"));
    EXPECT_EQ(config->intForKeyPath(ns("KAF.context.components.log.logLevel")), 3);
}

TEST_F(KAFConfigTest, BundleFileNamesBecomePaths) {
    set("App.sound", ns("scan.caf"));
    set("App.number", ns(4));
    set("App.absent", ns("none.caf"));
    // Creates an empty file; only its presence in the bundle matters.
    std::FILE* file = std::fopen((bundlePath + "/scan.caf").c_str(), "w");
    std::fclose(file);
    Ref<KAFConfig> config = startWith(false, false);
    Ref<NSBundle> bundle = NSBundle::mainBundle();
    // The file exists, so the stored name is replaced by its full path in the bundle.
    config->NSBundle_convertBundleFileNameAtKeyPathToFilePathInBundle(ns("App.sound"), bundle);
    EXPECT_EQ(text(config->objectForKeyPath(ns("App.sound"))), bundlePath + "/scan.caf");
    // Only strings can be converted; the number raises.
    EXPECT_THROW(config->NSBundle_convertBundleFileNameAtKeyPathToFilePathInBundle(ns("App.number"), bundle),
                 KInvalidArgumentException);
    // A name with no matching file is left unchanged.
    config->NSBundle_convertBundleFileNameAtKeyPathToFilePathInBundle(ns("App.absent"), bundle);
    EXPECT_EQ(text(config->objectForKeyPath(ns("App.absent"))), "none.caf");
}

TEST_F(KAFConfigTest, TypedGettersAndUserDefaultsByKeyPath) {
    set("App", nsdict({{"list", nsarray({"a", "b", "a"})}, {"map", nsdict({{"k", 1}})}, {"text", "x"},
                       {"defaultsKey", "launchCount"}, {"logo", "logo"},
                       {"path", nsarray({nsdict({{"name", "moveToPoint:"}, {"point", "{1, 1}"}}),
                                         nsdict({{"name", "addLineToPoint:"}, {"point", "{4, 5}"}})})}}));
    // Writes logo.png into the bundle so that imageNamed can find "logo".
    ASSERT_TRUE(writePNG(plainImage(2, 2, 1, 0xFFFFFFFF), bundlePath + "/logo.png"));
    Ref<KAFConfig> config = startWith(false, false);
    Ref<UIBezierPath> path = config->UIBezierPathForKeyPath(ns("App.path"));
    ASSERT_TRUE(path);
    // moveToPoint {1, 1} then addLineToPoint {4, 5} spans x 1 to 4 and y 1 to 5, giving origin 1,1
    // and size 3,4.
    EXPECT_EQ(path->bounds(), CGRectMake(1, 1, 3, 4));
    EXPECT_EQ(config->UIBezierPathForKeyPath(ns("App.text")), nullptr);
    EXPECT_EQ(config->UIImageForKeyPath(ns("App.logo")), UIImage::imageNamed(ns("logo")));
    EXPECT_EQ(config->UIImageForKeyPath(ns("App.list")), nullptr);
    EXPECT_EQ(config->NSArrayForKeyPath(ns("App.list"))->count(), 3u);
    // The set drops the duplicate "a" from the three-element list, leaving 2.
    EXPECT_EQ(config->NSSetForKeyPath(ns("App.list"))->count(), 2u);
    EXPECT_TRUE(config->NSDictionaryForKeyPath(ns("App.map")));
    EXPECT_EQ(config->NSArrayForKeyPath(ns("App.text")), nullptr);
    // For a string, the number getter gives back the very object that objectForKeyPath returns;
    // wrong-typed values elsewhere give nil or CGRectZero.
    EXPECT_EQ(config->NSNumberForKeyPath(ns("App.text")), config->objectForKeyPath(ns("App.text")));
    EXPECT_EQ(config->CGRectForKeyPath(ns("App.text")), CGRectZero);

    // The defaults key itself is read from the config: App.defaultsKey holds "launchCount", so the
    // value is stored under that name.
    config->setUserDefaultsObjectForKeyAtKeyPath(ns(3), ns("App.defaultsKey"));
    EXPECT_TRUE(NSUserDefaults::standardUserDefaults()->objectForKey(ns("launchCount"))->isEqual(ns(3)));
    EXPECT_TRUE(config->userDefaultsObjectForKeyAtKeyPath(ns("App.defaultsKey"))->isEqual(ns(3)));
}

// A value that its converter refuses is the program's mistake where it shipped: the getter raises. Where a
// merge brought it, the getter logs and answers the shipped value at the path (nil where none shipped).
TEST_F(KAFConfigTest, ValuesThatTheConverterRaisesForRaiseWhereTheyShippedAndGiveWayWhereMerged) {
    // Logging is enabled so that the getter's fallback messages reach console.
    enable("log");
    set("App", nsdict({{"ghost", nsdict({{"class", "NoSuchAnimation"}})},
                       {"slow", nsdict({{"class", "KNoAnimation"},
                                        {"options", nsdict({{"KAnimationDurationOption", "slow"}})}})},
                       {"silence", nsdict({{"URL", "file:///no/such/sound.caf"}})},
                       {"scribble", nsdict({{"createMethod", nsdict({{"name", "noSuchPath"}})}})},
                       {"fine", nsdict({{"class", "KNoAnimation"}, {"options", nsdict({{"KAnimationDurationOption", 2}})}})}}));
    Ref<KAFConfig> config = startWith(false, false);
    // An unknown class name in a shipped value raises rather than giving nil.
    EXPECT_THROW(config->KAnimationForKeyPath(ns("App.ghost")), KInvalidArgumentException);
    EXPECT_ANY_THROW(config->KAnimationForKeyPath(ns("App.slow")));
    EXPECT_ANY_THROW(config->AVAudioPlayerForKeyPath(ns("App.silence")));
    EXPECT_ANY_THROW(config->UIBezierPathForKeyPath(ns("App.scribble")));

    config->mergeWithConfigInDictionary(nsdict({{"App", nsdict({
        {"fine", nsdict({{"options", nsdict({{"KAnimationDelayOption", "later"}})}})},
        {"added", nsdict({{"class", "KNoAnimation"}, {"options", nsdict({{"KAnimationDurationOption", "slow"}})}})}})}}));
    // The merge put an unreadable delay option into App.fine; the getter logs this and builds from
    // the shipped value, so the duration is 2 and the delay is not "later".
    Ref<KAnimation> fine = config->KAnimationForKeyPath(ns("App.fine"));
    ASSERT_TRUE(fine);
    EXPECT_EQ(text(fine->valueForOption(ns("KAnimationDurationOption"))), "2");
    EXPECT_NE(text(fine->valueForOption(ns("KAnimationDelayOption"))), "later");
    // App.added exists only through the merge, so there is no shipped value to fall back to and
    // the result is nil.
    EXPECT_EQ(config->KAnimationForKeyPath(ns("App.added")), nullptr);
    for (const char* line : {"/KAFConfig/objectOfValueType:forKeyPath: the merged setting at App.fine makes no "
                             "KDictionaryValueTypeKAnimation; the shipped value is read",
                             "the merged setting at App.added makes no KDictionaryValueTypeKAnimation"}) {
        EXPECT_TRUE(std::any_of(console.begin(), console.end(), [&](const std::string& logged) {
            return logged.find(line) != std::string::npos;
        })) << line;
    }
    // After a merge, the shipped values still raise; so do a missing setting and a type that the converter
    // does not know, the program's mistakes.
    EXPECT_THROW(config->KAnimationForKeyPath(ns("App.ghost")), KInvalidArgumentException);
    // A missing path and an unknown value type still raise after a merge; the fallback applies
    // only to merged values.
    EXPECT_THROW(config->KAnimationForKeyPath(ns("App.missing")), KInvalidArgumentException);
    EXPECT_THROW(config->objectOfValueTypeForKeyPath(ns("NoSuchType"), ns("App.ghost")),
                 KInvalidArgumentException);
}

// A reference in a merged value that resolves to nothing reads as the shipped value, or nil where
// nothing shipped; a shipped one raises as ever.
TEST_F(KAFConfigTest, MergedReferencesToNothingReadAsShipped) {
    set("App", nsdict({{"name", "Kite"}, {"title", "${App.name}"}, {"broken", "${App.nothing}"},
                       {"tree", nsdict({{"a", "${App.name}"}})}}));
    // Inheritance and references are both on, so merged references are resolved when read.
    Ref<KAFConfig> config = startWith(true, true);
    config->mergeWithConfigInDictionary(nsdict({{"App", nsdict({
        {"title", "${KAF.no.such.setting}"}, {"added", "${App.nothing}"},
        {"tree", nsdict({{"a", "${App.tree.b}"}, {"b", "${App.tree.a}"}})}})}}));
    // The merged title refers to a missing setting, so the shipped "${App.name}" is read and
    // expands to "Kite".
    EXPECT_EQ(text(config->objectForKeyPath(ns("App.title"))), "Kite");
    EXPECT_EQ(config->objectForKeyPath(ns("App.added")), nullptr);
    // The merged a and b refer to each other; the loop makes the whole merged tree give way to the
    // shipped one, {a: "Kite"}.
    EXPECT_TRUE(config->objectForKeyPath(ns("App.tree"))->isEqual(nsdict({{"a", "Kite"}})));  // a loop
    EXPECT_EQ(text(config->objectForKeyPath(ns("App.tree.a"))), "Kite");
    // A shipped reference to nothing still raises, as any missing path does.
    EXPECT_THROW(config->objectForKeyPath(ns("App.broken")), KInvalidArgumentException);
    for (const char* line : {"the value at App.title refers to nothing; the shipped value is read",
                             "the merged value at App.added refers to nothing; it reads as nil"}) {
        EXPECT_TRUE(std::any_of(console.begin(), console.end(), [&](const std::string& logged) {
            return logged.find(line) != std::string::npos;
        })) << line;
    }
}

// A remote setting merges only within the bound of key paths: every read of a dictionary spells the key
// path of each value in it, so long keys nested deep would cost reads without bound. Key paths and texts
// of outside origin reach the log only as bounded descriptions.
TEST_F(KAFConfigTest, MergedKeyPathsAndTheirLogLinesAreBounded) {
    set("App", nsdict({{"name", "Kite"}, {"sound", "scan.caf"}, {"tree", nsdict({{"a", 1}})}}));
    Ref<KAFConfig> config = startWith(true, true);
    // "App.tree." plus this key comes to exactly the bound, so it is kept; the same key with one
    // more character exceeds the bound and is dropped.
    const std::string longest(KAFConfig::kMaximumMergedKeyPathLength - std::string("App.tree.").size(), 'k');
    const std::string key(100000, 'k');
    Id deep = nsdict({{"leaf", "x"}});
    // Builds 64 levels, each keyed by a 100000-character string, so every path below "deep"
    // exceeds the bound.
    for (int level = 0; level < 64; ++level) {
        auto above = NSMutableDictionary::dictionary();
        above->setObjectForKey(deep, ns(key));
        deep = above;
    }
    auto tree = NSMutableDictionary::dictionary();
    tree->setObjectForKey(ns("kept"), ns(longest));
    tree->setObjectForKey(ns("dropped"), ns(longest + "k"));
    tree->setObjectForKey(deep, ns("deep"));
    auto app = NSMutableDictionary::dictionary();
    app->setObjectForKey(tree, ns("tree"));
    // The reference names a path whose key is far too long; it resolves to nothing and App.name
    // falls back to "Kite".
    app->setObjectForKey(ns("${App." + key + "}"), ns("name"));
    app->setObjectForKey(ns(key + ".caf"), ns("sound"));
    console.clear();
    config->mergeWithConfigInDictionary(nsdict({{"App", app}}));

    auto read = as<NSDictionary>(config->objectForKeyPath(ns("App.tree")));
    ASSERT_TRUE(read);
    EXPECT_EQ(text(read->objectForKey(ns(longest))), "kept");
    EXPECT_EQ(read->objectForKey(ns(longest + "k")), nullptr);
    // Each entry under deep was dropped, so the merge left nothing there; the shipped a is kept.
    EXPECT_EQ(read->objectForKey(ns("deep")), nullptr);  // every entry dropped: it merges nothing
    EXPECT_EQ(text(read->objectForKey(ns("a"))), "1");
    EXPECT_EQ(text(config->objectForKeyPath(ns("App.name"))), "Kite");
    config->NSBundle_convertBundleFileNameAtKeyPathToFilePathInBundle(ns("App.sound"), NSBundle::mainBundle());
    for (const char* part : {"the remote settings at App.tree hold 1 key paths longer than 1024 bytes",
                             "the remote settings at App.tree.deep hold 1 key paths", "App.name refers to nothing",
                             "is not in the bundle"}) {
        EXPECT_TRUE(std::any_of(console.begin(), console.end(), [&](const std::string& line) {
            return line.find(part) != std::string::npos;
        })) << part;
    }
    // No logged line may be longer than the description bound plus 256, even though the keys were
    // 100000 characters long.
    for (const std::string& line : console) EXPECT_LE(line.size(), NSLogDescriptionMaximumLength + 256);
}

// A component that the server switches on, where it ships off and without its settings, reads them as off.
TEST_F(KAFConfigTest, MissingSettingsOfAComponentTheMergeSwitchedOnReadAsOff) {
    set("KAF.context.components.pushNotificationsManager.enabled", ns(false));
    Ref<KAFConfig> config = startWith(false, false);
    // Before the merge, the component ships off and has no register settings, so the read raises.
    EXPECT_THROW(config->BOOLForKeyPath(ns("KAF.context.components.pushNotificationsManager.register.enabled")),
                 KInvalidArgumentException);
    config->mergeWithConfigInDictionary(nsdict(
        {{"KAF", nsdict({{"context", nsdict({{"components", nsdict({{"pushNotificationsManager", nsdict({{"enabled", true}})}})}})}})}}));
    // The merge switches the component on while bringing none of its settings.
    EXPECT_TRUE(config->isComponentSwitchedOnByMerge(ns("pushNotificationsManager")));
    // Missing settings under the switched-on component now read as false or nil instead of
    // raising.
    EXPECT_FALSE(config->BOOLForKeyPath(ns("KAF.context.components.pushNotificationsManager.register.enabled")));
    EXPECT_EQ(config->NSArrayForKeyPath(ns("KAF.context.components.pushNotificationsManager.list")), nullptr);
    // A component that shipped on keeps raising for a missing setting; so does anything else.
    EXPECT_THROW(config->BOOLForKeyPath(ns("KAF.context.components.config.noSuchSetting")), KInvalidArgumentException);
    EXPECT_THROW(config->BOOLForKeyPath(ns("App.noSuchSetting")), KInvalidArgumentException);
}

TEST_F(KAFConfigTest, TheFileIsFoundThroughTheInfoPlist) {
    // The Info dictionary names the file "settings"; writeBundle still writes configuration.plist,
    // so the rename makes the named file the only one.
    info->setObjectForKey(ns("settings"), KAFConfigInfoDictionaryFileName);
    writeBundle();
    std::filesystem::rename(bundlePath + "/configuration.plist", bundlePath + "/settings.plist");
    EXPECT_TRUE(KAFContext::sharedContext()->config()->fileURL()->path()->hasSuffix("settings.plist"));
}

TEST_F(KAFConfigTest, WithoutAConfigurationStartUpStops) {
    // With no configuration, no file is written and start() must raise.
    configuration = nullptr;
    try {
        start();
        FAIL();
    } catch (const NSException& e) {
        EXPECT_EQ(e.nameText(), "NSInternalInconsistencyException");
        EXPECT_EQ(e.reasonText(), "No valid config file found- specify a file in Info.plist under "
                                  "'KAFConfigInfoDictionaryFileName' or create 'configuration.plist' in your bundle");
    }
    // A failed start leaves no shared context behind.
    EXPECT_EQ(KAFContext::existingSharedContext(), nullptr);
}

TEST_F(KAFConfigTest, TheEncipheredFormIsPreferredAndItsKeyIsASetting) {
    writeBundle();
    // A "configuration.png" beside the plain file is chosen first, even though its content cannot
    // be read.
    std::FILE* file = std::fopen((bundlePath + "/configuration.png").c_str(), "w");
    std::fputs("not a property list", file);
    std::fclose(file);
    // No key in the Info.plist or the environment: the enciphered file was chosen and cannot be read.
    try {
        // No key is given in the Info dictionary, so reading the chosen file fails and the reason
        // names KAFConfigEncryptionKey.
        KAFContext::sharedContext();
        FAIL();
    } catch (const NSException& e) {
        EXPECT_NE(e.reasonText().find("KAFConfigEncryptionKey"), std::string::npos) << e.reasonText();
    }
}

TEST_F(KAFConfigTest, TheEncipheredConfigurationIsReadWithTheKeyFromTheInfoPlist) {
    const char* key = "00112233445566778899AABBCCDDEEFF";
    const char* vector = "KESTRL";
    info->setObjectForKey(ns(key), KAFConfigEncryptionKeyInfoDictionaryKey);
    info->setObjectForKey(ns(vector), KAFConfigEncryptionInitializationVectorInfoDictionaryKey);
    // The identifier is set after writeBundle, so only the enciphered data holds the new value;
    // reading it back shows that file was used.
    writeBundle();
    // The same configuration with one value changed, enciphered beside the plain one: the enciphered
    // file wins.
    set("KAF.application.identifier", ns("org.kestrel.enciphered"));
    auto plain = NSPropertyListSerialization::dataWithPropertyList(configuration, NSPropertyListBinaryFormat_v1_0, nullptr);
    auto keyData = NSMutableData::dataWithLength(16);
    // Parses the 32-character hex text two digits at a time into 16 key bytes.
    for (int i = 0; i < 16; ++i) keyData->mutableBytes()[i] = static_cast<uint8_t>(std::stoi(std::string(key + 2 * i, 2), nullptr, 16));
    auto vectorData = NSMutableData::dataWithLength(16);
    // Copies the six characters into the start of a 16-byte buffer that NSMutableData zero-fills.
    std::memcpy(vectorData->mutableBytes(), vector, 6);
    auto cryptor = make<KEncryptionSymmetricCryptor>();
    cryptor->init();
    cryptor->setValuesForOptions(nsdict({{KEncryptionCryptorOperationOption, KEncryptionCryptorOperationEncrypt},
                                         {KEncryptionSymmetricCryptorAlgorithmOption, KEncryptionSymmetricCryptorAlgorithmAES128},
                                         {KEncryptionSymmetricCryptorKeyOption, keyData},
                                         {KEncryptionSymmetricCryptorInitializationVectorOption, vectorData}}));
    Ref<NSError> error;
    auto enciphered = cryptor->cryptOngoingInputDataEndCrypt(plain, true, &error);
    ASSERT_TRUE(enciphered);
    ASSERT_TRUE(enciphered->writeToFile(ns(bundlePath + "/configuration.png"), true));

    // sharedContext finds the enciphered file, deciphers it with the Info dictionary's key and
    // vector, and reads from the result.
    auto config = KAFContext::sharedContext()->config();
    EXPECT_TRUE(config->objectForKeyPath(ns("KAF.application.identifier"))->isEqual(ns("org.kestrel.enciphered")));
}

TEST_F(KAFConfigTest, AWrongKeyStopsStartUpWithAnError) {
    info->setObjectForKey(ns("FFEEDDCCBBAA99887766554433221100"), KAFConfigEncryptionKeyInfoDictionaryKey);
    info->setObjectForKey(ns("KESTRL"), KAFConfigEncryptionInitializationVectorInfoDictionaryKey);
    writeBundle();
    // The key and vector are present, but the 64-byte file cannot be read as a configuration, so
    // start-up must raise.
    auto garbage = NSMutableData::dataWithLength(64);
    ASSERT_TRUE(garbage->writeToFile(ns(bundlePath + "/configuration.png"), true));
    // As with a missing file, a failed start leaves no shared context.
    EXPECT_THROW(KAFContext::sharedContext(), NSException);
    EXPECT_EQ(KAFContext::existingSharedContext(), nullptr);
}

}  // namespace
