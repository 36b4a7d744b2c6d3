#pragma once
// What the encryption tests share: the test's environment with its own folder for files, and the text
// of raised exceptions.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Kestrel/Misc/KException.h"
#include "Platform/Foundation/Foundation.h"
#include "tests/Platform/CommonCrypto/CryptoTestSupport.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/VirtualTime.h"

// Files of a test lie in the folder around its home, removed when the test ends.
class TemporaryFolderTest : public VirtualTimeTest {
protected:
    std::string path(const std::string& name) const { return folder_ + "/" + name; }
    Ref<NSURL> url(const std::string& name) const { return NSURL::fileURLWithPath(ns(path(name))); }
    Ref<NSURL> write(const std::string& name, const std::string& bytes) const {
        EXPECT_TRUE(NSData::dataWithBytes(bytes.data(), bytes.size())->writeToFile(ns(path(name)), false));
        return url(name);
    }

    const std::string folder_ = environment.home().root();
};

// The reason of the exception of type E that the action raises; "(no exception)" when it raises none.
template <class E>
std::string reasonOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const E& e) {
        return e.reasonText();
    }
    return "(no exception)";
}

inline Ref<NSData> dataOf(const std::vector<uint8_t>& bytes) {
    return NSData::dataWithBytes(bytes.data(), bytes.size());
}

inline Ref<NSData> dataOf(std::string_view bytes) {
    return NSData::dataWithBytes(bytes.data(), bytes.size());
}
