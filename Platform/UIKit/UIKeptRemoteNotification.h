#pragma once
// A remote notification's payload that the program keeps beyond its delivery: until the person answers
// the alert it shows, or as the payload that launched the application. Every payload kept at once is
// charged to one named budget, "the remote notifications' memory" (kUIRemoteNotificationMemoryBudget by
// default), by its size as UIRemoteNotificationPayloadBytes counts it. A payload is charged once however
// many places keep it: each holds a UIKeptRemoteNotification of it, copies share the charge, and the last
// to go gives the bytes back. A payload that does not fit in what the budget has left is not kept (a log
// line), and its keeper drops it.
//
// Any thread.

#include <cstddef>
#include <memory>

#include "Platform/Foundation/NSObject.h"
#include "Platform/System/ResourceBudget.h"

// About four payloads of the largest that a file may hold (1 MiB), far above the few kilobytes of a real one.
inline constexpr size_t kUIRemoteNotificationMemoryBudget = size_t(4) << 20;

class UIKeptRemoteNotification {
public:
    UIKeptRemoteNotification() = default;

    // The budget of every payload kept at once.
    static ResourceBudget& memoryBudget();
    // The payload kept with its charge: shared with every other keep of the same payload, or new when the
    // payload fits. Empty, with a log line, when it does not (or the payload is nil).
    static UIKeptRemoteNotification keep(const Ref<NSDictionary>& payload);

    const Ref<NSDictionary>& payload() const { return payload_; }
    explicit operator bool() const { return payload_ != nullptr; }

private:
    struct Charged;
    Ref<NSDictionary> payload_;
    std::shared_ptr<Charged> charge_;
};

// The bytes that a payload takes, as the budget counts them: its texts' and data's bytes, and a fixed
// share for each object, entry and element.
size_t UIRemoteNotificationPayloadBytes(const Id& payload);
