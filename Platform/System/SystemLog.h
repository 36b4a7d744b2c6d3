#pragma once
// The system log, with the client interface that the log component was written against (asl_open,
// asl_set_filter, asl_add_log_file, asl_new, asl_set, asl_log, asl_free, asl_close) and syslog(3)
// underneath. Every message that passes a client's filter goes to the process's sink (syslog(3)
// unless a test replaced it) and to the files added to that client, in the system log's own line
// format. Clients may be used from any thread.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

enum : int {
    ASL_LEVEL_EMERG = 0,
    ASL_LEVEL_ALERT = 1,
    ASL_LEVEL_CRIT = 2,
    ASL_LEVEL_ERR = 3,
    ASL_LEVEL_WARNING = 4,
    ASL_LEVEL_NOTICE = 5,
    ASL_LEVEL_INFO = 6,
    ASL_LEVEL_DEBUG = 7,
};

// Client options: also copy every message to standard error; connect at once; log locally only.
enum : uint32_t { ASL_OPT_STDERR = 0x1, ASL_OPT_NO_DELAY = 0x2, ASL_OPT_NO_REMOTE = 0x4 };
enum : uint32_t { ASL_TYPE_MSG = 0, ASL_TYPE_QUERY = 1 };

inline constexpr const char* ASL_KEY_READ_UID = "ReadUID";
inline constexpr const char* ASL_KEY_FACILITY = "Facility";

// The filter mask of one level, and of the levels 0 to the given one.
constexpr int ASL_FILTER_MASK(int level) { return 1 << level; }
constexpr int ASL_FILTER_MASK_UPTO(int level) { return (1 << (level + 1)) - 1; }

struct asl_client_s;
struct asl_msg_s;
using aslclient = asl_client_s*;
using aslmsg = asl_msg_s*;

// A new client. The identity and the facility may be null (the process's name, and "user").
// Its filter passes every level until asl_set_filter changes it.
aslclient asl_open(const char* ident, const char* facility, uint32_t opts);
void asl_close(aslclient client);
// Sets the client's filter mask (bit n passes level n) and answers the previous one.
int asl_set_filter(aslclient client, int mask);
// Every message the client sends from now on is also written to the descriptor. The client does not
// own the descriptor. Answers 0, or -1 for a bad client or descriptor.
int asl_add_log_file(aslclient client, int descriptor);
int asl_remove_log_file(aslclient client, int descriptor);
aslmsg asl_new(uint32_t type);
int asl_set(aslmsg message, const char* key, const char* value);
void asl_free(aslmsg message);
// Sends a message of the level (clamped to 0..7) through the client, or the process's default client
// when it is null; the message's keys travel with it. Answers 0, or -1 when the format is null.
int asl_log(aslclient client, aslmsg message, int level, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// One message as the sink receives it.
struct SystemLogRecord {
    int level = ASL_LEVEL_NOTICE;
    std::string ident;
    std::string facility;
    std::string message;
    std::map<std::string, std::string> keys;
};

// Where messages go. The default writes to syslog(3); tests install one that records.
class SystemLogSink {
public:
    virtual ~SystemLogSink() = default;
    virtual void write(const SystemLogRecord& record) = 0;
};

// Replaces the process's sink; null restores syslog(3).
void SystemLogSetSink(std::shared_ptr<SystemLogSink> sink);

// A message in the system log's line format: "May  1 13:45:10 host ident[pid] <Notice>: text".
std::string SystemLogFormatLine(const SystemLogRecord& record, double secondsSince1970);
