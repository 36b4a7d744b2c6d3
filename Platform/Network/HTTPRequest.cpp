#include "Platform/Network/HTTPRequest.h"

#include <curl/curl.h>
#include <sys/stat.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <cstring>
#include <optional>

#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Foundation/NSTimer.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/Network/HTTPDownloadCache.h"
#include "Platform/Network/HTTPHeaders.h"
#include "Platform/Network/HTTPRequestQueue.h"
#include "Platform/Network/HTTPTransferEngine.h"
#include "Platform/System/PlatformClock.h"

const Ref<NSString> HTTPRequestErrorDomain = ns("HTTPRequestErrorDomain");
const Ref<NSString> HTTPProxyTypeHTTP = ns("HTTP");
const Ref<NSString> HTTPProxyTypeHTTPS = ns("HTTPS");
const Ref<NSString> HTTPProxyTypeSOCKS = ns("SOCKS");

K_DEFINE_CLASS(HTTPRequest)

namespace {

using Clock = std::chrono::steady_clock;

// Credentials that worked, by "host:port", for the requests of the session that have none.
struct SessionCredentials {
    std::mutex mutex;
    std::map<std::string, std::pair<std::string, std::string>> byHost;
};
SessionCredentials& session() {
    static SessionCredentials* credentials = new SessionCredentials();
    return *credentials;
}

std::string hostKey(const Ref<NSURL>& url) {
    std::string host = url && url->host() ? url->host()->utf8() : "";
    long port = url && url->port() ? url->port()->longLongValue() : 0;
    if (port == 0) port = url && url->scheme() && url->scheme()->utf8() == "https" ? 443 : 80;
    return host + ":" + std::to_string(port);
}

bool caseInsensitiveContains(std::string text, std::string_view part) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text.find(part) != std::string::npos;
}

long curlAuthentication(const Ref<NSString>& scheme, bool beforeChallenge) {
    std::string name = scheme ? scheme->uppercaseString()->utf8() : "";
    if (name == "BASIC") return CURLAUTH_BASIC;
    if (name == "DIGEST") return CURLAUTH_DIGEST;
    if (name == "NTLM") return CURLAUTH_NTLM;
    if (name == "NEGOTIATE") return CURLAUTH_NEGOTIATE;
    return beforeChallenge ? CURLAUTH_BASIC : CURLAUTH_ANY;
}

