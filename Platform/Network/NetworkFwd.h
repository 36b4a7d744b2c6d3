#pragma once
// The names of the HTTP client without its definitions, for headers that only hold or pass its objects.
// A file that calls a class's members includes the class's own header.

class HTTPHeaders;
class HTTPRequest;
class HTTPRequestQueue;
class HTTPDownloadCache;
struct HTTPCacheEntryInfo;
