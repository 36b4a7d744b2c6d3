#include <gtest/gtest.h>

#include "Platform/Foundation/Foundation.h"

TEST(URL, PartsOfTheText) {
    auto url = NSURL::URLWithString(ns("https://user:pa%20ss@example.com:8443/a/b%20c.json?x=1&y=2#top"));
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme()->utf8(), "https");
    EXPECT_EQ(url->user()->utf8(), "user");
    EXPECT_EQ(url->password()->utf8(), "pa ss");
    EXPECT_EQ(url->host()->utf8(), "example.com");
    EXPECT_EQ(url->port()->intValue(), 8443);
    EXPECT_EQ(url->path()->utf8(), "/a/b c.json");
    EXPECT_EQ(url->pathExtension()->utf8(), "json");
    EXPECT_EQ(url->query()->utf8(), "x=1&y=2");
    EXPECT_EQ(url->fragment()->utf8(), "top");
    EXPECT_FALSE(url->isFileURL());
}

TEST(URL, InvalidTextGivesNil) {
    const char* bad[] = {"http://exa mple.com", "1http://x", "http://host:80a/", "caf\u00e9"};
    for (const char* text : bad) EXPECT_EQ(NSURL::URLWithString(ns(text)), nullptr) << text;
    EXPECT_EQ(NSURL::URLWithString(nullptr), nullptr);
}

TEST(URL, FileURLsAndRelativeResolution) {
    auto file = NSURL::fileURLWithPath(ns("/tmp/a b/c.txt"));
    EXPECT_EQ(file->absoluteString()->utf8(), "file:///tmp/a%20b/c.txt");
    EXPECT_TRUE(file->isFileURL());
    EXPECT_EQ(file->path()->utf8(), "/tmp/a b/c.txt");
    EXPECT_EQ(NSURL::fileURLWithPathIsDirectory(ns("/tmp"), true)->absoluteString()->utf8(), "file:///tmp/");
    EXPECT_EQ(NSURL::fileURLWithPathIsDirectory(ns("/tmp"), true)->URLByAppendingPathComponent(ns("x y"))
                  ->absoluteString()
                  ->utf8(),
              "file:///tmp/x%20y");
    auto base = NSURL::URLWithString(ns("http://example.com:81/dir/page.html"));
    EXPECT_EQ(NSURL::URLWithStringRelativeToURL(ns("other.html?q=1"), base)->absoluteString()->utf8(),
              "http://example.com:81/dir/other.html?q=1");
    EXPECT_EQ(NSURL::URLWithStringRelativeToURL(ns("/root"), base)->absoluteString()->utf8(),
              "http://example.com:81/root");
}