std::optional<std::string> gzipCompressed(const std::string& input) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        return std::nullopt;
    }
    std::string output(deflateBound(&stream, input.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    stream.avail_in = static_cast<uInt>(input.size());
    stream.next_out = reinterpret_cast<Bytef*>(output.data());
    stream.avail_out = static_cast<uInt>(output.size());
    int result = deflate(&stream, Z_FINISH);
    output.resize(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END) return std::nullopt;
    return output;
}

Ref<NSError> requestError(HTTPRequestErrorType type, const std::string& reason) {
    static const char* const kTexts[] = {"",
                                         "A connection failure occurred",
                                         "The request timed out",
                                         "Authentication needed",
                                         "The request was cancelled",
                                         "Unable to create the request",
                                         "Failed to manage a file of the request",
                                         "The request was redirected too many times",
                                         "Failed to compress the request's body",
                                         "The response is not in the cache"};
    std::string text = kTexts[type];
    if (!reason.empty()) text += ": " + reason;
    return NSError::errorWithDomain(HTTPRequestErrorDomain, type,
                                    NSError::userInfoWithDescription(NSString::fromUTF8(std::move(text))));
}

std::optional<unsigned long long> decimal(const Ref<NSString>& text) {
    if (!text || text->utf8().empty()) return std::nullopt;
    unsigned long long value = 0;
    for (char c : text->utf8()) {
        if (c < '0' || c > '9' || value > (~0ULL - 9) / 10) return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value;
}

void makeParentFolder(const std::string& path) {
    std::error_code ignored;
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ignored);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// What a transfer keeps while it runs

struct HTTPRequest::Transfer {
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    char errorText[CURL_ERROR_SIZE] = {};
    bool synchronous = false;

    HTTPHeaderParser parser;
    bool headersDispatched = false;
    bool dataToDelegate = false;

    std::string body;  // sent from memory
    size_t bodyOffset = 0;
    FILE* bodyFile = nullptr;  // or streamed from this file

    FILE* downloadFile = nullptr;
    bool downloadingToFile = false;
    bool fileError = false;

    std::optional<HTTPCacheEntryInfo> askedAbout;  // the cache entry of a conditional request
    std::string credentialsUser, credentialsPassword;
    bool usedOwnCredentials = false;

    Ref<NSTimer> timeOutTimer;
    double lastActivity = 0;  // platform clock (asynchronous)
    Clock::time_point lastRealActivity;  // real clock (synchronous)
    long long lastProgressBytes = 0;
    bool timedOut = false;

    ~Transfer() {
        if (timeOutTimer) timeOutTimer->invalidate();
        if (easy) curl_easy_cleanup(easy);
        if (headerList) curl_slist_free_all(headerList);
        if (bodyFile) std::fclose(bodyFile);
        if (downloadFile) std::fclose(downloadFile);
    }
    void closeDownloadFile() {
        if (downloadFile && std::fclose(downloadFile) != 0) fileError = true;
        downloadFile = nullptr;
    }
};

// libcurl's callbacks, each with the request as its data.
namespace {

size_t headerCallback(char* bytes, size_t size, size_t count, void* request);
size_t writeCallback(char* bytes, size_t size, size_t count, void* request);
size_t readCallback(char* buffer, size_t size, size_t count, void* request);
int seekCallback(void* request, curl_off_t offset, int origin);
int progressCallback(void* request, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded);

}  // namespace

struct HTTPRequestCallbacks {
    static size_t header(HTTPRequest& r, std::string_view line) { return r.receiveHeaderLine(line) ? line.size() : 0; }
    static bool body(HTTPRequest& r, const char* bytes, size_t length) { return r.receiveBody(bytes, length); }
    static size_t send(HTTPRequest& r, char* buffer, size_t length) { return r.sendBody(buffer, length); }
    static bool seek(HTTPRequest& r, long long offset) { return r.seekBody(offset); }
    static int progress(HTTPRequest& r, long long bytes);
};

namespace {

size_t headerCallback(char* bytes, size_t size, size_t count, void* request) {
    return HTTPRequestCallbacks::header(*static_cast<HTTPRequest*>(request), std::string_view(bytes, size * count));
}
size_t writeCallback(char* bytes, size_t size, size_t count, void* request) {
    size_t length = size * count;
    return HTTPRequestCallbacks::body(*static_cast<HTTPRequest*>(request), bytes, length) ? length : 0;
}
size_t readCallback(char* buffer, size_t size, size_t count, void* request) {
    return HTTPRequestCallbacks::send(*static_cast<HTTPRequest*>(request), buffer, size * count);
}
int seekCallback(void* request, curl_off_t offset, int origin) {
    if (origin != SEEK_SET) return CURL_SEEKFUNC_CANTSEEK;
    return HTTPRequestCallbacks::seek(*static_cast<HTTPRequest*>(request), offset) ? CURL_SEEKFUNC_OK
                                                                                   : CURL_SEEKFUNC_FAIL;
}
int progressCallback(void* request, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
    return HTTPRequestCallbacks::progress(*static_cast<HTTPRequest*>(request), downloaded + uploaded);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Creation and settings

HTTPRequest::HTTPRequest() = default;
HTTPRequest::~HTTPRequest() = default;

Ref<HTTPRequest> HTTPRequest::requestWithURL(const Ref<NSURL>& url) {
    auto request = make<HTTPRequest>();
    request->initWithURL(url);
    return request;
}

void HTTPRequest::initWithURL(const Ref<NSURL>& url) {
    requestMethod_ = ns("GET");
    setURL(url);
}

void HTTPRequest::setURL(const Ref<NSURL>& url) {
    if (url && url->user()) {
        username_ = NSURL::percentDecode(url->user()->utf8());
        password_ = url->password() ? NSURL::percentDecode(url->password()->utf8()) : nullptr;
    }
    url_ = HTTPURLWithoutCredentials(url);
}

void HTTPRequest::addRequestHeader(const Ref<NSString>& name, const Ref<NSString>& value) {
    if (!name || !value) return;
    headers_.emplace_back(name, value);
}

Ref<HTTPHeaders> HTTPRequest::requestHeaders() const {
    std::vector<HTTPHeaders::Field> fields;
    fields.reserve(headers_.size());
    for (const auto& [name, value] : headers_) fields.emplace_back(name->utf8(), value->utf8());
    return HTTPHeaders::headersWithFields(fields);
}

void HTTPRequest::appendPostData(const Ref<NSData>& data) {
    if (!data) return;
    if (!postData_) postData_ = NSMutableData::data();
    postData_->appendData(data);
}

Ref<NSData> HTTPRequest::postBody() const { return postData_ ? postData_ : NSData::data(); }

void HTTPRequest::setRequestMethod(const Ref<NSString>& method) {
    requestMethod_ = method && method->length() > 0 ? method->uppercaseString() : ns("GET");
}

Ref<NSString> HTTPRequest::temporaryFileDownloadPath() const {
    if (temporaryFileDownloadPath_) return temporaryFileDownloadPath_;
    return downloadDestinationPath_ ? downloadDestinationPath_->stringByAppendingString(".download") : nullptr;
}

void HTTPRequest::clearSession() {
    std::lock_guard lock(session().mutex);
    session().byHost.clear();
}

void* HTTPRequest::easyHandle() const { return transfer_ ? transfer_->easy : nullptr; }

// ---------------------------------------------------------------------------------------------------
// The answer

Ref<NSData> HTTPRequest::responseData() const { return responseData_ ? responseData_ : NSData::data(); }

NSStringEncoding HTTPRequest::responseEncoding() const {
    Ref<NSString> type = responseHeaders_ ? responseHeaders_->headerNamed("Content-Type") : nullptr;
    if (!type) return defaultResponseEncoding_;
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
    return encoding && encoding->length() > 0 && !encoding->lowercaseString()->isEqualToString("identity");
}

Ref<NSString> HTTPRequest::description() const {
    return NSString::stringWithFormat("<HTTPRequest: %p> %@ %@", static_cast<const void*>(this), requestMethod_,
                                      HTTPMaskedURLText(url_));
}

void HTTPRequest::resetAnswer() {
    responseStatusCode_ = 0;
    responseStatusMessage_ = nullptr;
    responseHeaders_ = nullptr;
    responseData_ = nullptr;
    error_ = nullptr;
    totalBytesRead_ = 0;
    partialDownloadSize_ = 0;
    contentLength_ = 0;
    totalBytesSent_ = 0;
    postLength_ = 0;
    didUseCachedResponse_ = false;
}

// ---------------------------------------------------------------------------------------------------
// Preparing a transfer

bool HTTPRequest::prepareTransfer(bool synchronous) {
    std::optional<HTTPCacheEntryInfo> askedAbout;
    if (transfer_) askedAbout = std::move(transfer_->askedAbout);
    transfer_ = std::make_unique<Transfer>();
    Transfer& t = *transfer_;
    t.askedAbout = std::move(askedAbout);
    t.synchronous = synchronous;
    resetAnswer();

    std::string scheme = url_ && url_->scheme() ? url_->scheme()->lowercaseString()->utf8() : "";
    if (scheme != "http" && scheme != "https") {
        error_ = requestError(HTTPUnableToCreateRequestErrorType, "not an http or https URL: " +
                                                                      HTTPMaskedURLText(url_)->utf8());
        return false;
    }
    t.easy = curl_easy_init();
    if (!t.easy) {
        error_ = requestError(HTTPUnableToCreateRequestErrorType, "no transfer handle");
        return false;
    }
    CURL* easy = t.easy;
    curl_easy_setopt(easy, CURLOPT_URL, url_->absoluteString()->UTF8String());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t.errorText);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &headerCallback);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &writeCallback);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);

    // The body.
    bool hasBody = false;
    if (postBodyFilePath_) {
        if (shouldStreamPostDataFromDisk_ && !shouldCompressRequestBody_) {
            t.bodyFile = std::fopen(postBodyFilePath_->UTF8String(), "rb");
            struct stat info {};
            if (!t.bodyFile || ::fstat(fileno(t.bodyFile), &info) != 0) {
                error_ = requestError(HTTPFileManagementErrorType, "cannot read the body file");
                return false;
            }
            postLength_ = static_cast<unsigned long long>(info.st_size);
        } else {
            Ref<NSData> contents = NSData::dataWithContentsOfFile(postBodyFilePath_);
            if (!contents) {
                error_ = requestError(HTTPFileManagementErrorType, "cannot read the body file");
                return false;
            }
            t.body.assign(contents->view());
        }
        hasBody = true;
    } else if (postData_ && postData_->length() > 0) {
        t.body.assign(postData_->view());
        hasBody = true;
    }
    if (hasBody && shouldCompressRequestBody_) {
        std::optional<std::string> compressed = gzipCompressed(t.body);
        if (!compressed) {
            error_ = requestError(HTTPCompressionErrorType, "");
            return false;
        }
        t.body = std::move(*compressed);
        t.headerList = curl_slist_append(t.headerList, "Content-Encoding: gzip");
    }
    if (!t.bodyFile) postLength_ = t.body.size();

    std::string method = requestMethod_ ? requestMethod_->utf8() : "GET";
    if (hasBody && method == "GET") {
        method = "POST";
        requestMethod_ = ns("POST");
    }
    if (method == "GET") {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (hasBody || method == "POST" || method == "PUT" || method == "PATCH") {
        // Every body, also an empty one, goes with its length.
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(postLength_));
        curl_easy_setopt(easy, CURLOPT_READFUNCTION, &readCallback);
        curl_easy_setopt(easy, CURLOPT_READDATA, this);
        curl_easy_setopt(easy, CURLOPT_SEEKFUNCTION, &seekCallback);
        curl_easy_setopt(easy, CURLOPT_SEEKDATA, this);
        if (method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    } else {
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    }

    // The head: the caller's fields; no "Expect: 100-continue", whose wait is a timer of its own.
    for (const auto& [name, value] : headers_) {
        std::string field = name->utf8() + (value->length() > 0 ? ": " + value->utf8() : ";");
        t.headerList = curl_slist_append(t.headerList, field.c_str());
    }
    t.headerList = curl_slist_append(t.headerList, "Expect:");
    if (t.askedAbout) {
        Ref<HTTPHeaders> cached = HTTPHeaders::headersWithFields(t.askedAbout->headers);
        if (Ref<NSString> tag = cached->headerNamed("ETag")) {
            t.headerList = curl_slist_append(t.headerList, ("If-None-Match: " + tag->utf8()).c_str());
        }
        if (Ref<NSString> modified = cached->headerNamed("Last-Modified")) {
            t.headerList = curl_slist_append(t.headerList, ("If-Modified-Since: " + modified->utf8()).c_str());
        }
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t.headerList);

    // Credentials: the request's own, else those the session keeps for the host.
    if (username_) {
        t.credentialsUser = domain_ && domain_->length() > 0 ? domain_->utf8() + "\\" + username_->utf8() : username_->utf8();
        t.credentialsPassword = password_ ? password_->utf8() : "";
        t.usedOwnCredentials = true;
    } else if (useSessionPersistence_) {
        std::lock_guard lock(session().mutex);
        auto it = session().byHost.find(hostKey(url_));
        if (it != session().byHost.end()) std::tie(t.credentialsUser, t.credentialsPassword) = it->second;
    }
    if (!t.credentialsUser.empty()) {
        curl_easy_setopt(easy, CURLOPT_USERNAME, t.credentialsUser.c_str());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, t.credentialsPassword.c_str());
        curl_easy_setopt(easy, CURLOPT_HTTPAUTH,
                         curlAuthentication(authenticationScheme_, shouldPresentCredentialsBeforeChallenge_));
    }

    if (proxyHost_ && proxyHost_->length() > 0) {
        curl_easy_setopt(easy, CURLOPT_PROXY, proxyHost_->UTF8String());
        if (proxyPort_ > 0) curl_easy_setopt(easy, CURLOPT_PROXYPORT, static_cast<long>(proxyPort_));
        std::string type = proxyType_ ? proxyType_->utf8() : "";
        long curlType = caseInsensitiveContains(type, "SOCKS")   ? CURLPROXY_SOCKS5_HOSTNAME
                        : caseInsensitiveContains(type, "HTTPS") ? CURLPROXY_HTTPS
                                                                 : CURLPROXY_HTTP;
        curl_easy_setopt(easy, CURLOPT_PROXYTYPE, curlType);
        if (proxyUsername_) {
            std::string user = proxyDomain_ && proxyDomain_->length() > 0
                                   ? proxyDomain_->utf8() + "\\" + proxyUsername_->utf8()
                                   : proxyUsername_->utf8();
            curl_easy_setopt(easy, CURLOPT_PROXYUSERNAME, user.c_str());
            curl_easy_setopt(easy, CURLOPT_PROXYPASSWORD, proxyPassword_ ? proxyPassword_->UTF8String() : "");
            curl_easy_setopt(easy, CURLOPT_PROXYAUTH,
                             curlAuthentication(proxyAuthenticationScheme_, shouldPresentCredentialsBeforeChallenge_));
        }
    }

    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, validatesSecureCertificate_ ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, validatesSecureCertificate_ ? 2L : 0L);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, shouldRedirect_ ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy, CURLOPT_POSTREDIR,
                     shouldUseRFC2616RedirectBehaviour_ ? long(CURL_REDIR_POST_301 | CURL_REDIR_POST_302) : 0L);
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, useHTTPVersionOne_ ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1);
    if (!shouldAttemptPersistentConnection_) {
        curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
        curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
    } else if (persistentConnectionTimeoutSeconds_ > 0) {
        curl_easy_setopt(easy, CURLOPT_MAXAGE_CONN,
                         static_cast<long>(std::min(persistentConnectionTimeoutSeconds_, 1e9)));
    }
    if (allowCompressedResponse_) curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");

    // A download that may resume asks for what its temporary file lacks.
    if (downloadDestinationPath_ && allowResumeForFileDownloads_) {
        struct stat info {};
        Ref<NSString> temporary = temporaryFileDownloadPath();
        if (::stat(temporary->UTF8String(), &info) == 0 && info.st_size > 0) {
            partialDownloadSize_ = static_cast<unsigned long long>(info.st_size);
            curl_easy_setopt(easy, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(info.st_size));
        }
    }

    if (synchronous) {
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &progressCallback);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
    }
    Id delegate = delegate_.lock();
    t.dataToDelegate = delegate && didReceiveDataSelector_ && delegate->respondsToSelector(didReceiveDataSelector_);
    t.lastActivity = PlatformClock::monotonicNow();
    t.lastRealActivity = Clock::now();
    return true;
}

