// What the request's sources share: the credentials that worked, by host, for the session's requests, and
// the folders and files that downloads go into.
#include "Platform/Network/HTTPRequestTransfer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>

#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/Network/HTTPRequest.h"
#include "Platform/System/ApplicationHome.h"

namespace http_request {

// Created on first use and never deleted, so it stays usable through exit; byHost is read and
// changed only under its mutex.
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
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) ApplicationHome::makeFolder(parent.string());
}

// O_NOFOLLOW refuses a symbolic link as the last path part, and O_NONBLOCK keeps a named pipe from
// blocking the open; anything that isn't a regular file then fails with EINVAL. Appending
// continues a partial file, otherwise the file is truncated, and new files get mode 0600.
// errorNumber is set only on failure.
FILE* openFileForDownload(const std::string& path, bool append, int& errorNumber) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW | (append ? O_APPEND : O_TRUNC),
                    0600);
    if (fd < 0) {
        errorNumber = errno;
        return nullptr;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        errorNumber = EINVAL;
        return nullptr;
    }
    FILE* file = ::fdopen(fd, append ? "ab" : "wb");
    if (!file) {
        errorNumber = errno;
        ::close(fd);
    }
    return file;
}

Ref<NSError> fileWriteError(const Ref<NSURL>& url, const std::string& path, int errorNumber) {
    std::string reason = "cannot write " + path;
    // An errorNumber of 0 leaves out the system's reason.
    if (errorNumber != 0) reason += ": " + std::string(std::strerror(errorNumber));
    return loggedRequestError(url, HTTPFileManagementErrorType, reason);
}

}  // namespace http_request

using namespace http_request;

void HTTPRequest::clearSession() {
    // Taken under the same lock that prepareTransfer holds while looking up credentials.
    std::lock_guard lock(session().mutex);
    session().byHost.clear();
}
