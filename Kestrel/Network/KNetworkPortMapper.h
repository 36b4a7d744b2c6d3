#pragma once
// Asks the router for a public port mapping of a local port, or, with no protocol and no ports, for the
// network's public IPv4 address alone. The mapper follows the service's replies on the run loop, keeps
// the public address and port of the latest one, posts KNetworkPortMapperChangedNotification
// ("PortMapperChanged") after each, and openAndWait can block its caller on the run loop until the first
// answer, for KNetworkPortMapperOpenAndWaitTimeout seconds at most. While open, the running service
// keeps the mapper alive: its owner calls close when done.
//
// Errors are in the domain "com.kestrel.KNetworkPortMapper" with the service's codes
// (kDNSServiceErr_... in Platform/SystemConfiguration/DNSServiceNATPortMapping.h); a reply without error
// clears the error.

#include <cstdint>
#include <mutex>

#include "Kestrel/Misc/KNotificationCenterOwner.h"
#include "Kestrel/Misc/KOptionsStore.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/SystemConfiguration/SystemConfigurationFwd.h"

extern const Ref<NSString> KNetworkPortMapperPrivatePortOption;
extern const Ref<NSString> KNetworkPortMapperDesiredPublicPortOption;
extern const Ref<NSString> KNetworkPortMapperShouldMapTCPOption;
extern const Ref<NSString> KNetworkPortMapperShouldMapUDPOption;
extern const Ref<NSString> KNetworkPortMapperInterfaceIndexOption;
extern const Ref<NSString> KNetworkPortMapperTTLOption;

extern const Ref<NSString> KNetworkPortMapperChangedNotification;

// How long openAndWait waits for the first answer before it gives up with kDNSServiceErr_Timeout.
inline constexpr double KNetworkPortMapperOpenAndWaitTimeout = 4.0;

class KNetworkPortMapper : public NSObject,
                           public KOptionsOwner,
                           public KOptionsStoreDelegate,
                           public KNotificationCenterOwner {
    K_CLASS(KNetworkPortMapper, NSObject)

    static Ref<KNetworkPortMapper> portMapper();
    // Creates the options store and declares the six options, all numbers, 0 or NO by default.
    void init();
    ~KNetworkPortMapper() override;

    // Starts the request; NO (with the error set) when the service refuses it. Opening twice without
    // closing fails the assertion "Already open".
    bool open();
    // Opens unless open, then runs the run loop until the first answer, an error, nothing left to run,
    // or the time-out; YES when there is no error.
    bool openAndWait();
    // Disconnects and clears the error.
    void close();
    // Stops the request: the address and port go back to 0.
    void disconnect();
    // Behind an address translator: a public address is known and no active interface of this machine
    // has it. NO when no public address is known or the interfaces cannot be read.
    bool isMapped();

    // What the service replied (the port in host byte order).
    void portMappingDidReceiveReplyWithErrorPublicAddressPublicPort(int errorCode, uint32_t publicAddress,
                                                                    uint16_t publicPort);

    // The public IPv4 address in network byte order, 0 until known.
    uint32_t publicAddress() const { return publicAddress_; }
    // The public port in host byte order, 0 until known.
    uint16_t publicPort() const { return publicPort_; }
    DNSServiceRef service() const { return service_; }
    Ref<NSError> error() const;
    void setError(const Ref<NSError>& error);

protected:
    KNetworkPortMapper() = default;
    const Ref<KOptionsStore>& optionsStore() const override { return optionsStore_; }

private:
    // The service's descriptor became readable.
    void processResult();
    void setErrorCode(int code);

    Ref<KOptionsStore> optionsStore_;
    mutable std::mutex errorMutex_;
    Ref<NSError> error_;
    DNSServiceRef service_ = nullptr;
    int socketSource_ = 0;
    uint32_t publicAddress_ = 0;
    uint16_t publicPort_ = 0;
};
