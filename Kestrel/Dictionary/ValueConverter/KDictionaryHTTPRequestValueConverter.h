#pragma once
// HTTP requests: a request itself; a dictionary as a new request for its "URL" (any form of an NSURL
// value) with each setting that is present applied in a fixed order (headers, body, credentials, proxy,
// persistence, download files, delegate selectors, time-out, method, progress, encoding, compression,
// resumption, userInfo, body file, HTTP/1.0, redirections, certificates, authentication schemes and
// dialogs, retries, persistent connections, cache). The request is built, never started. Its files
// ("downloadDestinationPath", "temporaryFileDownloadPath") are taken resolved inside the application's
// home, and the body's ("postBodyFilePath"), which is sent, inside the bundle or the home's Library/Caches
// only (KDictionaryFileAccess::Sending); a description naming one elsewhere gives nil.

#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"

class KDictionaryHTTPRequestValueConverter : public KDictionaryValueConverter {
    K_CLASS(KDictionaryHTTPRequestValueConverter, KDictionaryValueConverter)

protected:
    KDictionaryHTTPRequestValueConverter() = default;
    void convertValue() override;
};
