/*
 * Builds an HTTP request from a dictionary description, or passes an existing request through. The
 * URL is converted first. Each entry that is present is then applied through its setter, in the
 * order of the code. File paths go through KDictionaryConfinedFilePath, and a refused path returns
 * before setConvertedValue, so the whole description gives no value. The delegate selectors share
 * applySelector's rule. Nested headers, userInfo and download cache are read by the converters for
 * their own types.
 */
#include "Kestrel/Dictionary/ValueConverter/KDictionaryHTTPRequestValueConverter.h"

#include <algorithm>

#include "Kestrel/Dictionary/ValueConverter/KDictionaryConfinedFiles.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDescription.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/Foundation/NSValue.h"
#include "Platform/Network/HTTPDownloadCache.h"
#include "Platform/Network/HTTPRequest.h"

K_DEFINE_CLASS(KDictionaryHTTPRequestValueConverter)

namespace {
// A selector entry: text naming a method; an entry that gives no selector leaves the request's own.
void applySelector(const Id& entry, HTTPRequest& request, void (HTTPRequest::*setter)(const SEL&)) {
    // The entry is converted before its kind is checked, and both must pass. A non-text entry that
    // would convert, such as an already boxed selector, is still ignored.
    auto boxed = as<NSValue>(KDictionaryValueConverter::convertValueToValueOfType(entry, KDictionaryValueTypeSEL));
    if (!as<NSString>(entry) || !boxed || !boxed->selectorValue()) return;
    (request.*setter)(boxed->selectorValue());
}
}  // namespace

