#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "Platform/Foundation/Foundation.h"
#include "tests/support/TemporaryFolder.h"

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

// A path is bytes, not always UTF-8 text (a folder named in Latin-1, a name cut in the middle of a
// character): each comes back from a file URL, from the URL's text, and through the string's path methods
// byte for byte, and the file manager finds and removes the files that it lists.
TEST(URL, PathsInAnyBytesComeBackUnchanged) {
    const std::string paths[] = {
        "/home/Caf\xe9",          // Latin-1
        "/x/\xff\xfe/\x80",       // bytes that begin no character
        "/x/caf\xc3",             // a character cut short
        "/x/\xed\xa0\x80",        // a surrogate's encoding
        "/x/caf\xc3\xa9 %41?#;", // UTF-8, a space, a literal escape and URL delimiters
    };
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        Ref<NSURL> file = NSURL::fileURLWithPath(ns(path));
        ASSERT_TRUE(file);
        EXPECT_EQ(file->path()->utf8(), path);
        EXPECT_EQ(NSURL::URLWithString(file->absoluteString())->path()->utf8(), path);
        EXPECT_EQ(NSURL::fileURLWithPathIsDirectory(ns(path), true)->path()->utf8(), path);
        Ref<NSString> last = ns(path)->lastPathComponent();
        Ref<NSString> parent = ns(path)->stringByDeletingLastPathComponent();
        EXPECT_EQ(parent->stringByAppendingPathComponent(last)->utf8(), path);
        EXPECT_EQ(NSURL::fileURLWithPathIsDirectory(parent, true)->URLByAppendingPathComponent(last)->path()->utf8(),
                  path);
        EXPECT_EQ(file->lastPathComponent()->utf8(), last->utf8());
        EXPECT_EQ(as<NSString>(ns(path)->mutableCopy())->utf8(), path);
    }

    TemporaryFolder folder;
    const std::string names[] = {"Caf\xe9", "\xff\xfe", "caf\xc3\xa9"};
    for (const std::string& name : names) std::ofstream(folder.path() + "/" + name) << "x";
    Ref<NSFileManager> files = NSFileManager::defaultManager();
    Ref<NSArray> listed = files->contentsOfDirectoryAtURL(NSURL::fileURLWithPathIsDirectory(ns(folder.path()), true));
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->count(), std::size(names));
    for (const Id& item : *listed) {
        Ref<NSURL> url = as<NSURL>(item);
        EXPECT_TRUE(std::filesystem::is_regular_file(url->path()->utf8())) << url->path()->utf8();
        Ref<NSError> error;
        EXPECT_TRUE(files->removeItemAtURL(url, &error)) << url->path()->utf8();
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

// The examples of RFC 3986 section 5.4: the normal ones (5.4.1), then the abnormal ones (5.4.2), for a
// strict parser ("http:g" stands alone).
TEST(URL, ResolvesTheReferenceExamplesOfRFC3986) {
    const struct {
        const char* reference;
        const char* target;
    } examples[] = {
        {"g:h", "g:h"},
        {"g", "http://a/b/c/g"},
        {"./g", "http://a/b/c/g"},
        {"g/", "http://a/b/c/g/"},
        {"/g", "http://a/g"},
        {"//g", "http://g"},
        {"?y", "http://a/b/c/d;p?y"},
        {"g?y", "http://a/b/c/g?y"},
        {"#s", "http://a/b/c/d;p?q#s"},
        {"g#s", "http://a/b/c/g#s"},
        {"g?y#s", "http://a/b/c/g?y#s"},
        {";x", "http://a/b/c/;x"},
        {"g;x", "http://a/b/c/g;x"},
        {"g;x?y#s", "http://a/b/c/g;x?y#s"},
        {"", "http://a/b/c/d;p?q"},
        {".", "http://a/b/c/"},
        {"./", "http://a/b/c/"},
        {"..", "http://a/b/"},
        {"../", "http://a/b/"},
        {"../g", "http://a/b/g"},
        {"../..", "http://a/"},
        {"../../", "http://a/"},
        {"../../g", "http://a/g"},

        {"../../../g", "http://a/g"},
        {"../../../../g", "http://a/g"},
        {"/./g", "http://a/g"},
        {"/../g", "http://a/g"},
        {"g.", "http://a/b/c/g."},
        {".g", "http://a/b/c/.g"},
        {"g..", "http://a/b/c/g.."},
        {"..g", "http://a/b/c/..g"},
        {"./../g", "http://a/b/g"},
        {"./g/.", "http://a/b/c/g/"},
        {"g/./h", "http://a/b/c/g/h"},
        {"g/../h", "http://a/b/c/h"},
        {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
        {"g;x=1/../y", "http://a/b/c/y"},
        {"g?y/./x", "http://a/b/c/g?y/./x"},
        {"g?y/../x", "http://a/b/c/g?y/../x"},
        {"g#s/./x", "http://a/b/c/g#s/./x"},
        {"g#s/../x", "http://a/b/c/g#s/../x"},
        {"http:g", "http:g"},
    };
    auto base = NSURL::URLWithString(ns("http://a/b/c/d;p?q"));
    for (const auto& example : examples) {
        Ref<NSURL> url = NSURL::URLWithStringRelativeToURL(ns(example.reference), base);
        ASSERT_TRUE(url) << example.reference;
        EXPECT_EQ(url->absoluteString()->utf8(), example.target) << example.reference;
        EXPECT_TRUE(url->isEqual(NSURL::URLWithString(ns(example.target)))) << example.reference;
    }
}

// Beyond the table: the base's user and password, a host-relative image address as pages write them,
// the file and application schemes, and paths that would read back as another URL if written plainly.
TEST(URL, ResolutionKeepsTheBaseAuthorityAndOtherSchemes) {
    const struct {
        const char* base;
        const char* reference;
        const char* target;
    } cases[] = {
        {"https://user:pa%20ss@example.com:8443/ads/list.json?x=1", "img/a.png",
         "https://user:pa%20ss@example.com:8443/ads/img/a.png"},
        {"https://user:pa%20ss@example.com:8443/ads/list.json?x=1", "//cdn.example.net/x.png",
         "https://cdn.example.net/x.png"},
        {"https://example.com/a/b", "HTTP://other.example/./x/../y?z", "HTTP://other.example/y?z"},
        {"http://example.com", "g", "http://example.com/g"},
        {"http://example.com/a/b", "?#s", "http://example.com/a/b?#s"},
        {"file:///tmp/site/index.html", "../img/a.png", "file:///tmp/img/a.png"},
        {"kite://screen/settings/page", "../about#top", "kite://screen/about#top"},
        {"kite:settings/page", "about", "kite:settings/about"},
        {"kite:a/b", "..//g", "kite:/.//g"},
        {"b", "./c:d", "./c:d"},
    };
    for (const auto& c : cases) {
        Ref<NSURL> url = NSURL::URLWithStringRelativeToURL(ns(c.reference), NSURL::URLWithString(ns(c.base)));
        ASSERT_TRUE(url) << c.base << " " << c.reference;
        EXPECT_EQ(url->absoluteString()->utf8(), c.target) << c.base << " " << c.reference;
    }
    auto noAuthority = NSURL::URLWithStringRelativeToURL(ns("..//g"), NSURL::URLWithString(ns("kite:a/b")));
    EXPECT_EQ(noAuthority->host(), nullptr);
    EXPECT_EQ(noAuthority->path()->utf8(), "/.//g");
    auto noScheme = NSURL::URLWithStringRelativeToURL(ns("./c:d"), NSURL::URLWithString(ns("b")));
    EXPECT_EQ(noScheme->scheme(), nullptr);
    EXPECT_EQ(NSURL::URLWithStringRelativeToURL(ns("a b"), NSURL::URLWithString(ns("http://a/"))), nullptr);
    EXPECT_EQ(NSURL::URLWithStringRelativeToURL(ns("../g"), nullptr)->absoluteString()->utf8(), "../g");
}