// ---------------------------------------------------------------------------------------------------
// libcurl's callbacks

void HTTPRequest::markActivity() {
    Transfer& t = *transfer_;
    if (t.synchronous) {
        t.lastRealActivity = Clock::now();
    } else {
        t.lastActivity = PlatformClock::monotonicNow();
    }
}

int HTTPRequestCallbacks::progress(HTTPRequest& r, long long bytes) {
    // Synchronous transfers only: their time-out runs on the real clock, and another thread may cancel.
    HTTPRequest::Transfer& t = *r.transfer_;
    if (r.cancelled_) return 1;
    auto now = Clock::now();
    if (bytes != t.lastProgressBytes) {
        t.lastProgressBytes = bytes;
        t.lastRealActivity = now;
    }
    if (r.timeOutSeconds_ > 0 && std::chrono::duration<double>(now - t.lastRealActivity).count() > r.timeOutSeconds_) {
        t.timedOut = true;
        return 1;
    }
    return 0;
}

bool HTTPRequest::receiveHeaderLine(std::string_view line) {
    if (cancelled_) return false;
    markActivity();
    transfer_->parser.addLine(line);
    return true;
}

bool HTTPRequest::receiveBody(const char* bytes, size_t length) {
    if (cancelled_) return false;
    markActivity();
    Transfer& t = *transfer_;
    if (!t.headersDispatched) {
        takeResponseHead();
        dispatchResponseHeaders(true);
        if (cancelled_ || !transfer_) return false;
    }
    totalBytesRead_ += length;
    if (t.dataToDelegate) {
        callDelegate(didReceiveDataSelector_, NSData::dataWithBytes(bytes, length));
        if (cancelled_) return false;
    } else if (t.downloadingToFile) {
        if (!t.downloadFile || std::fwrite(bytes, 1, length, t.downloadFile) != length) {
            t.fileError = true;
            return false;
        }
    } else {
        if (!responseData_) responseData_ = NSMutableData::data();
        responseData_->appendBytes(bytes, length);
    }
    if (Ref<HTTPRequestQueue> queue = queue_.lock()) queue->requestTransferredBytes(*this, length, 0);
    return true;
}

