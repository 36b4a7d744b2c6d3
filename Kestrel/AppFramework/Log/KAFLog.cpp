#include "Kestrel/AppFramework/Log/KAFLog.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

#include "Kestrel/AppFramework/AppFramework.h"
#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/AppFramework/FileManager/KAFFileManager.h"
#include "Kestrel/AppFramework/KAFContext.h"
#include "Kestrel/Categories/NSDictionary+KNSDictionaryEnhancements.h"
#include "Platform/Foundation/KeptFile.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSDescription.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/System/ApplicationHome.h"
#include "Platform/System/PlatformClock.h"
#include "Platform/UIKit/UIDevice.h"

K_DEFINE_CLASS(KAFLog)

// The log files in the Documents folder, kept for the person who reads them.
constexpr ApplicationHome::KeptPlace kLogFiles("Documents/KAF-*.log");

namespace {

const Ref<NSString> kLogLevel = KAFLog::settingKeyPath(KAFLog::componentName(), "logLevel");
const Ref<NSString> kObjectClasses = KAFLog::settingKeyPath(KAFLog::componentName(), "objectClasses.enabled");
const Ref<NSString> kConsoleEnabled =
    KAFLog::settingKeyPath(KAFLog::componentName(), "clients.NSLog.enabled");
const Ref<NSString> kSystemLogEnabled =
    KAFLog::settingKeyPath(KAFLog::componentName(), "clients.asl.enabled");
const Ref<NSString> kIdent = KAFLog::settingKeyPath(KAFLog::componentName(), "clients.asl.ident");
const Ref<NSString> kFacility = KAFLog::settingKeyPath(KAFLog::componentName(), "clients.asl.facility");
const Ref<NSString> kOptions = KAFLog::settingKeyPath(KAFLog::componentName(), "clients.asl.opts");
const Ref<NSString> kFilter = KAFLog::settingKeyPath(KAFLog::componentName(), "clients.asl.filter");
const Ref<NSString> kFilterValue =
    KAFLog::settingKeyPath(KAFLog::componentName(), "clients.asl.filter.value");
const Ref<NSString> kFilterMaskValue =
    KAFLog::settingKeyPath(KAFLog::componentName(), "clients.asl.filter.maskValue");
const Ref<NSString> kFilterMaskUpToValue =
    KAFLog::settingKeyPath(KAFLog::componentName(), "clients.asl.filter.maskUpToValue");
const Ref<NSString> kLogFileEnabled =
    KAFLog::settingKeyPath(KAFLog::componentName(), "clients.asl.logFile.enabled");
const Ref<NSString> kApplicationIdentifier = ns("KAF.application.identifier");

constexpr int kDefaultLevel = 5;

// The mask of the one level n, and of the levels 0 to n, for any n.
int maskOfLevel(int n) { return n < 0 || n >= 32 ? 0 : static_cast<int>(1u << n); }
int maskUpToLevel(int n) {
    if (n < 0) return 0;
    if (n + 1 >= 32) return -1;
    return static_cast<int>((1u << (n + 1)) - 1);
}

// The log file's name from the local date and time: "KAF-2016.05.01_13.45.10.log".
std::string logFileName(double now) {
    time_t seconds = static_cast<time_t>(std::floor(now));
    struct tm local {};
    localtime_r(&seconds, &local);
    char text[64];
    std::strftime(text, sizeof text, "%Y.%m.%d_%H.%M.%S", &local);
    return kLogFiles.name(text);
}

// The arguments after the object, read as a nil-terminated list: a nil ends it.
int levelOf(const Ref<NSArray>& tags, const Ref<NSNumber>& level) {
    if (!tags || !level) return kDefaultLevel;
    return std::clamp(level->intValue(), 0, 7);
}

bool isAuthorizationSeparator(char c) { return c == ' ' || c == '\t' || c == '"' || c == '\'' || c == ':' || c == '='; }

}  // namespace

void KAFLog::initWithContext(const Ref<KAFContext>& context) {
    KAFContextComponent::initWithContext(context);
    if (context->config()->BOOLForKeyPath(kSystemLogEnabled)) openSystemLogClient();

    Ref<NSBundle> bundle = context->mainBundle();
    Ref<UIDevice> device = context->currentDevice();
    logMessageFromObjectTagsLevel(
        NSString::stringWithFormat("/%@/%s - %@ (%@, %@) running on %@ (%@, %@ %@), SDK %@", className(),
                                   "initWithContext:", bundle->objectForInfoDictionaryKey(kCFBundleNameKey),
                                   bundle->objectForInfoDictionaryKey(kCFBundleIdentifierKey),
                                   bundle->objectForInfoDictionaryKey(kCFBundleVersionKey), device->name(),
                                   device->model(), device->systemName(), device->systemVersion(),
                                   ns(NSFoundationVersionNumber)),
        this, nsarray({"init"}), ns(kDefaultLevel));
}

