// Configuration reads with inheritance and references over a dictionary from the input: one line per
// value, "key.path=value", where "{}" and "[]" are an empty dictionary and array, "#" and a number a
// number, and anything else a text ("${App.a}${App.a}", "$${CFBundleVersion}", ...). Lines that begin
// with "+" make a remote configuration instead, merged over the rest and the shipped section "Shipped"
// as the server's would be. Every path is then read with every reference switched on; afterwards each
// shipped value that is still there has its shipped kind, and no proxy setting came in.
#include <filesystem>
#include <string_view>
#include <vector>

#include "fuzz/FuzzHarnesses.h"
#include "fuzz/harnesses/FuzzValues.h"
#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/Categories/NSDictionary+KNSDictionaryEnhancements.h"
#include "Kestrel/Misc/KDictionaryFastAccessor.h"
#include "Kestrel/Misc/KException.h"
#include "Platform/Foundation/Foundation.h"

namespace {

constexpr const char* kConfigReferencesName = "config_references";
constexpr size_t kMaximumLines = 128;

// The section of the shipped configuration that remote lines are checked against.
const Ref<NSDictionary>& shippedSection() {
    static const Ref<NSDictionary> section =
        nsdict({{"text", "t"},
                {"number", 1},
                {"list", nsarray({1})},
                {"tree", nsdict({{"leaf", "x"}, {"request", nsdict({{"URL", "http://127.0.0.1/"}})}})}});
    return section;
}

// The configuration component over a bundle of the process's own, made once.
const Ref<KAFConfig>& config() {
    static const Ref<KAFConfig> component = [] {
        const std::string bundle = fuzzFolder() + "/bundle";
        std::filesystem::create_directories(bundle);
        auto info = nsdict({{"CFBundleVersion", "2.5"}, {"Loop", "again $${Loop}"}, {"Reference", "${App.a}"}});
        bool written = NSPropertyListSerialization::writePropertyListToFile(info, ns(bundle + "/Info.plist"),
                                                                            NSPropertyListXMLFormat_v1_0, true) &&
                       NSPropertyListSerialization::writePropertyListToFile(
                           nsdict({{"Shipped", shippedSection()}}), ns(bundle + "/configuration.plist"),
                           NSPropertyListXMLFormat_v1_0, true);
        if (!written) fuzzFailure(kConfigReferencesName, "the bundle cannot be written");
        NSBundle::setMainBundle(NSBundle::bundleWithPath(ns(bundle)));
        auto made = make<KAFConfig>();
        made->initWithContext(nullptr);
        made->setUseDefaultsReferences(true);
        made->setUseInternalReferences(true);
        made->setReturnNilObjects(true);
        made->fileDictionaryAccessor();
        return Ref<KAFConfig>(made);
    }();
    return component;
}

Id valueOf(std::string_view text) {
    if (text == "{}") return NSMutableDictionary::dictionary();
    if (text == "[]") return NSMutableArray::array();
    if (text.starts_with("#")) return NSNumber::numberWithDouble(ns(text.substr(1))->doubleValue());
    return NSMutableString::stringWithUTF8String(text);
}

// The exceptions that the configuration raises by design for a malformed file: its assertions (a
// defaults path that names no dictionary, a path beginning "..") and argument exceptions.
bool isTheConfigurationsAnswer(const NSException& e) {
    return e.nameText() == NSInternalInconsistencyException->utf8() || dynamic_cast<const KException*>(&e);
}

// The kinds that the input's values take.
bool sameKind(const Id& a, const Id& b) {
    auto kind = [](const Id& v) {
        return v->isKindOf<NSDictionary>() ? 0 : v->isKindOf<NSArray>() ? 1 : v->isKindOf<NSNumber>() ? 2 : 3;
    };
    return kind(a) == kind(b);
}

// What the merge keeps: every shipped value still there has its kind (the shipped dictionary at the path
// is nil where it had none), and no key names a proxy.
void checkMerged(const Ref<NSDictionary>& shipped, const Id& merged, const std::string& path) {
    if (auto array = as<NSArray>(merged)) {
        for (const Id& element : *array) checkMerged(nullptr, element, path + ".[]");
        return;
    }
    auto dictionary = as<NSDictionary>(merged);
    if (!dictionary) return;
    for (const auto& [key, value] : *dictionary) {
        std::string keyPath = path + "." + fuzzText(key);
        auto name = as<NSString>(key);
        FUZZ_CHECK(!name || !name->hasPrefix("proxy"), kConfigReferencesName, "a remote proxy setting came in at " + keyPath);
        Id before = shipped ? shipped->objectForKey(key) : nullptr;
        FUZZ_CHECK(!before || sameKind(before, value), kConfigReferencesName, keyPath + " changed its kind: " + fuzzText(value));
        checkMerged(as<NSDictionary>(before), value, keyPath);
    }
}

}  // namespace

int fuzzConfigReferences(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    if (!NSStringUTF::isValidUTF8(input)) return 0;
    auto root = NSMutableDictionary::dictionary();
    auto remote = NSMutableDictionary::dictionary();
    auto writer = KDictionaryFastAccessor::accessorWithDictionary(root);
    auto remoteWriter = KDictionaryFastAccessor::accessorWithDictionary(remote);
    std::vector<Ref<NSString>> paths;
    while (!input.empty() && paths.size() < kMaximumLines) {
        size_t end = std::min(input.find('\n'), input.size());
        std::string_view line = input.substr(0, end);
        input.remove_prefix(std::min(end + 1, input.size()));
        size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        const bool isRemote = line.starts_with("+");
        Ref<NSString> path = ns(line.substr(isRemote ? 1 : 0, equals - (isRemote ? 1 : 0)));
        try {
            (isRemote ? remoteWriter : writer)->setObjectForKeyPath(valueOf(line.substr(equals + 1)), path);
            paths.push_back(path);
        } catch (const NSException&) {
            // A path through a text or past an array's end: the line makes no configuration.
        }
    }
    root->setObjectForKey(ns("plain"), ns("HarnessPlain"));
    root->setObjectForKey(ns("${HarnessPlain}"), ns("HarnessCheck"));
    root->setObjectForKey(copyDeepMutable(shippedSection()), ns("Shipped"));

    const Ref<KAFConfig>& component = config();
    component->fileDictionaryAccessor()->setDictionary(root);
    // The harness's own entries are not the server's to change.
    remote->removeObjectForKey(ns("HarnessPlain"));
    remote->removeObjectForKey(ns("HarnessCheck"));
    component->mergeWithConfigInDictionary(remote);
    Id shipped = component->fileDictionaryAccessor()->dictionary()->objectForKey(ns("Shipped"));
    FUZZ_CHECK(as<NSDictionary>(shipped), kConfigReferencesName, "the shipped section became " + fuzzText(shipped));
    checkMerged(shippedSection(), shipped, "Shipped");
    for (const Ref<NSString>& path : paths) {
        try {
            component->objectForKeyPath(path);
        } catch (const NSException& e) {
            if (!isTheConfigurationsAnswer(e)) throw;
        }
    }
    // Whatever happened before, the next read that follows a reference starts afresh.
    Id check = component->objectForKeyPath(ns("HarnessCheck"));
    FUZZ_CHECK(check && check->isEqual(ns("plain")), kConfigReferencesName, "a plain value reads as " + fuzzText(check));
    return 0;
}