size_t HTTPRequest::sendBody(char* buffer, size_t length) {
    if (cancelled_) return CURL_READFUNC_ABORT;
    markActivity();
    Transfer& t = *transfer_;
    size_t count = 0;
    if (t.bodyFile) {
        count = std::fread(buffer, 1, length, t.bodyFile);
        if (count == 0 && std::ferror(t.bodyFile)) return CURL_READFUNC_ABORT;
    } else {
        count = std::min(length, t.body.size() - t.bodyOffset);
        std::memcpy(buffer, t.body.data() + t.bodyOffset, count);
        t.bodyOffset += count;
    }
    totalBytesSent_ += count;
    if (Ref<HTTPRequestQueue> queue = queue_.lock()) queue->requestTransferredBytes(*this, 0, count);
    return count;
}

bool HTTPRequest::seekBody(long long offset) {
    Transfer& t = *transfer_;
    if (offset < 0) return false;
    // A body sent again (after a redirection or an authentication challenge) counts once.
    totalBytesSent_ = static_cast<unsigned long long>(offset);
    if (t.bodyFile) return std::fseek(t.bodyFile, static_cast<long>(offset), SEEK_SET) == 0;
    if (static_cast<size_t>(offset) > t.body.size()) return false;
    t.bodyOffset = static_cast<size_t>(offset);
    return true;
}

