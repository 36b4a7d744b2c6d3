#include "Platform/AdSupport/ASIdentifierManager.h"

#include <filesystem>
#include <fstream>
#include <string>

#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSUUID.h"
#include "Platform/System/ApplicationHome.h"

K_DEFINE_CLASS(ASIdentifierManager)

Ref<ASIdentifierManager> ASIdentifierManager::sharedManager() {
    static const Ref<ASIdentifierManager> manager = make<ASIdentifierManager>();
    return manager;
}

Ref<NSUUID> ASIdentifierManager::advertisingIdentifier() const {
    // Read each time: the home (and so the kept identifier) is the one in use at the moment.
    std::filesystem::path folder = ApplicationHome::libraryPath() + "/AdNetworks";
    std::filesystem::path file = folder / "AdvertisingIdentifier";
    std::string text;
    if (std::ifstream in{file}; in) std::getline(in, text);
    if (Ref<NSUUID> kept = NSUUID::UUIDWithUUIDString(ns(text))) return kept;
    Ref<NSUUID> made = NSUUID::UUID();
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    std::ofstream out{file, std::ios::trunc};
    out << made->UUIDString()->utf8() << "\n";
    if (!out) NSLog("The advertising identifier could not be kept in %s", file.string());
    return made;
}
