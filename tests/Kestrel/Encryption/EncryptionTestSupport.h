#pragma once
// What the encryption tests share: a fresh temporary folder per test and the text of raised exceptions.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <string>

#include "Kestrel/Misc/KException.h"
#include "Platform/CommonCrypto/CryptoTestSupport.h"
#include "Platform/Foundation/Foundation.h"

class TemporaryFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/kestrel-encryption-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string path(const std::string& name) const { return folder_ + "/" + name; }
    Ref<NSURL> url(const std::string& name) const { return NSURL::fileURLWithPath(ns(path(name))); }
    Ref<NSURL> write(const std::string& name, const std::string& bytes) const {
        EXPECT_TRUE(NSData::dataWithBytes(bytes.data(), bytes.size())->writeToFile(ns(path(name)), false));
        return url(name);
    }

    std::string folder_;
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
