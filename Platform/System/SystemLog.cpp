/*
 * Implements the asl_* client calls on top of one replaceable sink for the whole process, which is
 * syslog(3) by default. asl_log formats the printf-style text and checks the client's filter.
 * Under the client's mutex it copies the identity, facility and descriptors, then hands a
 * SystemLogRecord to the sink and writes one formatted line to each descriptor. The sink is
 * swapped under its own mutex and copied out before use, so a concurrent SystemLogSetSink cannot
 * free a sink that is still writing.
 */
#include "Platform/System/SystemLog.h"

#include <fcntl.h>
#include <syslog.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <vector>

#include "Platform/System/DescriptorWrite.h"
#include "Platform/System/PlatformClock.h"

// The mutex guards the fields that asl_set_filter, the log-file calls and asl_log read or change.
struct asl_client_s {
    std::mutex mutex;
    std::string ident;
    std::string facility;
    uint32_t options = 0;
    // Bit n passes level n, so 0xff passes levels 0 to 7.
    int filter = 0xff;
    // Descriptors that asl_log also writes to, not owned; a descriptor added twice gets each line
    // twice.
    std::vector<int> files;
};

struct asl_msg_s {
    uint32_t type = ASL_TYPE_MSG;
    std::map<std::string, std::string> keys;
};

namespace {

class SyslogSink : public SystemLogSink {
public:
    void write(const SystemLogRecord& record) override {
        std::lock_guard lock(mutex_);
        // openlog is called again only when the identity or facility differs from the last
        // record's, since openlog's settings belong to the whole process.
        if (record.ident != openedIdent_ || record.facility != openedFacility_) {
            openedIdent_ = record.ident;
            openedFacility_ = record.facility;
            // openlog keeps the pointer: the member outlives every later call.
            ::openlog(openedIdent_.c_str(), LOG_PID, facilityCode(openedFacility_));
        }
        ::syslog(record.level, "%s", record.message.c_str());
    }

private:
    static int facilityCode(const std::string& facility) {
        static const std::pair<const char*, int> names[] = {
            {"daemon", LOG_DAEMON}, {"local0", LOG_LOCAL0}, {"local1", LOG_LOCAL1}, {"local2", LOG_LOCAL2},
            {"local3", LOG_LOCAL3}, {"local4", LOG_LOCAL4}, {"local5", LOG_LOCAL5}, {"local6", LOG_LOCAL6},
            {"local7", LOG_LOCAL7}};
        for (const auto& [name, code] : names) {
            if (facility == name) return code;
        }
        // The platform's facilities are free text ("com.example.app"); they all log as user messages.
        return LOG_USER;
    }
    std::mutex mutex_;
    std::string openedIdent_;
    std::string openedFacility_;
};

struct Sinks {
    std::mutex mutex;
    std::shared_ptr<SystemLogSink> sink = std::make_shared<SyslogSink>();
};

Sinks& sinks() {
    static Sinks* instance = new Sinks;  // clients may log while the process exits
    return *instance;
}

aslclient defaultClient() {
    // Opened on the first call given a null client, and never closed.
    static aslclient client = asl_open(nullptr, nullptr, 0);
    return client;
}

const char* levelName(int level) {
    static const char* names[] = {"Emergency", "Alert", "Critical", "Error", "Warning", "Notice", "Info", "Debug"};
    // Levels outside 0..7 take the nearest name: -1 gives Emergency and 9 gives Debug.
    return names[std::clamp(level, 0, 7)];
}

}  // namespace

std::string SystemLogFormatLine(const SystemLogRecord& record, double secondsSince1970) {
    time_t seconds = static_cast<time_t>(secondsSince1970);
    struct tm local {};
    localtime_r(&seconds, &local);
    char date[32];
    std::strftime(date, sizeof date, "%b %e %H:%M:%S", &local);
    // The rest of the array is zero and gethostname is given one byte less, so the name stays
    // terminated even when it is cut short.
    char host[256] = "localhost";
    ::gethostname(host, sizeof host - 1);
    return std::string(date) + " " + host + " " + record.ident + "[" + std::to_string(::getpid()) + "] <" +
           levelName(record.level) + ">: " + record.message + "\n";
}