void HTTPRequest::takeResponseHead() {
    const HTTPHeaderParser& parser = transfer_->parser;
    responseStatusCode_ = parser.statusCode();
    const std::string& line = parser.statusLine();
    size_t reason = line.find(' ', line.find(' ') + 1);
    responseStatusMessage_ = reason == std::string::npos ? nullptr : NSString::stringWithUTF8String(line.substr(reason + 1));
    responseHeaders_ = parser.headers();
    std::optional<unsigned long long> length = decimal(responseHeaders_->headerNamed("Content-Length"));
    contentLength_ = length.value_or(0);
}

void HTTPRequest::dispatchResponseHeaders(bool openDownloadFile) {
    Transfer& t = *transfer_;
    t.headersDispatched = true;
    bool success = responseStatusCode_ >= 200 && responseStatusCode_ < 300;
    if (responseStatusCode_ != 206) partialDownloadSize_ = 0;
    contentLength_ += partialDownloadSize_;
    // Only a successful answer's body goes to the file: an error page never replaces a download.
    if (openDownloadFile && downloadDestinationPath_ && success && !t.dataToDelegate) {
        std::string path = temporaryFileDownloadPath()->utf8();
        makeParentFolder(path);
        t.downloadFile = std::fopen(path.c_str(), partialDownloadSize_ > 0 ? "ab" : "wb");
        t.downloadingToFile = true;
        if (!t.downloadFile) t.fileError = true;
    }
    Ref<HTTPRequest> me = self<HTTPRequest>();
    callDelegate(didReceiveResponseHeadersSelector_, responseHeaders_);
    if (Ref<HTTPRequestQueue> queue = queue_.lock(); queue && !silent_) queue->requestReceivedResponseHeaders(me);
}

