// What the request's sources share: the credentials that worked, by host, for the session's requests, and
// the folders that downloads go into.
#include "Platform/Network/HTTPRequestTransfer.h"

#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>

#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/Network/HTTPRequest.h"

namespace http_request {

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

void makeParentFolder(const std::string& path) {
    std::error_code ignored;
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ignored);
}

}  // namespace http_request

using namespace http_request;

void HTTPRequest::clearSession() {
    std::lock_guard lock(session().mutex);
    session().byHost.clear();
}
