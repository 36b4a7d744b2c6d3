/*
 * Sets up a libcurl easy handle for one run of an HTTPRequest and serves libcurl's callbacks while
 * it transfers. prepareTransfer rebuilds the transfer state, keeping any cached entry that
 * cacheUse chose to ask about. It sets the URL, body, method, header fields, credentials, proxy,
 * TLS, redirect and connection options, and makes the request the data of every callback. The free
 * callbacks cast that data back and reach the request's members through HTTPRequestCallbacks.
 * Header lines feed the transfer's parser; the first body bytes fix the status and headers and
 * dispatch them, after which each chunk is checked against the body limit and goes to the
 * delegate, the download file or memory, with memory charged to a budget before it is held.
 */
#include "Platform/Network/HTTPRequestTransfer.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSJSONSerialization.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/Network/HTTPHeaders.h"
#include "Platform/Network/HTTPRequestQueue.h"
#include "Platform/System/PlatformClock.h"
#include "Platform/System/ResourceBudget.h"

using namespace http_request;

namespace {

// Works on an uppercased copy, so part must be given in capitals: "socks5" contains "SOCKS".
bool caseInsensitiveContains(std::string text, std::string_view part) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text.find(part) != std::string::npos;
}

// Matches the scheme name in any case. An unknown or null scheme gives Basic when credentials go
// before any challenge, and otherwise lets libcurl pick from whatever the server's challenge
// offers.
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
    // A window of 15 + 16 makes zlib write a gzip wrapper rather than a zlib one.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        return std::nullopt;
    }
    // Sized by deflateBound so one Z_FINISH call can hold the whole output; anything short of
    // Z_STREAM_END gives no result.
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

// Accepts digits only, with no sign or space, and not empty text: "123" gives 123 and "12a"
// nothing. Each step is refused if it could overflow, so a value just below the type's largest may
// be refused too.
std::optional<unsigned long long> decimal(const Ref<NSString>& text) {
    if (!text || text->utf8().empty()) return std::nullopt;
    unsigned long long value = 0;
    for (char c : text->utf8()) {
        if (c < '0' || c > '9' || value > (~0ULL - 9) / 10) return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value;
}

}  // namespace

// libcurl's callbacks, each with the request as its data.
namespace {

size_t headerCallback(char* bytes, size_t size, size_t count, void* request);
size_t writeCallback(char* bytes, size_t size, size_t count, void* request);
size_t readCallback(char* buffer, size_t size, size_t count, void* request);
int seekCallback(void* request, curl_off_t offset, int origin);
int progressCallback(void* request, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded);

}  // namespace