void HTTPRequest::callDelegate(const SEL& selector, const Id& second) {
    if (silent_) return;
    Id delegate = delegate_.lock();
    if (delegate) HTTPCallDelegate(delegate, selector, self(), second);
}

// ---------------------------------------------------------------------------------------------------
// Running

void HTTPRequest::beginRun() {
    executing_ = true;
    finished_ = false;
    cancelled_ = false;
    silent_ = false;
    retryCount_ = 0;
    error_ = nullptr;
    transfer_.reset();
    Ref<HTTPRequest> me = self<HTTPRequest>();
    callDelegate(didStartSelector_, nullptr);
    if (Ref<HTTPRequestQueue> queue = queue_.lock()) queue->requestStarted(me);
}

HTTPRequest::CacheUse HTTPRequest::cacheUse() {
    if (!downloadCache_ || !requestMethod_ || !requestMethod_->isEqualToString("GET") ||
        (postData_ && postData_->length() > 0) || postBodyFilePath_) {
        return CacheUse::Load;
    }
    int policy = cachePolicy_ != HTTPUseDefaultCachePolicy ? cachePolicy_ : downloadCache_->defaultCachePolicy();
    if (policy == HTTPUseDefaultCachePolicy) policy = HTTPAskServerIfModifiedWhenStaleCachePolicy;
    if (policy & HTTPDoNotReadFromCacheCachePolicy) return CacheUse::Load;
    std::optional<HTTPCacheEntryInfo> entry = downloadCache_->cachedEntryForURL(url_);
    if (!entry) return policy & HTTPDontLoadCachePolicy ? CacheUse::Missing : CacheUse::Load;
    if (policy & (HTTPDontLoadCachePolicy | HTTPOnlyLoadIfNotCachedCachePolicy)) return CacheUse::Cached;
    bool ask = (policy & HTTPAskServerIfModifiedCachePolicy) ||
               HTTPDownloadCache::isStale(*entry, PlatformClock::wallNow());
    if (!ask) return CacheUse::Cached;
    transfer_ = std::make_unique<Transfer>();
    transfer_->askedAbout = std::move(entry);
    return CacheUse::Load;
}

void HTTPRequest::startAsynchronous() {
    if (executing_) return;
    beginRun();
    if (!executing_) return;  // cancelled by the start's callbacks
    CacheUse use = cacheUse();
    if (use == CacheUse::Load && prepareTransfer(false)) {
        if (timeOutSeconds_ > 0) armTimeOut(timeOutSeconds_);
        HTTPTransferEngine::main().add(self<HTTPRequest>());
        return;
    }
    // Answered without the network: still after this call returns, as every answer is.
    Ref<HTTPRequest> me = self<HTTPRequest>();
    NSRunLoop::mainRunLoop()->performBlock([me, use] {
        if (!me->executing_) return;
        if (me->cancelled_) {
            me->fail(requestError(HTTPRequestCancelledErrorType, ""));
        } else if (use == CacheUse::Cached) {
            me->answerFromCache(nullptr);
        } else if (use == CacheUse::Missing) {
            me->fail(requestError(HTTPNotInCacheErrorType, ""));
        } else {
            me->fail(me->error_);
        }
    });
}

void HTTPRequest::startSynchronous() {
    if (executing_) return;
    beginRun();
    if (!executing_) return;
    switch (cacheUse()) {
        case CacheUse::Cached:
            answerFromCache(nullptr);
            return;
        case CacheUse::Missing:
            fail(requestError(HTTPNotInCacheErrorType, ""));
            return;
        case CacheUse::Load:
            break;
    }
    if (!prepareTransfer(true)) {
        fail(error_);
        return;
    }
    transferDidEnd(curl_easy_perform(transfer_->easy));
}

void HTTPRequest::cancel() {
    if (!executing_ || cancelled_) return;
    cancelled_ = true;
    // A synchronous transfer stops at libcurl's next progress call; an answer still to come from the
    // cache is cancelled where it is posted.
    if (transfer_ && transfer_->synchronous) return;
    HTTPTransferEngine::main().end(*this);
}

