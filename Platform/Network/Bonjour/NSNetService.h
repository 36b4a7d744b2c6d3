#pragma once
// A network service (DNS service discovery, "Bonjour"): published by this application, or found by an
// NSNetServiceBrowser and resolved to its host, port, addresses and TXT record. The work is done by
// the backend of NetServiceBackend.h (Avahi, or the tests' fake); the delegate hears of it on the main
// run loop. A type is "_name._tcp." or "_name._udp."; the domain "" means the default one, "local.".

#include <memory>

#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Network/Bonjour/NetServiceBackend.h"

class NSNetService;
class NSTimer;

// The keys of the error dictionaries that the delegates of services and browsers get.
extern const Ref<NSString> NSNetServicesErrorCode;
extern const Ref<NSString> NSNetServicesErrorDomain;

enum NSNetServicesError : int {
    NSNetServicesUnknownError = -72000,
    NSNetServicesCollisionError = -72001,
    NSNetServicesNotFoundError = -72002,
    NSNetServicesActivityInProgress = -72003,
    NSNetServicesBadArgumentError = -72004,
    NSNetServicesCancelledError = -72005,
    NSNetServicesInvalidError = -72006,
    NSNetServicesTimeoutError = -72007,
};

using NSNetServiceOptions = NSUInteger;
// Fail the publication when the name is taken, instead of taking the next free one. Other bits are
// accepted and have no effect here.
inline constexpr NSNetServiceOptions NSNetServiceNoAutoRename = 1u << 0;

class NSNetServiceDelegate {
  public:
    virtual ~NSNetServiceDelegate() = default;
    virtual void netServiceWillPublish(const Ref<NSNetService>&) {}
    virtual void netServiceDidPublish(const Ref<NSNetService>&) {}
    virtual void netServiceDidNotPublish(const Ref<NSNetService>&, const Ref<NSDictionary>& errorDict) {
        (void)errorDict;
    }
    virtual void netServiceWillResolve(const Ref<NSNetService>&) {}
    virtual void netServiceDidResolveAddress(const Ref<NSNetService>&) {}
    virtual void netServiceDidNotResolve(const Ref<NSNetService>&, const Ref<NSDictionary>& errorDict) {
        (void)errorDict;
    }
    virtual void netServiceDidStop(const Ref<NSNetService>&) {}
};

class NSNetService : public NSObject {
    K_CLASS(NSNetService, NSObject)

    // A service to publish on the port (0 to 65535).
    static Ref<NSNetService> serviceWithDomainTypeNamePort(const Ref<NSString>& domain,
                                                           const Ref<NSString>& type,
                                                           const Ref<NSString>& name, int port);
    // A service to resolve (its port is -1 until then).
    static Ref<NSNetService> serviceWithDomainTypeName(const Ref<NSString>& domain, const Ref<NSString>& type,
                                                       const Ref<NSString>& name);
    ~NSNetService() override;

    Ref<NSNetServiceDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const Weak<NSNetServiceDelegate>& delegate) { delegate_ = delegate; }

    const Ref<NSString>& domain() const { return domain_; }
    const Ref<NSString>& type() const { return type_; }
    const Ref<NSString>& name() const { return name_; }
    NSInteger port() const { return port_; }
    // Known once resolved: nil and an empty array before.
    const Ref<NSString>& hostName() const { return hostName_; }
    Ref<NSArray> addresses() const;

    // The TXT record in its wire form; set before publishing. NO for data that is not a TXT record.
    const Ref<NSData>& TXTRecordData() const { return TXTRecordData_; }
    bool setTXTRecordData(const Ref<NSData>& data);

    // netServiceWillPublish at once, then netServiceDidPublish or netServiceDidNotPublish from the run
    // loop (NSNetServicesActivityInProgress while the service is already publishing or resolving;
    // NSNetServicesBadArgumentError for a type, name, domain or port that cannot be published).
    void publish() { publishWithOptions(0); }
    void publishWithOptions(NSNetServiceOptions options);
    // netServiceWillResolve at once, then netServiceDidResolveAddress, or netServiceDidNotResolve with
    // NSNetServicesTimeoutError when no answer came within the time on the run loop's clock.
    void resolveWithTimeout(NSTimeInterval timeout);
    // Ends publishing or resolving; the delegate hears netServiceDidStop when one of them was running.
    void stop();

    // The keys and values of a TXT record (values as NSData; a key without "=" has an empty value);
    // nil for data that is not a TXT record: a string that runs past the end, a key that is empty or
    // not printable ASCII. A key given twice keeps its first value.
    static Ref<NSDictionary> dictionaryFromTXTRecordData(const Ref<NSData>& data);
    // The wire form of the keys and values (NSData or NSString values); nil when a key is empty, not
    // printable ASCII or holds "=", or when a string would be longer than 255 bytes.
    static Ref<NSData> dataFromTXTRecordDictionary(const Ref<NSDictionary>& dictionary);

    // "<NSNetService> local. _http._tcp. Name 8080"
    Ref<NSString> description() const override;

    // A service a browser found: nil when its name, type or domain is not UTF-8 text.
    static Ref<NSNetService> serviceFoundOnNetwork(const NetServiceIdentity& identity);
    // The platform's form of a type ("_name._tcp.", its final dot added), or nil for one that is not a
    // service type.
    static Ref<NSString> serviceTypeForm(const Ref<NSString>& type);
    // The domain with its final dot; "" and nil give "local.". Nil for text that is no domain name.
    static Ref<NSString> domainForm(const Ref<NSString>& domain);

  protected:
    NSNetService() = default;

  private:
    enum class Activity { None, Publishing, Resolving };
    void finish(Activity activity);
    // The delegate's failure call; the running publication or resolution ends first when it is the one
    // that failed.
    void notPublished(int error, bool endsPublishing);
    void notResolved(int error, bool endsResolving);
    // The delegate's call on the run loop, if this service still exists then.
    void later(std::function<void(NSNetService&)> call);

    Weak<NSNetServiceDelegate> delegate_;
    Ref<NSString> domain_;
    Ref<NSString> type_;
    Ref<NSString> name_;
    NSInteger port_ = -1;
    Ref<NSString> hostName_;
    Ref<NSArray> addresses_;
    Ref<NSData> TXTRecordData_;
    Activity activity_ = Activity::None;
    std::shared_ptr<NetServiceBackend> backend_;
    std::unique_ptr<NetServiceBackend::Operation> operation_;
    Ref<NSTimer> resolveTimer_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