void KAFLog::openSystemLogClient() {
    Ref<KAFConfig> config = context()->config();
    auto text = [&](const Ref<NSString>& keyPath) -> std::string {
        return config->hasObjectForKeyPath(keyPath) ? NSString::stringWithFormat("%@", config->objectForKeyPath(keyPath))->utf8()
                                                    : std::string();
    };
    std::string ident = text(kIdent);
    std::string facility = text(kFacility);
    uint32_t options = 0;
    if (config->hasObjectForKeyPath(kOptions)) {
        Id value = config->objectForKeyPath(kOptions);
        if (auto number = as<NSNumber>(value)) options = number->unsignedIntValue();
        if (auto string = as<NSString>(value)) options = static_cast<uint32_t>(string->longLongValue());
    }
    aslClient_ = asl_open(ident.empty() ? nullptr : ident.c_str(), facility.empty() ? nullptr : facility.c_str(), options);

    if (config->hasObjectForKeyPath(kFilter)) {
        // In the table's order, each replacing the last: the last one present wins.
        if (config->hasObjectForKeyPath(kFilterValue)) asl_set_filter(aslClient_, config->intForKeyPath(kFilterValue));
        if (config->hasObjectForKeyPath(kFilterMaskValue)) {
            asl_set_filter(aslClient_, maskOfLevel(config->intForKeyPath(kFilterMaskValue)));
        }
        if (config->hasObjectForKeyPath(kFilterMaskUpToValue)) {
            asl_set_filter(aslClient_, maskUpToLevel(config->intForKeyPath(kFilterMaskUpToValue)));
        }
    }

    if (config->BOOLForKeyPath(kLogFileEnabled)) {
        // The file manager gives the Documents folder. Made first, it makes this log while it is itself
        // being made: it is reached as such.
        Ref<KAFFileManager> fileManager = context()->fileManager();
        if (!fileManager) fileManager = as<KAFFileManager>(context()->componentBeingMade(KAFComponentFileManager));
        Ref<NSURL> documents = fileManager ? fileManager->documentDirectoryURL() : nullptr;
        if (!documents) {
            NSLog("The log file is not opened: no file manager component gives the Documents folder");
            return;
        }
        std::string path = documents->path()->utf8() + "/" + logFileName(PlatformClock::wallNow());
        // Readable by the user only: the system log's copy is no business of other users. Opened without
        // waiting (a named pipe at its name has no reader), and used only when it is a regular file of the
        // user's with no other name; anything else there is set aside and a new file made.
        int file = KeptFile(path, 0, "The log file").openInPlace(KeptFile::InPlace::Empty);
        if (file < 0) {
            NSLog("The log file %s cannot be opened: %s", path, std::strerror(errno));
            return;
        }
        ::fchmod(file, 0600);
        logFile_ = file;
        logFilePath_ = ns(path);
        asl_add_log_file(aslClient_, logFile_);
    }
}

KAFLog::~KAFLog() {
    if (aslClient_) asl_close(aslClient_);
    if (logFile_ >= 0) ::close(logFile_);
}

int KAFLog::logLevel() {
    Ref<KAFContext> ctx = context();
    if (!ctx) return 0;
    // Which lines are written at all cannot be left to nothing: a level that a merge took away is the
    // shipped one.
    auto level = ctx->config()->requiredSettingForKeyPath(kLogLevel);
    if (auto number = as<NSNumber>(level)) return number->intValue();
    if (auto text = as<NSString>(level)) return text->intValue();
    return 0;
}

Ref<NSArray> KAFLog::enabledObjectClasses() {
    if (enabledObjectClasses_) return enabledObjectClasses_;
    auto classes = NSMutableArray::array();
    Ref<KAFContext> ctx = context();
    Ref<NSArray> names = ctx ? ctx->config()->NSArrayForKeyPath(kObjectClasses) : nullptr;
    if (names) {
        for (const Id& name : *names) {
            Class cls = NSClassFromString(as<NSString>(name));
            if (cls) {
                classes->addObject(cls);
            } else {
                NSLog("Configuration error: %@ names no class (%@)", name, kObjectClasses);
            }
        }
    }
    enabledObjectClasses_ = classes;
    return enabledObjectClasses_;
}

bool KAFLog::passesFilters(int level, const NSObject* object) {
    if (level > logLevel()) return false;
    if (!object) return false;
    for (const Id& cls : *enabledObjectClasses()) {
        if (object->isKindOfClass(std::static_pointer_cast<NSClass>(cls))) return true;
    }
    return false;
}

