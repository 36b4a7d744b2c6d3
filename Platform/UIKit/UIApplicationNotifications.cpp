// The application's remote notifications: the device token, kept in the Library for the device's life, and
// the payloads given to the program.
#include "Platform/UIKit/UIApplication.h"

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "Platform/CommonCrypto/CommonRandom.h"
#include "Platform/Foundation/KeptFile.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSJSONSerialization.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/System/ApplicationHome.h"
#include "Platform/UIKit/UIKitClasses.h"

namespace {
constexpr size_t kDeviceTokenLength = 32;
// The token's file is read only up to this: a longer one holds no token.
constexpr size_t kDeviceTokenFileLimit = 1024;
// A payload file larger than this is not a notification's.
constexpr std::streamsize kMaximumPayloadFileSize = 1 << 20;
}  // namespace

constexpr ApplicationHome::KeptPlace kDeviceTokenFile("Library/RemoteNotificationDeviceToken");

Ref<NSData> UIApplication::remoteNotificationDeviceToken() {
    KeptFile file(kDeviceTokenFile.path(), kDeviceTokenFileLimit, "The device token");
    bool unavailable = false;
    if (Ref<NSData> kept = file.read(&unavailable)) {
        if (kept->length() == kDeviceTokenLength) return kept;
        file.setAside("it is not a token of " + std::to_string(kDeviceTokenLength) + " bytes");
    }
    // Made once: a new device's token, kept for the device's life (not in place of one that cannot be
    // read now).
    std::vector<uint8_t> token(kDeviceTokenLength);
    if (CCRandomGenerateBytes(token.data(), token.size()) != 0) return nullptr;
    Ref<NSData> data = NSData::dataWithVector(std::move(token));
    if (!unavailable) file.write(data, 0600);
    return data;
}

void UIApplication::registerForRemoteNotificationTypes(NSUInteger types) {
    remoteNotificationTypes_ = types;
    Weak<UIApplication> weak = weakSelf<UIApplication>();
    NSRunLoop::mainRunLoop()->performBlock([weak] {
        auto me = weak.lock();
        if (!me) return;
        if (me->remoteRegistrationError_) return me->failToRegisterForRemoteNotifications(me->remoteRegistrationError_);
        Ref<NSData> token = remoteNotificationDeviceToken();
        if (!token) {
            return me->failToRegisterForRemoteNotifications(NSError::errorWithDomain(
                NSCocoaErrorDomain, 3000, NSError::userInfoWithDescription(ns("no device token could be made"))));
        }
        me->deliverDeviceToken(token);
    });
}

Ref<NSDictionary> UIApplication::remoteNotificationPayloadWithArgument(const std::string& argument, std::string& message) {
    size_t first = argument.find_first_not_of(" \t");
    std::string text;
    if (first != std::string::npos && argument[first] == '{') {
        text = argument;
    } else {
        std::ifstream file(argument, std::ios::binary);
        if (!file) {
            message = "neither a JSON object nor a readable file: " + argument;
            return nullptr;
        }
        text.resize(static_cast<size_t>(kMaximumPayloadFileSize) + 1);
        file.read(text.data(), kMaximumPayloadFileSize + 1);
        text.resize(static_cast<size_t>(file.gcount()));
        if (static_cast<std::streamsize>(text.size()) > kMaximumPayloadFileSize) {
            message = argument + " is too large for a notification's payload";
            return nullptr;
        }
    }
    Ref<NSError> error;
    auto payload = as<NSDictionary>(NSJSONSerialization::JSONObjectWithData(NSData::dataWithBytes(text.data(), text.size()),
                                                                            NSJSONReadingOptions(0), &error));
    if (!payload) message = "the payload is not a JSON object";
    return payload;
}