void KDictionaryHTTPRequestValueConverter::convertValue() {
    const Id& value = this->value();
    // An existing request is kept with all its settings. None of the description's rules apply to
    // it.
    if (value && value->isKindOf<HTTPRequest>()) return setConvertedValue(value);
    auto description = as<NSDictionary>(value);
    // A value that is not a dictionary, nil included, leaves no converted value.
    if (!description) return;

    // The "URL" entry goes through the NSURL converter, so any form that converter accepts can
    // name the address.
    Ref<HTTPRequest> request =
        HTTPRequest::requestWithURL(convertValueToValueOfType<NSURL>(description->objectForKey("URL"), KDictionaryValueTypeNSURL));
    HTTPRequest& r = *request;
    // Entries read "unchanged" are taken when they are of the kind the setting holds.
    auto text = [&](const char* key) { return as<NSString>(description->objectForKey(key)); };
    auto entry = [&](const char* key) { return description->objectForKey(key); };

    if (Id headers = entry("requestHeaders")) {
        if (auto fields = convertValueToValueOfType<NSDictionary>(headers, KDictionaryValueTypeNSDictionary)) {
            // A header whose name is not a string is skipped. A non-string value is sent as the
            // text NSTextOfValue gives for it, so a number still yields a header.
            for (const auto& [name, fieldValue] : fields->entries()) {
                auto nameText = as<NSString>(name);
                auto valueText = as<NSString>(fieldValue);
                if (nameText && fieldValue) r.addRequestHeader(nameText, valueText ? valueText : NSTextOfValue(fieldValue));
            }
        }
    }
    // Only NSData is taken. It is appended, so it adds to any body the request already holds.
    if (auto data = as<NSData>(entry("postData"))) r.appendPostData(data);
    if (auto v = text("username")) r.setUsername(v);
    if (auto v = text("password")) r.setPassword(v);
    if (auto v = text("domain")) r.setDomain(v);
    if (auto v = text("proxyUsername")) r.setProxyUsername(v);
    if (auto v = text("proxyPassword")) r.setProxyPassword(v);
    if (auto v = text("proxyDomain")) r.setProxyDomain(v);
    if (auto v = text("proxyHost")) r.setProxyHost(v);
    if (Id v = entry("proxyPort")) r.setProxyPort(intValueOf(v));
    if (auto v = text("proxyType")) r.setProxyType(v);
    if (Id v = entry("useKeychainPersistence")) r.setUseKeychainPersistence(boolValueOf(v));
    if (Id v = entry("useSessionPersistence")) r.setUseSessionPersistence(boolValueOf(v));
    // A download is written only inside the home's Library/Caches, and a body is read only from there or
    // the bundle (KDictionaryConfinedFiles.h); a description naming a file elsewhere makes no request
    // rather than a different one.
    if (auto v = text("downloadDestinationPath")) {
        // Returning here leaves no converted value: the partly configured request is dropped
        // rather than made with a different destination.
        if (!(v = KDictionaryConfinedFilePath(v, KDictionaryFileAccess::Downloading, "downloadDestinationPath"))) return;
        r.setDownloadDestinationPath(v);
    }
    if (auto v = text("temporaryFileDownloadPath")) {
        // The temporary file is held to the same Downloading rule as the destination, since the
        // download renames it into place.
        if (!(v = KDictionaryConfinedFilePath(v, KDictionaryFileAccess::Downloading, "temporaryFileDownloadPath"))) return;
        r.setTemporaryFileDownloadPath(v);
    }
    // Each selector entry goes through applySelector, which keeps the request's own callback for
    // an entry that is not usable text.
    if (Id v = entry("didStartSelector")) applySelector(v, r, &HTTPRequest::setDidStartSelector);
    if (Id v = entry("didReceiveResponseHeadersSelector")) {
        applySelector(v, r, &HTTPRequest::setDidReceiveResponseHeadersSelector);
    }
    if (Id v = entry("didFinishSelector")) applySelector(v, r, &HTTPRequest::setDidFinishSelector);
    if (Id v = entry("didFailSelector")) applySelector(v, r, &HTTPRequest::setDidFailSelector);
    if (Id v = entry("didReceiveDataSelector")) applySelector(v, r, &HTTPRequest::setDidReceiveDataSelector);
    if (Id v = entry("timeOutSeconds")) r.setTimeOutSeconds(doubleValueOf(v));
    if (auto v = text("requestMethod")) r.setRequestMethod(v);
    if (Id v = entry("showAccurateProgress")) r.setShowAccurateProgress(boolValueOf(v));
    if (Id v = entry("defaultResponseEncoding")) {
        // The encoding is taken as a raw integer. No check is made that it names a known encoding.
        r.setDefaultResponseEncoding(static_cast<NSStringEncoding>(intValueOf(v)));
    }
    if (Id v = entry("allowCompressedResponse")) r.setAllowCompressedResponse(boolValueOf(v));
    if (Id v = entry("allowResumeForFileDownloads")) r.setAllowResumeForFileDownloads(boolValueOf(v));
    if (Id v = entry("userInfo")) {
        r.setUserInfo(convertValueToValueOfType<NSDictionary>(v, KDictionaryValueTypeNSDictionary));
    }
    if (auto v = text("postBodyFilePath")) {
        // Sending is narrower than Downloading: only the bundle or the home's Library/Caches, so a
        // recording or anything in tmp is refused.
        if (!(v = KDictionaryConfinedFilePath(v, KDictionaryFileAccess::Sending, "postBodyFilePath"))) return;
        r.setPostBodyFilePath(v);
    }
    if (Id v = entry("shouldStreamPostDataFromDisk")) r.setShouldStreamPostDataFromDisk(boolValueOf(v));
    if (Id v = entry("useHTTPVersionOne")) r.setUseHTTPVersionOne(boolValueOf(v));
    if (Id v = entry("shouldRedirect")) r.setShouldRedirect(boolValueOf(v));
    if (Id v = entry("validatesSecureCertificate")) r.setValidatesSecureCertificate(boolValueOf(v));
    if (Id v = entry("shouldCompressRequestBody")) r.setShouldCompressRequestBody(boolValueOf(v));
    if (auto v = text("authenticationScheme")) r.setAuthenticationScheme(v);
    if (auto v = text("proxyAuthenticationScheme")) r.setProxyAuthenticationScheme(v);
    if (Id v = entry("shouldPresentAuthenticationDialog")) r.setShouldPresentAuthenticationDialog(boolValueOf(v));
    if (Id v = entry("shouldPresentProxyAuthenticationDialog")) {
        r.setShouldPresentProxyAuthenticationDialog(boolValueOf(v));
    }
    if (Id v = entry("shouldPresentCredentialsBeforeChallenge")) {
        r.setShouldPresentCredentialsBeforeChallenge(boolValueOf(v));
    }
    if (Id v = entry("numberOfTimesToRetryOnTimeout")) r.setNumberOfTimesToRetryOnTimeout(intValueOf(v));
    if (Id v = entry("shouldAttemptPersistentConnection")) r.setShouldAttemptPersistentConnection(boolValueOf(v));
    if (Id v = entry("persistentConnectionTimeoutSeconds")) r.setPersistentConnectionTimeoutSeconds(doubleValueOf(v));
    if (Id v = entry("shouldUseRFC2616RedirectBehaviour")) r.setShouldUseRFC2616RedirectBehaviour(boolValueOf(v));
    if (Id v = entry("downloadCache")) {
        // Converted through the download cache converter. The text "sharedCache" or a dictionary
        // both work, and a dictionary's storage path is confined there.
        r.setDownloadCache(convertValueToValueOfType<HTTPDownloadCache>(v, KDictionaryValueTypeHTTPDownloadCache));
    }
    if (Id v = entry("cachePolicy")) r.setCachePolicy(intValueOf(v));
    if (Id v = entry("cacheStoragePolicy")) r.setCacheStoragePolicy(intValueOf(v));
    if (Id v = entry("secondsToCache")) r.setSecondsToCache(doubleValueOf(v));
    // The request's bounds: a negative size reads as 0.
    auto byteCount = [](const Id& v) {
        // The sign is checked before the cast, so a negative never wraps to a huge unsigned bound.
        // For example, -5 becomes 0 and 1048576 stays 1048576.
        return static_cast<unsigned long long>(std::max<NSInteger>(0, integerValueOf(v)));
    };
    if (Id v = entry("maximumDurationSeconds")) r.setMaximumDurationSeconds(doubleValueOf(v));
    if (Id v = entry("maximumResponseDataSize")) r.setMaximumResponseDataSize(byteCount(v));
    if (Id v = entry("maximumDownloadFileSize")) r.setMaximumDownloadFileSize(byteCount(v));
    // Reached only when every file path that was named was allowed.
    setConvertedValue(request);
}