// Reaches the request's members for the free callbacks. A header line is taken whole or refused,
// and any count other than the line's length makes libcurl abort the transfer.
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
    // Returning 0 instead of length makes libcurl stop with a write error.
    return HTTPRequestCallbacks::body(*static_cast<HTTPRequest*>(request), bytes, length) ? length : 0;
}
size_t readCallback(char* buffer, size_t size, size_t count, void* request) {
    return HTTPRequestCallbacks::send(*static_cast<HTTPRequest*>(request), buffer, size * count);
}
int seekCallback(void* request, curl_off_t offset, int origin) {
    // Only seeks from the start are served; CANTSEEK lets libcurl try to manage without one.
    if (origin != SEEK_SET) return CURL_SEEKFUNC_CANTSEEK;
    return HTTPRequestCallbacks::seek(*static_cast<HTTPRequest*>(request), offset) ? CURL_SEEKFUNC_OK
                                                                                   : CURL_SEEKFUNC_FAIL;
}
int progressCallback(void* request, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
    // Bytes in both directions are summed, so movement either way counts as activity.
    return HTTPRequestCallbacks::progress(*static_cast<HTTPRequest*>(request), downloaded + uploaded);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Preparing a transfer

bool HTTPRequest::prepareTransfer(bool synchronous) {
    // Keeps the cached entry that cacheUse chose to ask about, then replaces all other transfer
    // state.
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
    // Limited to http and https for redirects too, so a Location can't switch the transfer to
    // another protocol.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // Keeps libcurl from using signals, which a program with several threads can't share with it.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t.errorText);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &headerCallback);
    // The request itself is the data of every callback, so it must stay at this address while the
    // handle is in use.
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &writeCallback);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);

    // The body.
    bool hasBody = false;
    if (postBodyFilePath_) {
        // Streams only uncompressed bodies, because compression needs the whole body in memory.
        if (shouldStreamPostDataFromDisk_ && !shouldCompressRequestBody_) {
            // Only a regular file streams: opened without blocking, a named pipe is refused here rather than
            // holding the request (and the run loop) until a writer comes.
            int fd = ::open(postBodyFilePath_->UTF8String(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
            struct stat info {};
            // fdopen takes over the descriptor, so it is closed here only when fdopen wasn't
            // reached or failed.
            if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || !(t.bodyFile = ::fdopen(fd, "rb"))) {
                if (fd >= 0) ::close(fd);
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
            // The whole file is charged to the response memory budget before it is kept, and is
            // refused if it would pass the budget.
            if (!(t.bodyCharge = responseDataMemoryBudget().charge(contents->length()))) {
                error_ = requestError(HTTPFileManagementErrorType, bodyOverBudgetReason("the body file"));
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
        // The compressed length becomes the declared one: a 10 000-byte body that compresses to 1
        // 200 bytes is sent as 1 200.
        t.headerList = curl_slist_append(t.headerList, "Content-Encoding: gzip");
    }
    // A streamed file keeps its size from fstat; otherwise the length is the kept body's, which is
    // 0 when there is no body.
    if (!t.bodyFile) postLength_ = t.body.size();

    std::string method = requestMethod_ ? requestMethod_->utf8() : "GET";
    // A GET with a body is sent as POST, and the request's method stays POST afterwards.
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
        // A length stated up front makes libcurl send Content-Length rather than chunks.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(postLength_));
        curl_easy_setopt(easy, CURLOPT_READFUNCTION, &readCallback);
        curl_easy_setopt(easy, CURLOPT_READDATA, this);
        // Lets libcurl rewind the body when it must send it again.
        curl_easy_setopt(easy, CURLOPT_SEEKFUNCTION, &seekCallback);
        curl_easy_setopt(easy, CURLOPT_SEEKDATA, this);
        // PUT, PATCH and other verbs with a body keep the POST upload setup under their own name.
        if (method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    } else {
        // Other methods without a body, such as DELETE, go out bodiless under their own name.
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    }

    // The head: the caller's fields; no "Expect: 100-continue", whose wait is a timer of its own.
    for (const auto& [name, value] : headers_) {
        // An empty value is written as "Name;", libcurl's form for sending a field with no value;
        // "Name:" would remove the field instead.
        std::string field = name->utf8() + (value->length() > 0 ? ": " + value->utf8() : ";");
        t.headerList = curl_slist_append(t.headerList, field.c_str());
    }
    // A field with no value removes libcurl's own Expect header.
    t.headerList = curl_slist_append(t.headerList, "Expect:");
    // A cache entry being asked about turns the request conditional, using the entry's ETag and
    // Last-Modified.
    if (t.askedAbout) {
        Ref<HTTPHeaders> cached = HTTPHeaders::headersWithFields(t.askedAbout->headers);
        if (Ref<NSString> tag = cached->headerNamed("ETag")) {
            t.headerList = curl_slist_append(t.headerList, ("If-None-Match: " + tag->utf8()).c_str());
        }
        if (Ref<NSString> modified = cached->headerNamed("Last-Modified")) {
            t.headerList = curl_slist_append(t.headerList, ("If-Modified-Since: " + modified->utf8()).c_str());
        }
    }
    // The list is owned by the transfer and must outlive the handle's use of it.
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t.headerList);

    // Credentials: the request's own, else those the session keeps for the host.
    if (username_) {
        // A domain joins the name with a backslash: domain CORP and user name ops give CORP\ops.
        t.credentialsUser = domain_ && domain_->length() > 0 ? domain_->utf8() + "\\" + username_->utf8() : username_->utf8();
        t.credentialsPassword = password_ ? password_->utf8() : "";
        t.usedOwnCredentials = true;
    } else if (useSessionPersistence_) {
        std::lock_guard lock(session().mutex);
        auto it = session().byHost.find(hostKey(url_));
        // byHost pairs each host key with a user and password; the lock is held only while they
        // are copied out.
        if (it != session().byHost.end()) std::tie(t.credentialsUser, t.credentialsPassword) = it->second;
    }
    // An empty user name sets no credentials, so a session entry with one is ignored.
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
        // SOCKS is looked for before HTTPS, and any other or empty type gives an HTTP proxy;
        // SOCKS5_HOSTNAME leaves name lookup to the proxy.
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
    // Level 2 also checks that the certificate names the host.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, validatesSecureCertificate_ ? 2L : 0L);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, shouldRedirect_ ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy, CURLOPT_POSTREDIR,
                     shouldUseRFC2616RedirectBehaviour_ ? long(CURL_REDIR_POST_301 | CURL_REDIR_POST_302) : 0L);
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, useHTTPVersionOne_ ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1);
    if (!shouldAttemptPersistentConnection_) {
        // The transfer neither takes a pooled connection nor leaves its own for others.
        curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
        curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
    } else if (persistentConnectionTimeoutSeconds_ > 0) {
        // In whole seconds, capped at 1e9 so the cast to long can't overflow: 120.7 becomes 120.
        curl_easy_setopt(easy, CURLOPT_MAXAGE_CONN,
                         static_cast<long>(std::min(persistentConnectionTimeoutSeconds_, 1e9)));
    }
    // An empty list offers every encoding libcurl supports, and libcurl undoes the encoding before
    // the body callback sees it.
    if (allowCompressedResponse_) curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");

    // A download that may resume asks for what its temporary file lacks.
    if (downloadDestinationPath_ && allowResumeForFileDownloads_) {
        struct stat info {};
        Ref<NSString> temporary = temporaryFileDownloadPath();
        // Asks only for the bytes after the partial file's end; an empty or absent file downloads
        // from the start.
        if (::stat(temporary->UTF8String(), &info) == 0 && info.st_size > 0) {
            partialDownloadSize_ = static_cast<unsigned long long>(info.st_size);
            curl_easy_setopt(easy, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(info.st_size));
        }
    }

    if (synchronous) {
        // Only synchronous runs need the progress callback; asynchronous ones are timed by
        // armTimeOut's timer.
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &progressCallback);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
    }
    Id delegate = delegate_.lock();
    // Decided once per transfer: when the delegate takes the data, the body is neither kept nor
    // written to a file.
    t.dataToDelegate = delegate && didReceiveDataSelector_ && delegate->respondsToSelector(didReceiveDataSelector_);
    t.lastActivity = PlatformClock::monotonicNow();
    t.lastRealActivity = Clock::now();
    return true;
}