void KAFLog::logMessageFromObjectTagsLevel(const Ref<NSString>& message, const NSObject* object,
                                           const Ref<NSArray>& tags, const Ref<NSNumber>& level) {
    Ref<NSNumber> lineLevel = level ? level : ns(kDefaultLevel);
    if (!passesFilters(lineLevel->intValue(), object)) return;
    std::string words;
    if (tags) {
        for (const Id& tag : *tags) words += NSString::stringWithFormat("#%@ ", tag)->utf8();
    }
    words += "#" + object->getClass()->name();
    // The identifier is a setting that the check-in may have merged, or taken away: bounded as any outside
    // value is, and left out when there is none.
    if (Id identifier = context()->config()->settingForKeyPath(kApplicationIdentifier)) {
        words += " #" + NSLogDescription(identifier)->utf8();
    }
    // The message is masked whole, so that no cut leaves a part of a secret, and then cut so that the line,
    // with the mark of the cut and its words, keeps within the bound of a line.
    size_t room = NSLogLineMaximumLength - std::min(NSLogLineMaximumLength, words.size() + 1 + std::strlen("..."));
    NSDescription::Text line(room, NSLogDescriptionMaximumDepth);
    line.append(maskSecrets(message ? message->utf8() : std::string("(null)")));
    sendLogMessageLevel(ns(line.take() + ' ' + words), lineLevel);
}

void KAFLog::sendLogMessageLevel(const Ref<NSString>& line, const Ref<NSNumber>& level) {
    Ref<KAFContext> ctx = context();
    if (!ctx) return;
    Ref<KAFConfig> config = ctx->config();
    // The line is whole and within the bound of a line: it goes to the console as it is.
    if (config->BOOLForKeyPath(kConsoleEnabled)) NSLogWrite(line->utf8());
    if (config->BOOLForKeyPath(kSystemLogEnabled)) {
        aslmsg message = asl_new(ASL_TYPE_MSG);
        asl_set(message, ASL_KEY_READ_UID, "-1");
        asl_log(aslClient_, message, level ? level->intValue() : kDefaultLevel, "%s", line->UTF8String());
        asl_free(message);
    }
}

std::string KAFLog::maskSecrets(std::string text) {
    // One pass for each kind of secret, copying the text around the masked parts once: a long line with
    // many candidates costs its length, not its length for each candidate.
    std::string masked;
    masked.reserve(text.size());
    size_t copied = 0;
    auto mask = [&](size_t from, size_t to) {
        masked.append(text, copied, from - copied);
        masked += "***";
        copied = to;
    };
    auto finish = [&] {
        masked.append(text, copied, std::string::npos);
        text.swap(masked);
        masked.clear();
        copied = 0;
    };
    // User names and passwords in URLs: "scheme://user:password@host" becomes "scheme://***@host".
    for (size_t scheme = text.find("://"); scheme != std::string::npos; scheme = text.find("://", scheme + 3)) {
        size_t start = scheme + 3;
        size_t end = text.find_first_of("/?# \t\r\n\"'<>", start);
        if (end == std::string::npos) end = text.size();
        size_t at = std::string_view(text).substr(start, end - start).rfind('@');
        if (at != std::string_view::npos) mask(start, start + at);
    }
    finish();
    // Authorization header values ("Authorization: Basic ...", "Authorization = \"Bearer ...\";").
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    static constexpr std::string_view kHeader = "authorization";
    size_t position = 0;
    while ((position = lower.find(kHeader, position)) != std::string::npos) {
        size_t value = position + kHeader.size();
        bool assigned = false;
        while (value < text.size() && isAuthorizationSeparator(text[value])) {
            assigned = assigned || text[value] == ':' || text[value] == '=';
            ++value;
        }
        size_t end = text.find_first_of("\"';,}\r\n", value);
        if (end == std::string::npos) end = text.size();
        if (assigned && end > value) {
            mask(value, end);
            position = end;
        } else {
            position = value;
        }
    }
    finish();
    return text;
}

// ---------------------------------------------------------------------------------------------------

namespace {
Ref<KAFLog> sharedLog() {
    const Ref<KAFContext>& context = KAFContext::sharedContext();
    if (!context) return nullptr;
    if (Ref<KAFLog> log = context->log()) return log;
    // The lines of the components that the log's making makes (the file manager) reach it too.
    return as<KAFLog>(context->componentBeingMade(KAFComponentLog));
}
}  // namespace

void KAFLogMessage(const NSObject* object, const Ref<NSString>& message, const Ref<NSArray>& tags,
                   const Ref<NSNumber>& level) {
    Ref<KAFLog> log = sharedLog();
    if (!log) return;
    Ref<NSArray> readTags = message ? tags : nullptr;
    log->logMessageFromObjectTagsLevel(message, object, readTags, ns(levelOf(readTags, level)));
}

void KAFLogMethodCall(const NSObject* object, const char* selector, const Ref<NSArray>& tags,
                      const Ref<NSNumber>& level) {
    Ref<KAFLog> log = sharedLog();
    if (!log) return;
    int lineLevel = levelOf(tags, level);
    if (!log->passesFilters(lineLevel, object)) return;
    auto allTags = tags ? NSMutableArray::arrayWithArray(tags) : NSMutableArray::array();
    allTags->addObject(ns("method"));
    log->logMessageFromObjectTagsLevel(NSString::stringWithFormat("/%@/%s", object->className(), selector), object,
                                       allTags, ns(lineLevel));
}

void KAFLogMethodCall(const NSObject* object, const SEL& selector, const Ref<NSArray>& tags,
                      const Ref<NSNumber>& level) {
    KAFLogMethodCall(object, selector.name().c_str(), tags, level);
}
