// The store's answer to a product page request: the first eight bytes are the item identifier asked for
// (little-endian), the rest the answer's body. A page is given only for a JSON object whose "id" is that
// identifier, and an error for everything else.
#include <cstring>

#include "fuzz/FuzzHarnesses.h"
#include "Platform/Foundation/Foundation.h"
#include "Platform/StoreKit/SKStoreProductViewController.h"

namespace {
constexpr const char* kStoreAnswerName = "store_answer";
}  // namespace

int fuzzStoreAnswer(const uint8_t* data, size_t size) {
    if (size < 8) return 0;
    long long identifier = 0;
    std::memcpy(&identifier, data, sizeof identifier);
    Ref<NSError> error;
    Ref<NSDictionary> page = SKStoreProductPageFromAnswer(NSData::dataWithBytes(data + 8, size - 8), identifier, &error);
    FUZZ_CHECK(page || error, kStoreAnswerName, "no page and no error");
    FUZZ_CHECK(!page || identifier > 0, kStoreAnswerName, "a page for an identifier that is not above 0");
    return 0;
}
