#pragma once
// What the property-list reading and writing sources share: libplist's tree in an owning handle, the
// nesting limit, and a view of a binary property list's bytes. NSPropertyListSerialization.cpp reads
// property lists; NSPropertyListSerializationWriting.cpp writes them.

#include <plist/plist.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace ns_property_list {

struct PlistFree {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistHandle = std::unique_ptr<void, PlistFree>;

inline constexpr int kMaximumDepth = 512;

// ---------------------------------------------------------------------------------------------------
// Binary property lists as bytes: "bplist00", the objects, a table of the objects' offsets and a
// 32-byte trailer. libplist reads and writes them; the code below looks at the bytes where libplist
// would lose information (the exact value of a date, the high bytes of an integer) or would not bound
// its work (nesting, shared objects, NUL characters that abort its string getters).

inline uint64_t bigEndian(const uint8_t* bytes, size_t size) {
    uint64_t value = 0;
    for (size_t i = 0; i < size; ++i) value = value << 8 | bytes[i];
    return value;
}

class BinaryPropertyList {
public:
    // false when the bytes have no well-formed trailer and offset table.
    bool open(const uint8_t* bytes, size_t length) {
        constexpr size_t kTrailer = 32;
        if (length < 8 + kTrailer || std::memcmp(bytes, "bplist00", 8) != 0) return false;
        bytes_ = bytes;
        end_ = length - kTrailer;
        const uint8_t* trailer = bytes + end_;
        offsetSize_ = trailer[6];
        referenceSize_ = trailer[7];
        count_ = bigEndian(trailer + 8, 8);
        top_ = bigEndian(trailer + 16, 8);
        table_ = bigEndian(trailer + 24, 8);
        if (offsetSize_ < 1 || offsetSize_ > 8 || referenceSize_ < 1 || referenceSize_ > 8) return false;
        return table_ <= end_ && count_ <= (end_ - table_) / offsetSize_ && top_ < count_;
    }

    uint64_t count() const { return count_; }
    uint64_t top() const { return top_; }
    // Where the object begins; 0 (the magic, never an object) when its offset points outside the objects.
    size_t offset(uint64_t object) const {
        uint64_t at = bigEndian(bytes_ + table_ + object * offsetSize_, offsetSize_);
        return at >= 8 && at < end_ ? static_cast<size_t>(at) : 0;
    }
    uint8_t marker(size_t at) const { return bytes_[at]; }
    // The number of elements of the object at `at` (bytes, UTF-16 units, references) and where they
    // begin: the marker's low half, or the integer object that follows it when that is 15.
    bool elements(size_t at, uint64_t& count, size_t& content) const {
        count = bytes_[at] & 0x0F;
        content = at + 1;
        if (count != 0x0F) return true;
        if (content >= end_ || (bytes_[content] & 0xF0) != 0x10 || (bytes_[content] & 0x0F) > 3) return false;
        size_t size = size_t{1} << (bytes_[content] & 0x0F);
        if (end_ - content - 1 < size) return false;
        count = bigEndian(bytes_ + content + 1, size);
        content += 1 + size;
        return true;
    }
    // Whether `count` items of `size` bytes from `content` lie inside the objects.
    bool fits(size_t content, uint64_t count, size_t size) const {
        return content <= end_ && count <= (end_ - content) / size;
    }
    uint64_t reference(size_t content, uint64_t index) const {
        return bigEndian(bytes_ + content + index * referenceSize_, referenceSize_);
    }
    size_t referenceSize() const { return referenceSize_; }
    const uint8_t* bytes() const { return bytes_; }

private:
    const uint8_t* bytes_ = nullptr;
    size_t end_ = 0;
    size_t offsetSize_ = 0, referenceSize_ = 0;
    uint64_t count_ = 0, top_ = 0, table_ = 0;
};

inline constexpr uint8_t kDateMarker = 0x33;
// An integer of 16 bytes, as an unsigned value above the signed 64-bit range is written (the first 8
// bytes zero); other integers take 1 to 8 bytes and are signed.
inline constexpr uint8_t kSixteenByteIntegerMarker = 0x14;

inline double doubleAt(const uint8_t* bytes) { return std::bit_cast<double>(bigEndian(bytes, 8)); }

}  // namespace ns_property_list
