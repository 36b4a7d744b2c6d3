// What a network service brings from the network: its TXT record, and its name, type and domain as a
// browser hands them over. The input is the record; cut at its first two zero bytes it is also a name,
// a type and a domain. Whatever the bytes, the record reads as entries or not at all and what reads
// writes back to the same entries; a service is made only from UTF-8 text, and the type and domain
// forms accept only what is one.
#include <string>
#include <string_view>

#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Network/Bonjour/NSNetService.h"
#include "fuzz/FuzzHarnesses.h"

int fuzzNetService(const uint8_t* data, size_t size) {
    constexpr const char* kNetServiceName = "net_service";
    Ref<NSData> record = NSData::dataWithBytes(data, size);
    if (Ref<NSDictionary> entries = NSNetService::dictionaryFromTXTRecordData(record)) {
        FUZZ_CHECK(entries->count() <= size, kNetServiceName, "more entries than bytes");
        if (Ref<NSData> written = NSNetService::dataFromTXTRecordDictionary(entries)) {
            Ref<NSDictionary> again = NSNetService::dictionaryFromTXTRecordData(written);
            FUZZ_CHECK(again && again->isEqual(entries), kNetServiceName, "a written record does not read back");
        }
    }

    std::string_view text(reinterpret_cast<const char*>(data), size);
    size_t first = text.find('\0');
    size_t second = first == std::string_view::npos ? first : text.find('\0', first + 1);
    if (second == std::string_view::npos) return 0;
    NetServiceIdentity identity{std::string(text.substr(0, first)),
                                std::string(text.substr(first + 1, second - first - 1)),
                                std::string(text.substr(second + 1))};
    if (Ref<NSNetService> service = NSNetService::serviceFoundOnNetwork(identity)) {
        FUZZ_CHECK(service->name()->utf8() == identity.name && service->port() == -1, kNetServiceName,
                   "the service is not the one found");
        Ref<NSString> type = NSNetService::serviceTypeForm(service->type());
        FUZZ_CHECK(!type || (type->utf8().front() == '_' && type->utf8().back() == '.'), kNetServiceName,
                   "a type form that is no type");
        Ref<NSString> domain = NSNetService::domainForm(service->domain());
        FUZZ_CHECK(!domain || (domain->utf8().size() <= 254 && domain->utf8().back() == '.'), kNetServiceName,
                   "a domain form that is no domain");
    }
    return 0;
}
