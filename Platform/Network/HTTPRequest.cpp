// The request's settings and its answer as the caller reads it.
#include "Platform/Network/HTTPRequest.h"

#include <string>
#include <vector>

#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/Network/HTTPHeaders.h"

// The error domain of the NSError that a failed request sets; its codes are the
// HTTPRequestErrorType values.
const Ref<NSString> HTTPRequestErrorDomain = ns("HTTPRequestErrorDomain");
const Ref<NSString> HTTPProxyTypeHTTP = ns("HTTP");
const Ref<NSString> HTTPProxyTypeHTTPS = ns("HTTPS");
const Ref<NSString> HTTPProxyTypeSOCKS = ns("SOCKS");

K_DEFINE_CLASS(HTTPRequest)

// ---------------------------------------------------------------------------------------------------
// Creation and settings

Ref<HTTPRequest> HTTPRequest::requestWithURL(const Ref<NSURL>& url) {
    // initWithURL sets the default method before the URL, so a new request sends GET unless
    // changed.
    auto request = make<HTTPRequest>();
    request->initWithURL(url);
    return request;
}

void HTTPRequest::initWithURL(const Ref<NSURL>& url) {
    requestMethod_ = ns("GET");
    setURL(url);
}

void HTTPRequest::setURL(const Ref<NSURL>& url) {
    // Credentials move out of the URL only when it has a user name. A URL without one leaves
    // earlier credentials in place. A user name without a password clears the password. Both are
    // percent-decoded, so "a%40b" becomes "a@b".
    if (url && url->user()) {
        username_ = NSURL::percentDecode(url->user()->utf8());
        password_ = url->password() ? NSURL::percentDecode(url->password()->utf8()) : nullptr;
    }
    url_ = HTTPURLWithoutCredentials(url);
}

void HTTPRequest::addRequestHeader(const Ref<NSString>& name, const Ref<NSString>& value) {
    // A nil name or value is dropped silently. Repeated names are all kept here; headersWithFields
    // later keeps the last value in the first one's place.
    if (!name || !value) return;
    headers_.emplace_back(name, value);
}

Ref<HTTPHeaders> HTTPRequest::requestHeaders() const {
    std::vector<HTTPHeaders::Field> fields;
    fields.reserve(headers_.size());
    // The fields are converted to UTF-8 and a new HTTPHeaders is built on each call, so later
    // addRequestHeader calls show in the next result.
    for (const auto& [name, value] : headers_) fields.emplace_back(name->utf8(), value->utf8());
    return HTTPHeaders::headersWithFields(fields);
}

void HTTPRequest::appendPostData(const Ref<NSData>& data) {
    if (!data) return;
    // The body is created on the first non-nil append, so postBody() can tell "no body" (empty
    // data) without allocating.
    if (!postData_) postData_ = NSMutableData::data();
    postData_->appendData(data);
}

Ref<NSData> HTTPRequest::postBody() const { return postData_ ? postData_ : NSData::data(); }

void HTTPRequest::setRequestMethod(const Ref<NSString>& method) {
    // A nil or empty method falls back to GET; any other is upper-cased, so "post" becomes "POST".
    requestMethod_ = method && method->length() > 0 ? method->uppercaseString() : ns("GET");
}

Ref<NSString> HTTPRequest::temporaryFileDownloadPath() const {
    if (temporaryFileDownloadPath_) return temporaryFileDownloadPath_;
    // A temporary path that was set wins; otherwise "/tmp/a.zip" gives "/tmp/a.zip.download".
    // Without either path the result is nil.
    return downloadDestinationPath_ ? downloadDestinationPath_->stringByAppendingString(".download") : nullptr;
}

// ---------------------------------------------------------------------------------------------------
// The answer

ResourceBudget& HTTPRequest::responseDataMemoryBudget() {
    // Never destroyed: requests that outlive the program's static objects still give their charges back.
    static auto* budget = new ResourceBudget("the bodies held in memory", kHTTPResponseDataMemoryBudget);
    return *budget;
}

Ref<NSData> HTTPRequest::responseData() const { return responseData_ ? responseData_ : NSData::data(); }

NSStringEncoding HTTPRequest::responseEncoding() const {
    Ref<NSString> type = responseHeaders_ ? responseHeaders_->headerNamed("Content-Type") : nullptr;
    if (!type) return defaultResponseEncoding_;
    // The whole value is lower-cased, so both the charset names and the "json" test ignore case.
    // For `text/html; charset="UTF-8"; q` the text after "charset=" is cut at the first ';' or
    // space, giving `"utf-8"`, and the quotes are erased, giving "utf-8". An unknown name falls
    // through to the JSON test.
    std::string text = type->lowercaseString()->utf8();
    size_t charset = text.find("charset=");
    if (charset != std::string::npos) {
        std::string name = text.substr(charset + 8);
        name = name.substr(0, name.find_first_of("; "));
        std::erase(name, '"');
        if (name == "utf-8" || name == "utf8") return NSUTF8StringEncoding;
        if (name == "iso-8859-1" || name == "latin1") return NSISOLatin1StringEncoding;
        if (name == "us-ascii") return NSASCIIStringEncoding;
        if (name == "utf-16") return NSUTF16StringEncoding;
        if (name == "utf-16be") return NSUTF16BigEndianStringEncoding;
        if (name == "utf-16le") return NSUTF16LittleEndianStringEncoding;
    }
    // JSON is UTF-8 unless it says otherwise.
    if (text.find("json") != std::string::npos) return NSUTF8StringEncoding;
    return defaultResponseEncoding_;
}

Ref<NSString> HTTPRequest::responseString() const {
    return NSString::stringWithData(responseData(), responseEncoding());
}

bool HTTPRequest::isResponseCompressed() const {
    Ref<NSString> encoding = responseHeaders_ ? responseHeaders_->headerNamed("Content-Encoding") : nullptr;
    // A missing or empty Content-Encoding, or "identity" in any case, counts as uncompressed.
    return encoding && encoding->length() > 0 && !encoding->lowercaseString()->isEqualToString("identity");
}

Ref<NSString> HTTPRequest::description() const {
    return NSString::stringWithFormat("<HTTPRequest: %p> %@ %@", static_cast<const void*>(this), requestMethod_,
                                      HTTPMaskedURLText(url_));
}

// Runs before a run so that no earlier answer's state shows. Resetting the two charges gives their
// bytes back to responseDataMemoryBudget(). retryCount_, deadline_ and the cancelled flag are not
// touched here.
void HTTPRequest::resetAnswer() {
    responseStatusCode_ = 0;
    responseStatusMessage_ = nullptr;
    responseHeaders_ = nullptr;
    responseHeadersCharge_.reset();
    responseData_ = nullptr;
    responseDataCharge_.reset();
    error_ = nullptr;
    totalBytesRead_ = 0;
    partialDownloadSize_ = 0;
    contentLength_ = 0;
    totalBytesSent_ = 0;
    postLength_ = 0;
    didUseCachedResponse_ = false;
}