void SystemLogSetSink(std::shared_ptr<SystemLogSink> sink) {
    Sinks& s = sinks();
    std::lock_guard lock(s.mutex);
    // A null sink puts back a fresh syslog sink, so the pointer that asl_log copies is never null.
    s.sink = sink ? std::move(sink) : std::make_shared<SyslogSink>();
}

aslclient asl_open(const char* ident, const char* facility, uint32_t opts) {
    auto* client = new asl_client_s;
    client->ident = ident ? ident : program_invocation_short_name;
    client->facility = facility ? facility : "user";
    client->options = opts;
    return client;
}

void asl_close(aslclient client) { delete client; }

int asl_set_filter(aslclient client, int mask) {
    if (!client) client = defaultClient();
    std::lock_guard lock(client->mutex);
    int previous = client->filter;
    client->filter = mask;
    return previous;
}

int asl_add_log_file(aslclient client, int descriptor) {
    // fcntl(F_GETFD) checks that the descriptor is open; a null client is refused here, unlike
    // asl_set_filter and asl_log, which use the default client.
    if (!client || descriptor < 0 || ::fcntl(descriptor, F_GETFD) < 0) return -1;
    std::lock_guard lock(client->mutex);
    client->files.push_back(descriptor);
    return 0;
}

int asl_remove_log_file(aslclient client, int descriptor) {
    if (!client) return -1;
    std::lock_guard lock(client->mutex);
    auto it = std::find(client->files.begin(), client->files.end(), descriptor);
    if (it == client->files.end()) return -1;
    client->files.erase(it);
    return 0;
}

aslmsg asl_new(uint32_t type) {
    auto* message = new asl_msg_s;
    message->type = type;
    return message;
}

int asl_set(aslmsg message, const char* key, const char* value) {
    if (!message || !key) return -1;
    message->keys[key] = value ? value : "";
    return 0;
}

void asl_free(aslmsg message) { delete message; }

int asl_log(aslclient client, aslmsg message, int level, const char* format, ...) {
    if (!format) return -1;
    if (!client) client = defaultClient();
    level = std::clamp(level, 0, 7);

    va_list arguments;
    va_start(arguments, format);
    va_list copy;
    va_copy(copy, arguments);
    // Measures on a copy first, because vsnprintf consumes a va_list; "%d items" with 12 measures
    // 8, and the second call gets 9 bytes, the ninth being the string's own terminator slot.
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, arguments);
    va_end(arguments);

    SystemLogRecord record;
    record.level = level;
    record.message = std::move(text);
    if (message) record.keys = message->keys;

    std::vector<int> files;
    {
        std::lock_guard lock(client->mutex);
        // A filtered message still answers 0; with ASL_FILTER_MASK_UPTO(ASL_LEVEL_ERR) = 15, a
        // Warning (bit 4, value 16) gives 15 & 16 = 0 and is dropped.
        if (!(client->filter & ASL_FILTER_MASK(level))) return 0;
        record.ident = client->ident;
        record.facility = client->facility;
        // Copied under the lock, so descriptors can be added or removed while lines are written
        // without it.
        files = client->files;
        if (client->options & ASL_OPT_STDERR) files.push_back(STDERR_FILENO);
    }
    std::shared_ptr<SystemLogSink> sink;
    {
        Sinks& s = sinks();
        std::lock_guard lock(s.mutex);
        sink = s.sink;
    }
    // Called outside both mutexes, so the sink may itself log or replace the sink without
    // deadlocking.
    sink->write(record);
    if (!files.empty()) {
        std::string line = SystemLogFormatLine(record, PlatformClock::wallNow());
        // A line that a descriptor does not take whole (a full disk, a pipe whose reader has gone) is
        // dropped for that descriptor; the others still get it.
        for (int descriptor : files) writeAllBytes(descriptor, line.data(), line.size());
    }
    return 0;
}