// ---------------------------------------------------------------------------------------------------
// libcurl's callbacks

void HTTPRequest::markActivity() {
    // Each mode moves only its own clock's mark, the one its time-out is checked against.
    Transfer& t = *transfer_;
    if (t.synchronous) {
        t.lastRealActivity = Clock::now();
    } else {
        t.lastActivity = PlatformClock::monotonicNow();
    }
}

// Any non-zero return makes libcurl abort the perform.
int HTTPRequestCallbacks::progress(HTTPRequest& r, long long bytes) {
    // Synchronous transfers only: their time-out runs on the real clock, and another thread may cancel.
    HTTPRequest::Transfer& t = *r.transfer_;
    if (r.cancelled_) return 1;
    if (r.deadlinePassed(true)) {
        t.pastDeadline = true;
        return 1;
    }
    auto now = Clock::now();
    // Only a change in the byte count is activity, since libcurl also calls this while idle. With
    // a 10-second time-out and nothing moved since 0, a call at 10.5 aborts.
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
    Transfer& t = *transfer_;
    // Charged first for the most that the line may make the parser hold, then for what it holds.
    if (!responseDataMemoryBudget().chargeTo(t.headCharge, t.parser.heldBytesWith(line))) {
        t.refusedHead = bodyOverBudgetReason("its head");
        return false;
    }
    if (t.parser.addLine(line) == HTTPHeaderParser::Line::Refused) {
        t.refusedHead = "its head has more than " + std::to_string(kHTTPMaximumHeaderFields) + " fields";
        return false;
    }
    // Shrinks the charge to what the parser now holds, releasing the first estimate's surplus.
    t.headCharge.resize(t.parser.heldBytes());
    return true;
}

