#pragma once
// The log component ("log"): the one way in which framework classes write diagnostic lines. The
// functions KAFLogMessage and KAFLogMethodCall reach the log component of the shared context, which drops
// a line whose level is above "KAF.context.components.log.logLevel" or whose object is not an instance
// of a class listed in "KAF.context.components.log.objectClasses.enabled", appends the tags, the
// object's class and the application identifier, and sends the line to the console and the system log
// (optionally copied into a log file in Documents).
//
// Levels are the system log's: 0 emergency to 7 debug. Lines never carry secrets: user names and
// passwords in URLs and the values of Authorization headers are masked before any output sees them.

#include "Kestrel/AppFramework/KAFContextComponent.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/System/SystemLog.h"

class KAFLog : public KAFContextComponent {
    K_CLASS(KAFLog, KAFContextComponent)

    static Ref<NSString> componentName() { return ns("log"); }
    // Opens the system-log client (and the log file) when switched on, then logs its own start.
    void initWithContext(const Ref<KAFContext>& context) override;
    ~KAFLog() override;

    // Filters and sends one line. A nil level is 5.
    void logMessageFromObjectTagsLevel(const Ref<NSString>& message, const NSObject* object, const Ref<NSArray>& tags,
                                       const Ref<NSNumber>& level);
    // The first two filters: whether a line of the level from the object would be written. Costs one
    // configuration read once the class list has been read.
    bool passesFilters(int level, const NSObject* object);
    int logLevel();
    // The classes named by the configuration, read once.
    Ref<NSArray> enabledObjectClasses();
    // Writes one finished line to the outputs that are switched on.
    void sendLogMessageLevel(const Ref<NSString>& line, const Ref<NSNumber>& level);

    // The log file's path; nil when no file was opened.
    Ref<NSString> logFilePath() const { return logFilePath_; }

    // The text with URL user names and passwords and Authorization header values masked.
    static std::string maskSecrets(std::string text);

protected:
    KAFLog() = default;

private:
    void openSystemLogClient();
    aslclient aslClient_ = nullptr;
    int logFile_ = -1;
    Ref<NSString> logFilePath_;
    Ref<NSArray> enabledObjectClasses_;
};

// Logs the message from the object. The arguments are read as the platform's nil-terminated list was:
// the message, then the tags, then the level, until the first nil, so a level after nil tags is not
// read. A missing level is 5; levels below 0 are 0 and above 7 are 7. Nothing happens while the log
// component is disabled.
void KAFLogMessage(const NSObject* object, const Ref<NSString>& message, const Ref<NSArray>& tags = nullptr,
                   const Ref<NSNumber>& level = nullptr);
// Logs the call of a method: the message "/%@/%s" with the object's class and the selector, the given tags
// followed by "method". The text is made only for a line that passes the filters.
void KAFLogMethodCall(const NSObject* object, const SEL& selector, const Ref<NSArray>& tags = nullptr,
                      const Ref<NSNumber>& level = nullptr);
void KAFLogMethodCall(const NSObject* object, const char* selector, const Ref<NSArray>& tags = nullptr,
                      const Ref<NSNumber>& level = nullptr);
