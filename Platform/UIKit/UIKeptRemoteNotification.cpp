/*
 * Charges each kept payload to one process-wide budget at most once at a time. A map from the
 * dictionary's address to a weak reference to its shared charge lets a later keep of the same live
 * dictionary join the existing charge. Only a payload with no live charge is measured and charged
 * anew.
 */
#include "Platform/UIKit/UIKeptRemoteNotification.h"

#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSString.h"

// The charge of one payload, shared by every keep of it.
struct UIKeptRemoteNotification::Charged {
    // Shared through shared_ptr, so the Charge is destroyed with the last keep that holds it.
    ResourceBudget::Charge charge;
};

namespace {
// What one object, and one element or entry of a collection, takes beyond its bytes.
constexpr size_t kPayloadObjectBytes = 32;
// For {"aps": {"alert": "Hi"}} the count is 64 for each dictionary, 35 for "aps", 37 for "alert"
// and 34 for "Hi", which is 234 bytes.
constexpr size_t kPayloadElementBytes = 16;

// Guards the map of kept payloads, so two threads keeping one payload cannot both charge it.
std::mutex keptPayloadsMutex;
}  // namespace

ResourceBudget& UIKeptRemoteNotification::memoryBudget() {
    // Never freed, so the budget outlives the destruction of statics.
    static auto* budget = new ResourceBudget("the remote notifications' memory", kUIRemoteNotificationMemoryBudget);
    return *budget;
}

UIKeptRemoteNotification UIKeptRemoteNotification::keep(const Ref<NSDictionary>& payload) {
    if (!payload) return {};
    // The payloads kept now, by object: a payload is charged once, whoever keeps it.
    static auto* kept = new std::map<const NSDictionary*, std::weak_ptr<Charged>>;
    UIKeptRemoteNotification result;
    size_t bytes = 0;
    {
        std::lock_guard lock(keptPayloadsMutex);
        // Prunes expired entries first. A live entry's dictionary is still held by the keep that
        // owns its charge, so its address cannot belong to another dictionary.
        std::erase_if(*kept, [](const auto& entry) { return entry.second.expired(); });
        if (auto found = kept->find(payload.get()); found != kept->end()) result.charge_ = found->second.lock();
        if (!result.charge_) {
            // Measured only when a new charge is needed, and inside the lock, so a shared payload
            // is never counted twice.
            bytes = UIRemoteNotificationPayloadBytes(payload);
            // A charge that is false means the budget's remainder is too small. Nothing is
            // recorded then, so a later keep of the same payload tries again.
            if (ResourceBudget::Charge charge = memoryBudget().charge(bytes)) {
                result.charge_ = std::make_shared<Charged>(Charged{std::move(charge)});
                (*kept)[payload.get()] = result.charge_;
            }
        }
    }
    if (!result.charge_) {
        NSLog("%s; it is dropped",
              memoryBudget().doesNotFit("A remote notification's payload of " + std::to_string(bytes) + " bytes"));
        return {};
    }
    // The payload is set only on success, so operator bool tells a kept payload from a dropped
    // one.
    result.payload_ = payload;
    return result;
}

size_t UIRemoteNotificationPayloadBytes(const Id& payload) {
    size_t bytes = 0;
    std::vector<Id> pending{payload};
    while (!pending.empty()) {
        Id value = std::move(pending.back());
        pending.pop_back();
        // A nil value, or a nil element, adds nothing.
        if (!value) continue;
        bytes += kPayloadObjectBytes;
        if (auto text = as<NSString>(value)) {
            bytes += text->utf8().size();
        } else if (auto data = as<NSData>(value)) {
            bytes += data->length();
        } else if (auto array = as<NSArray>(value)) {
            bytes += kPayloadElementBytes * array->count();
            // An explicit stack instead of recursion, so deep nesting cannot overflow the call
            // stack; the visiting order does not change the sum. A value of any other type, such
            // as a number, adds only its object share.
            for (const Id& element : *array) pending.push_back(element);
        } else if (auto dictionary = as<NSDictionary>(value)) {
            // Each entry counts two element shares, one for its key and one for its value.
            bytes += 2 * kPayloadElementBytes * dictionary->count();
            for (const auto& [key, element] : *dictionary) {
                pending.push_back(key);
                pending.push_back(element);
            }
        }
    }
    return bytes;
}
