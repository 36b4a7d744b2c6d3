// The creative of an endpoint's answer, and the errors and link test the clients share.
#include <string>

#include "Platform/AdNetworks/AdNetwork.h"
#include "Platform/AdNetworks/AdNetworkSupport.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSJSONSerialization.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/System/ResourceBudget.h"

const Ref<NSString> AdNetworkErrorDomain = ns("AdNetworkErrorDomain");

// The reason is set after the extra entries, so it replaces any description the extra dictionary
// carries.
Ref<NSError> adNetworkError(NSInteger code, const Ref<NSString>& reason, const Ref<NSDictionary>& extra) {
    auto info = NSMutableDictionary::dictionary();
    if (extra) info->addEntriesFromDictionary(extra);
    info->setObjectForKey(reason, NSLocalizedDescriptionKey);
    return NSError::errorWithDomain(AdNetworkErrorDomain, code, info);
}

// The scheme is lowercased first, so "HTTPS" passes; a nil URL or one with no scheme fails.
bool adNetworkIsWebURL(const Ref<NSURL>& url) {
    if (!url || !url->scheme()) return false;
    std::string scheme = url->scheme()->lowercaseString()->utf8();
    return scheme == "http" || scheme == "https";
}

// Either out-pointer may be null; on failure *creative is left as it was.
bool AdNetworkCreativeFromAnswer(const Ref<NSData>& body, const Ref<NSURL>& answerURL, AdNetworkCreative* creative,
                                 Ref<NSError>* error) {
    ResourceBudget& budget = NSJSONSerialization::serverAnswersMemoryBudget();
    NSJSONReadingMemory memory{.budget = &budget};
    auto answer = as<NSDictionary>(body ? NSJSONSerialization::JSONObjectWithData(body, NSJSONReadingOptions(0), nullptr, &memory)
                                        : nullptr);
    // A parse that the memory budget refused is reported with the budget's own reason, before the
    // answer could be judged not a JSON object.
    if (memory.refused) {
        std::string reason = budget.doesNotFit("The creative");
        NSLog("AdNetworks: %s; the load fails", reason);
        if (error) *error = adNetworkError(AdNetworkErrorBadCreative, NSString::fromUTF8(reason));
        return false;
    }
    // A missing, non-string or empty value gives nullptr. Relative text such as "img/a.png" is
    // resolved against the answer's URL, replacing that URL's last path segment.
    auto resolve = [&](const char* key) -> Ref<NSURL> {
        auto text = answer ? as<NSString>(answer->objectForKey(key)) : nullptr;
        if (!text || text->length() == 0) return nullptr;
        return answerURL ? NSURL::URLWithStringRelativeToURL(text, answerURL) : NSURL::URLWithString(text);
    };
    Ref<NSURL> image = resolve("image");
    Ref<NSURL> click = resolve("click");
    // The click link is optional. A "click" key whose value is not a non-empty string, or does not
    // parse, fails the creative. Its scheme is not checked here; tap checks it.
    const char* problem = !answer                                  ? "The answer is not a JSON object"
                          : !adNetworkIsWebURL(image)              ? "The creative names no http or https image"
                          : answer->objectForKey("click") && !click ? "The creative's click URL is not a URL"
                                                                    : nullptr;
    if (problem) {
        if (error) *error = adNetworkError(AdNetworkErrorBadCreative, ns(problem));
        return false;
    }
    if (creative) *creative = AdNetworkCreative{image, click};
    return true;
}
