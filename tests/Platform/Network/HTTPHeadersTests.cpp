// Reading answers' heads, and the cache's entry records.
#include <gtest/gtest.h>

#include "Platform/Foundation/Foundation.h"
#include "Platform/Foundation/NSJSONSerialization.h"
#include "Platform/Network/HTTPDownloadCache.h"
#include "Platform/Network/HTTPHeaders.h"
#include "tests/support/AllocatedBytes.h"

namespace {

TEST(HTTPHeaderParser, ReadsTheLastAnswersHead) {
    struct Case {
        const char* text;
        int status;
        std::vector<HTTPHeaders::Field> fields;
        bool complete;
    };
    const Case cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nX-A:  spaced  \r\n\r\n", 200,
         {{"Content-Type", "text/plain"}, {"X-A", "spaced"}}, true},
        {"HTTP/1.1 302 Found\r\nLocation: /b\r\n\r\nHTTP/1.1 200 OK\r\nX-B: 2\r\n\r\n", 302, {{"Location", "/b"}}, true},
        {"HTTP/1.1 100 Continue\r\n\r\n", 100, {}, true},
        {"HTTP/1.0 404 Not Found\nX-Folded: one\n two\n\t three\n\n", 404, {{"X-Folded", "one two three"}}, true},
        {"HTTP/2 204\r\nBad Name: x\r\n: empty\r\nno colon\r\nOk:\r\n", 204, {{"Ok", ""}}, false},
        {"HTTP/1.1 abc\r\n\r\n", 0, {}, true},
        {"Name: value\r\nOther: v\r\n\r\n", 0, {{"Name", "value"}, {"Other", "v"}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        HTTPHeaderParser parser = HTTPHeaderParser::parse(c.text);
        EXPECT_EQ(parser.statusCode(), c.status);
        EXPECT_EQ(parser.fields(), c.fields);
        EXPECT_EQ(parser.isComplete(), c.complete);
    }
    // Line by line, as libcurl gives them: a new status line forgets the earlier answer.
    HTTPHeaderParser parser;
    for (const char* line : {"HTTP/1.1 301 Moved\r\n", "Location: /x\r\n", "\r\n", "HTTP/1.1 200 OK\r\n", "X-B: 2\r\n",
                             "\r\n"}) {
        parser.addLine(line);
    }
    EXPECT_EQ(parser.statusCode(), 200);
    EXPECT_EQ(parser.fields(), (std::vector<HTTPHeaders::Field>{{"X-B", "2"}}));
}

// A head holds at most kHTTPMaximumHeaderFields fields: the parser refuses the next one, and a new answer's
// head (after a redirection) has the bound of its own. What the parser holds is within its own count, by
// which a request charges its head before it keeps a line.
TEST(HTTPHeaderParser, ReadsNoFieldPastTheBoundOfAHead) {
    auto head = [](size_t count) {
        std::string text = "HTTP/1.1 200 OK\r\n";
        for (size_t i = 0; i < count; ++i) text += "X-Field-" + std::to_string(i) + ": " + std::string(i % 40, 'v') + "\r\n";
        return text + "\r\n";
    };
    const size_t before = AllocatedBytes();
    HTTPHeaderParser within = HTTPHeaderParser::parse(head(kHTTPMaximumHeaderFields));
    EXPECT_LE(AllocatedBytes() - before, within.heldBytes());
    EXPECT_TRUE(within.isComplete());
    EXPECT_FALSE(within.hasTooManyFields());
    EXPECT_EQ(within.fields().size(), kHTTPMaximumHeaderFields);

    HTTPHeaderParser past = HTTPHeaderParser::parse(head(kHTTPMaximumHeaderFields + 1));
    EXPECT_FALSE(past.isComplete());
    EXPECT_TRUE(past.hasTooManyFields());
    EXPECT_EQ(past.fields().size(), kHTTPMaximumHeaderFields);

    HTTPHeaderParser lines;
    std::string text = head(kHTTPMaximumHeaderFields) + head(kHTTPMaximumHeaderFields);
    size_t refused = 0;
    for (size_t start = 0, end = 0; start < text.size(); start = end + 1) {
        end = text.find('\n', start);
        refused += lines.addLine(std::string_view(text).substr(start, end - start)) == HTTPHeaderParser::Line::Refused;
    }
    EXPECT_EQ(refused, 0u);
    EXPECT_EQ(lines.fields().size(), kHTTPMaximumHeaderFields);
    EXPECT_EQ(lines.addLine("X-Past: 1"), HTTPHeaderParser::Line::Ignored);  // after the head's end
}

TEST(HTTPHeaders, NamesCompareWithoutCaseAndLaterFieldsReplaceEarlierOnes) {
    auto headers = HTTPHeaders::headersWithFields({{"Set-Cookie", "a=1"}, {"X-N", "1"}, {"set-cookie", "b=2"}});
    EXPECT_EQ(headers->count(), 2u);
    EXPECT_EQ(headers->headerNamed("SET-COOKIE")->utf8(), "b=2");
    EXPECT_EQ(headers->objectForKey("Set-Cookie"), headers->headerNamed("set-cookie"));
    EXPECT_FALSE(headers->headerNamed("Missing"));
    EXPECT_EQ(headers->headerLines(), "Set-Cookie: b=2\r\nX-N: 1\r\n");

    // Many fields, all distinct or naming three names again and again in either case: what the headers
    // hold is within the count that a request charges for them.
    std::vector<HTTPHeaders::Field> distinct, repeated;
    for (int i = 0; i < 3000; ++i) {
        distinct.emplace_back("X-Field-" + std::to_string(i), "value " + std::to_string(i));
        repeated.emplace_back((i % 2 ? "x-name-" : "X-NAME-") + std::to_string(i % 3), std::to_string(i));
    }
    for (const auto* fields : {&distinct, &repeated}) {
        const size_t before = AllocatedBytes();
        Ref<HTTPHeaders> many = HTTPHeaders::headersWithFields(*fields);
        EXPECT_LE(AllocatedBytes() - before, NSJSONSerialization::memoryCostOfObject(many));
    }
    EXPECT_EQ(HTTPHeaders::headersWithFields(repeated)->headerLines(), "X-NAME-0: 2997\r\nx-name-1: 2998\r\nX-NAME-2: 2999\r\n");
}

TEST(HTTPCacheEntryInfo, TextReadsBackAndDamagedRecordsAreRefused) {
    HTTPCacheEntryInfo entry;
    entry.url = "http://127.0.0.1:8080/plan?x=1";
    entry.statusCode = 200;
    entry.storedTime = 1400000000.125;
    entry.expiryTime = 1400000600.5;
    entry.headers = {{"Content-Type", "application/json"}, {"ETag", "\"v1\""}};
    EXPECT_EQ(HTTPCacheEntryInfo::fromText(entry.text()), entry);
    entry.expiryTime.reset();
    EXPECT_EQ(HTTPCacheEntryInfo::fromText(entry.text()), entry);

    std::string good = entry.text();
    for (const std::string& damaged : std::vector<std::string>{
             "", good.substr(0, 30), "HTTPDownloadCache 2" + good.substr(19),
          "HTTPDownloadCache 1\nURL: x\nStatus: 2000\nStored: 1\nExpires: never\n\n",
          "HTTPDownloadCache 1\nURL: x\nStatus: 200\nStored: nan\nExpires: never\n\n",
          "HTTPDownloadCache 1\nURL: x\nStatus: 200\nStored: 1\nExpires: soon\n\n",
          "HTTPDownloadCache 1\nURL: x\nStatus: 200\nStored: 1\n\n",
          "HTTPDownloadCache 1\nURL: x\nURL: y\nStatus: 200\nStored: 1\nExpires: never\n\n"}) {
        SCOPED_TRACE(damaged);
        EXPECT_FALSE(HTTPCacheEntryInfo::fromText(damaged));
    }
}

}  // namespace