void HTTPRequest::clearDelegatesAndCancel() {
    silent_ = true;
    delegate_.reset();
    cancel();
}

void HTTPRequest::armTimeOut(NSTimeInterval seconds) {
    Weak<HTTPRequest> weak = weakSelf<HTTPRequest>();
    if (transfer_->timeOutTimer) transfer_->timeOutTimer->invalidate();
    transfer_->timeOutTimer = NSTimer::scheduledTimerWithTimeInterval(seconds, false, [weak](const Ref<NSTimer>&) {
        if (Ref<HTTPRequest> request = weak.lock()) request->timeOutFired();
    });
}

void HTTPRequest::timeOutFired() {
    if (!executing_ || !transfer_ || transfer_->synchronous) return;
    double due = transfer_->lastActivity + timeOutSeconds_;
    double now = PlatformClock::monotonicNow();
    if (due > now) {
        armTimeOut(due - now);
        return;
    }
    transfer_->timedOut = true;
    HTTPTransferEngine::main().end(*this);
}

// ---------------------------------------------------------------------------------------------------
// Ending

void HTTPRequest::transferDidEnd(int curlResult) {
    if (!transfer_) return;
    // Kept until the answer has been read from it; finish() and fail() let it go.
    Transfer& t = *transfer_;
    if (t.timeOutTimer) t.timeOutTimer->invalidate();
    t.timeOutTimer = nullptr;
    auto keepOrRemoveTemporaryFile = [&] {
        t.closeDownloadFile();
        if (t.downloadingToFile && !allowResumeForFileDownloads_) {
            std::error_code ignored;
            std::filesystem::remove(temporaryFileDownloadPath()->utf8(), ignored);
        }
    };

    if (curlResult == -1) {  // dropped by the engine's reset
        t.closeDownloadFile();
        transfer_.reset();
        executing_ = false;
        return;
    }
    if (cancelled_) {
        keepOrRemoveTemporaryFile();
        fail(requestError(HTTPRequestCancelledErrorType, ""));
        return;
    }
    if (t.timedOut || curlResult == CURLE_OPERATION_TIMEDOUT) {
        keepOrRemoveTemporaryFile();
        if (retryCount_ < numberOfTimesToRetryOnTimeout_) {
            ++retryCount_;
            bool synchronous = t.synchronous;
            if (!prepareTransfer(synchronous)) {
                fail(error_);
            } else if (synchronous) {
                transferDidEnd(curl_easy_perform(transfer_->easy));
            } else {
                if (timeOutSeconds_ > 0) armTimeOut(timeOutSeconds_);
                HTTPTransferEngine::main().add(self<HTTPRequest>());
            }
            return;
        }
        fail(requestError(HTTPRequestTimedOutErrorType, ""));
        return;
    }
    if (curlResult != CURLE_OK) {
        keepOrRemoveTemporaryFile();
        if (t.fileError) {
            fail(requestError(HTTPFileManagementErrorType, "cannot write " + temporaryFileDownloadPath()->utf8()));
            return;
        }
        int policy = cachePolicy_ != HTTPUseDefaultCachePolicy || !downloadCache_ ? cachePolicy_
                                                                                  : downloadCache_->defaultCachePolicy();
        if (downloadCache_ && (policy & HTTPFallbackToCacheIfLoadFailsCachePolicy) &&
            downloadCache_->cachedEntryForURL(url_)) {
            answerFromCache(nullptr);
            return;
        }
        HTTPRequestErrorType type = HTTPConnectionFailureErrorType;
        if (curlResult == CURLE_TOO_MANY_REDIRECTS) type = HTTPTooMuchRedirectionErrorType;
        if (curlResult == CURLE_BAD_CONTENT_ENCODING) type = HTTPCompressionErrorType;
        if (curlResult == CURLE_LOGIN_DENIED) type = HTTPAuthenticationErrorType;
        std::string reason = t.errorText[0] ? t.errorText : curl_easy_strerror(static_cast<CURLcode>(curlResult));
        fail(requestError(type, reason));
        return;
    }

    if (!t.headersDispatched) {
        takeResponseHead();
        if (responseStatusCode_ == 304 && t.askedAbout && downloadCache_) {
            Ref<HTTPHeaders> answer = responseHeaders_;
            downloadCache_->refreshEntryForRequest(*this, *answer, secondsToCache_);
            answerFromCache(answer);
            return;
        }
        dispatchResponseHeaders(true);
        if (cancelled_) {
            keepOrRemoveTemporaryFile();
            fail(requestError(HTTPRequestCancelledErrorType, ""));
            return;
        }
    }
    t.closeDownloadFile();
    if (t.downloadingToFile) {
        // An empty body still makes the file.
        std::string temporary = temporaryFileDownloadPath()->utf8();
        if (!t.fileError && !std::filesystem::exists(temporary)) {
            makeParentFolder(temporary);
            if (FILE* file = std::fopen(temporary.c_str(), "wb")) std::fclose(file);
        }
        std::error_code error;
        std::string destination = downloadDestinationPath_->utf8();
        makeParentFolder(destination);
        if (!t.fileError) std::filesystem::rename(temporary, destination, error);
        if (t.fileError || error) {
            fail(requestError(HTTPFileManagementErrorType, "cannot write " + destination));
            return;
        }
    }
    if (t.usedOwnCredentials && useSessionPersistence_ && responseStatusCode_ != 401 && responseStatusCode_ != 407) {
        std::lock_guard lock(session().mutex);
        session().byHost[hostKey(url_)] = {t.credentialsUser, t.credentialsPassword};
    }
    int policy = cachePolicy_ != HTTPUseDefaultCachePolicy || !downloadCache_ ? cachePolicy_
                                                                              : downloadCache_->defaultCachePolicy();
    if (downloadCache_ && !(policy & HTTPDoNotWriteToCacheCachePolicy)) {
        downloadCache_->storeResponseForRequest(*this, secondsToCache_, cacheStoragePolicy_);
    }
    finish();
}