bool HTTPRequest::receiveBody(const char* bytes, size_t length) {
    if (cancelled_) return false;
    markActivity();
    Transfer& t = *transfer_;
    // The first body bytes fix the status and headers and tell the delegate and queue before any
    // body goes anywhere.
    if (!t.headersDispatched) {
        if (!takeResponseHead()) return false;
        dispatchResponseHeaders(true);
        // Those callbacks may cancel or end the transfer, which would leave t dangling, so nothing
        // touches t after this check.
        if (cancelled_ || !transfer_) return false;
    }
    // Counted as libcurl hands the body over, its content encoding undone: a small compressed answer
    // cannot grow past the limit in memory or on disk.
    if (totalBytesRead() + length > bodyLimit()) {
        t.tooLarge = true;
        return false;
    }
    totalBytesRead_ += length;
    if (t.dataToDelegate) {
        callDelegate(didReceiveDataSelector_, NSData::dataWithBytes(bytes, length));
        if (cancelled_) return false;
    } else if (t.downloadingToFile) {
        // A full disk or a file size limit fails the write (EFBIG once SIGXFSZ is ignored): the request
        // fails, and its partial file is removed where it ends.
        if (!t.downloadFile || std::fwrite(bytes, 1, length, t.downloadFile) != length) {
            // errno is read right after the failed write; with no file it is 0.
            t.failedWrite(t.downloadFile ? errno : 0);
            return false;
        }
    } else if (!keepBodyBytes(bytes, length)) {
        t.overBudget = true;
        return false;
    }
    // The queue hears of each accepted chunk as bytes received, none sent.
    if (Ref<HTTPRequestQueue> queue = queue_.lock()) queue->requestTransferredBytes(*this, length, 0);
    return true;
}

bool HTTPRequest::keepBodyBytes(const char* bytes, size_t length) {
    if (!responseData_) responseData_ = NSMutableData::data();
    std::vector<uint8_t>& body = responseData_->mutableVector();
    const size_t needed = body.size() + length;
    if (needed > body.capacity()) {
        // Grown by doubling, never past the body's limit, and charged first.
        const size_t most = size_t(std::min<unsigned long long>(bodyLimit(), SIZE_MAX));
        if (!responseDataMemoryBudget().chargeRoom(responseDataCharge_, body.capacity(), needed, size_t{1} << 12, most)) {
            return false;
        }
        // Reserved to exactly what the charge now covers, so capacity and charge agree: growing
        // from 4 096 bytes to hold 5 000 reaches 8 192 when the limit and budget allow.
        body.reserve(responseDataCharge_.bytes());
    }
    body.insert(body.end(), bytes, bytes + length);
    return true;
}

