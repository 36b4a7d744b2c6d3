// Links on the page of other applications, as the page's server writes them: the store item that a
// link names. Any text gives an identifier above 0 only for a link to the store's web host, and 0 for
// everything else.
#include "fuzz/FuzzHarnesses.h"
#include "Kestrel/AppFramework/OtherApplicationsManager/KAFOtherApplicationsViewController.h"
#include "Kestrel/AppFramework/UpgradeManager/KAFUpgradeManager.h"
#include "Platform/Foundation/Foundation.h"

int fuzzStoreLink(const uint8_t* data, size_t size) {
    constexpr const char* kStoreLinkName = "store_link";
    Ref<NSString> text = NSString::stringWithBytes(data, size, NSUTF8StringEncoding);
    Ref<NSURL> url = text ? NSURL::URLWithString(text) : nullptr;
    long long item = KAFOtherApplicationsStoreItemIdentifier(url);
    FUZZ_CHECK(item >= 0, kStoreLinkName, "a negative item identifier");
    FUZZ_CHECK(item == 0 || (url->host() && url->host()->lowercaseString()->isEqualToString(KAFStoreWebHost)), kStoreLinkName,
               "an item named by a link to another host");
    return 0;
}