bool HTTPRequest::answerFromCache(const Ref<HTTPHeaders>& notModifiedHeaders) {
    std::optional<HTTPCacheEntryInfo> entry = downloadCache_ ? downloadCache_->cachedEntryForURL(url_) : std::nullopt;
    Ref<NSData> body = entry ? downloadCache_->cachedBodyForURL(url_) : nullptr;
    if (!body) {
        if (notModifiedHeaders) {
            // The entry went away while the server was asked: the answer is the server's own.
            dispatchResponseHeaders(false);
            finish();
        } else {
            fail(requestError(HTTPNotInCacheErrorType, ""));
        }
        return false;
    }
    if (!transfer_) transfer_ = std::make_unique<Transfer>();
    Id delegate = delegate_.lock();
    transfer_->dataToDelegate =
        delegate && didReceiveDataSelector_ && delegate->respondsToSelector(didReceiveDataSelector_);
    responseStatusCode_ = entry->statusCode;
    responseStatusMessage_ = nullptr;
    responseHeaders_ = HTTPHeaders::headersWithFields(entry->headers);
    contentLength_ = body->length();
    partialDownloadSize_ = 0;
    didUseCachedResponse_ = true;
    dispatchResponseHeaders(false);
    if (!executing_) return false;
    if (cancelled_) {
        fail(requestError(HTTPRequestCancelledErrorType, ""));
        return false;
    }
    totalBytesRead_ = body->length();
    if (transfer_->dataToDelegate) {
        callDelegate(didReceiveDataSelector_, body);
    } else if (downloadDestinationPath_) {
        makeParentFolder(downloadDestinationPath_->utf8());
        if (!body->writeToFile(downloadDestinationPath_, true)) {
            fail(requestError(HTTPFileManagementErrorType, "cannot write " + downloadDestinationPath_->utf8()));
            return false;
        }
    } else {
        responseData_ = NSMutableData::dataWithData(body);
    }
    finish();
    return true;
}

void HTTPCallDelegate(const Id& target, const SEL& selector, const Id& first, const Id& second) {
    if (!target || !selector || !target->respondsToSelector(selector)) return;
    if (NSClass::MethodWithArguments method = target->getClass()->methodWithArgumentsForSelector(selector)) {
        std::vector<Id> arguments(selector.numberOfArguments());
        if (!arguments.empty()) arguments[0] = first;
        if (arguments.size() > 1) arguments[1] = second;
        method(*target, arguments);
        return;
    }
    target->performSelector(selector, first);
}

void HTTPRequest::finish() {
    transfer_.reset();
    executing_ = false;
    finished_ = true;
    ended(true);
}

void HTTPRequest::fail(const Ref<NSError>& error) {
    transfer_.reset();
    error_ = error ? error : requestError(HTTPConnectionFailureErrorType, "");
    executing_ = false;
    finished_ = true;
    ended(false);
}

void HTTPRequest::cancelBeforeStart() {
    cancelled_ = true;
    fail(requestError(HTTPRequestCancelledErrorType, ""));
}

void HTTPRequest::ended(bool succeeded) {
    Ref<HTTPRequest> me = self<HTTPRequest>();
    callDelegate(succeeded ? didFinishSelector_ : didFailSelector_, nullptr);
    if (Ref<HTTPRequestQueue> queue = queue_.lock()) queue->requestEnded(me, succeeded, silent_);
}