size_t HTTPRequest::sendBody(char* buffer, size_t length) {
    // Aborting from the read callback ends the transfer with an error.
    if (cancelled_) return CURL_READFUNC_ABORT;
    markActivity();
    Transfer& t = *transfer_;
    size_t count = 0;
    if (t.bodyFile) {
        count = std::fread(buffer, 1, length, t.bodyFile);
        if (count == 0 && std::ferror(t.bodyFile)) return CURL_READFUNC_ABORT;
    } else {
        // seekBody keeps bodyOffset within the body, so the remaining count can't go negative; a
        // count of 0 tells libcurl the body is done.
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
    // Negative offsets are refused, and so are offsets past the end of an in-memory body.
    if (offset < 0) return false;
    // A body sent again (after a redirection or an authentication challenge) counts once.
    totalBytesSent_ = static_cast<unsigned long long>(offset);
    if (t.bodyFile) return std::fseek(t.bodyFile, static_cast<long>(offset), SEEK_SET) == 0;
    if (static_cast<size_t>(offset) > t.body.size()) return false;
    t.bodyOffset = static_cast<size_t>(offset);
    return true;
}

unsigned long long HTTPRequest::bodyLimit() const {
    // A file download is held to maximumDownloadFileSize_; a body kept in memory or passed to the
    // delegate is held to maximumResponseDataSize_.
    return transfer_ && transfer_->downloadingToFile ? maximumDownloadFileSize_ : maximumResponseDataSize_;
}

bool HTTPRequest::takeResponseHead() {
    Transfer& t = *transfer_;
    const HTTPHeaderParser& parser = t.parser;
    responseStatusCode_ = parser.statusCode();
    const std::string& line = parser.statusLine();
    // The reason phrase follows the second space: "HTTP/1.1 404 Not Found" gives "Not Found",
    // while "HTTP/2 200" gives none.
    size_t reason = line.find(' ', line.find(' ') + 1);
    responseStatusMessage_ = reason == std::string::npos ? nullptr : NSString::stringWithUTF8String(line.substr(reason + 1));
    if (!keepResponseHeaders(parser.headers())) {
        t.refusedHead = bodyOverBudgetReason("its head");
        return false;
    }
    std::optional<unsigned long long> length = decimal(responseHeaders_->headerNamed("Content-Length"));
    // A missing or malformed Content-Length counts as 0.
    contentLength_ = length.value_or(0);
    return true;
}

bool HTTPRequest::keepResponseHeaders(Ref<HTTPHeaders> headers) {
    // Cleared first so a refused charge leaves neither headers nor a charge.
    responseHeaders_ = nullptr;
    if (!responseDataMemoryBudget().chargeTo(responseHeadersCharge_, NSJSONSerialization::memoryCostOfObject(headers))) {
        responseHeadersCharge_.reset();
        return false;
    }
    responseHeaders_ = std::move(headers);
    return true;
}

void HTTPRequest::dispatchResponseHeaders(bool openDownloadFile) {
    Transfer& t = *transfer_;
    t.headersDispatched = true;
    bool success = responseStatusCode_ >= 200 && responseStatusCode_ < 300;
    // Only a 206 answer continues a partial file; any other answer restarts the file, truncated.
    // With 4 000 bytes on disk and a 206 of 6 000, contentLength_ becomes 10 000.
    if (responseStatusCode_ != 206) partialDownloadSize_ = 0;
    contentLength_ += partialDownloadSize_;
    // Only a successful answer's body goes to the file: an error page never replaces a download.
    if (openDownloadFile && downloadDestinationPath_ && success && !t.dataToDelegate) {
        std::string path = temporaryFileDownloadPath()->utf8();
        makeParentFolder(path);
        int errorNumber = 0;
        // A failed open is recorded on the transfer, and the next body write then fails on the
        // null file.
        t.downloadFile = openFileForDownload(path, partialDownloadSize_ > 0, errorNumber);
        t.downloadingToFile = true;
        if (!t.downloadFile) t.failedWrite(errorNumber);
    }
    // Keeps the request alive across the delegate and queue calls.
    Ref<HTTPRequest> me = self<HTTPRequest>();
    callDelegate(didReceiveResponseHeadersSelector_, responseHeaders_);
    // silent_, set by clearDelegatesAndCancel, keeps this notice from the queue.
    if (Ref<HTTPRequestQueue> queue = queue_.lock(); queue && !silent_) queue->requestReceivedResponseHeaders(me);
}
