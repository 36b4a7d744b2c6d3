/*
 * Keeps a budget's use in one atomic counter. tryCharge raises it by compare-and-swap only while
 * the total stays within the limit, and release lowers it but never below zero. A Charge holds its
 * budget and byte count and goes through these two calls whenever it grows, shrinks, moves or is
 * destroyed.
 */
#include "Platform/System/ResourceBudget.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

ResourceBudget::ResourceBudget(std::string name, size_t defaultLimit)
    : name_(std::move(name)), defaultLimit_(defaultLimit), limit_(defaultLimit) {}

void ResourceBudget::setLimit(size_t bytes) {
    limit_.store(bytes > 0 ? bytes : defaultLimit_, std::memory_order_relaxed);
}

size_t ResourceBudget::available() const {
    size_t budget = limit(), used = inUse();
    // When use exceeds a lowered limit, what is left is 0 rather than a wrapped value: a limit of
    // 100 with 120 in use gives 0.
    return budget - std::min(budget, used);
}

std::string ResourceBudget::doesNotFit(std::string_view what) const {
    return std::string(what) + " does not fit in what is left of " + name_ + " (" + std::to_string(available()) +
           " of " + std::to_string(limit()) + " bytes)";
}

bool ResourceBudget::tryCharge(size_t bytes) {
    size_t used = inUse_.load(std::memory_order_relaxed);
    do {
        size_t budget = limit();
        // Comparing against budget - used cannot overflow, as used + bytes could. With a limit of
        // 100 and 90 in use, 10 fits and 11 does not. A failed exchange reloads used and reads the
        // limit again.
        if (used > budget || bytes > budget - used) return false;
    } while (!inUse_.compare_exchange_weak(used, used + bytes, std::memory_order_relaxed));
    return true;
}

void ResourceBudget::release(size_t bytes) {
    size_t used = inUse_.load(std::memory_order_relaxed);
    // Releasing more than is in use stops at 0: releasing 50 with 30 in use leaves 0.
    while (!inUse_.compare_exchange_weak(used, used - std::min(used, bytes), std::memory_order_relaxed)) {
    }
}

ResourceBudget::Charge ResourceBudget::charge(size_t bytes) {
    if (!tryCharge(bytes)) return Charge();
    return Charge(this, bytes);
}

bool ResourceBudget::chargeTo(Charge& charge, size_t bytes) {
    if (!charge) return static_cast<bool>(charge = this->charge(bytes));
    return charge.resize(bytes);
}

bool ResourceBudget::chargeMore(Charge& charge, size_t bytes) {
    if (!charge) return static_cast<bool>(charge = this->charge(bytes));
    // The sum is checked first, so a request that would overflow size_t is refused rather than
    // wrapped.
    return bytes <= SIZE_MAX - charge.bytes() && charge.resize(charge.bytes() + bytes);
}

bool ResourceBudget::chargeRoom(Charge& charge, size_t room, size_t needed, size_t least, size_t most) {
    // For room 8000, needed 8100, least 4096 and most 10000, doubling gives 16000, which most caps
    // at 10000. If needed were 12000, the cap would become 12000.
    const size_t grown =
        std::min(std::max({needed, room > SIZE_MAX / 2 ? SIZE_MAX : room * 2, least}), std::max(needed, most));
    if (chargeTo(charge, grown)) return true;
    // Near the end of what is left, as much of the doubled room as fits: taking only what is needed would
    // grow (and copy) the buffer again for every further piece.
    const size_t held = charge.bytes(), left = available();
    const size_t fits = left > SIZE_MAX - held ? SIZE_MAX : held + left;
    // With 4096 held, 3000 left and 16000 wanted, the second try asks for 7096 bytes, and needed
    // is the last resort.
    return chargeTo(charge, std::max(needed, std::min(grown, fits))) || chargeTo(charge, needed);
}

ResourceBudget::Charge::Charge(Charge&& other) noexcept
    : budget_(std::exchange(other.budget_, nullptr)), bytes_(std::exchange(other.bytes_, 0)) {}

ResourceBudget::Charge& ResourceBudget::Charge::operator=(Charge&& other) noexcept {
    if (this != &other) {
        // The charge this one held is given back before it takes over the other's.
        reset();
        budget_ = std::exchange(other.budget_, nullptr);
        bytes_ = std::exchange(other.bytes_, 0);
    }
    return *this;
}

bool ResourceBudget::Charge::resize(size_t bytes) {
    if (!budget_) return false;
    if (bytes > bytes_) {
        // Growing charges only the difference: going from 100 to 150 bytes takes 50 more.
        if (!budget_->tryCharge(bytes - bytes_)) return false;
    } else {
        budget_->release(bytes_ - bytes);
    }
    bytes_ = bytes;
    return true;
}

void ResourceBudget::Charge::reset() {
    // A charge that was moved from has a null budget, so resetting it releases nothing.
    if (budget_) budget_->release(bytes_);
    budget_ = nullptr;
    bytes_ = 0;
}
