#pragma once
// The events of one analytics service on their way to it. Events queue in memory and go in batches, as
// one JSON object {"service": ..., "events": [...]} POSTed through the HTTP client to
// "<server URL>/<service>" (the server URL is set once for every service; without one nothing is sent).
// While the server cannot be reached (no answer, or a status other than 2xx) the unsent events are kept
// in Library/Caches/Analytics/<service>.jsonl, which the next queue for the service (the next session)
// reads back and sends first. An event is a dictionary {"name", "time" (wall seconds), "parameters"} whose
// parameters are strings and numbers.
//
// The kept file is a journal, so that keeping costs work in proportion to what changed: one line per
// event (its JSON text, as it is sent), appended once, and a line {"removed": n} when the n oldest events
// went (sent, or dropped for the bounds below). It is written anew, through a new file renamed into place,
// only when the part that is gone is larger than the part still to send (and more than 64 KiB), when it
// no longer fits the disk's budget (the oldest events then go until a quarter of it is free, so that the
// next events are appended), or to mend it. A last line that a failed write cut is taken out again at once, or left out when the file is
// read; a write that fails leaves the file as it was and is logged. The file of earlier versions
// (<service>.json, one JSON array) is read once and replaced by the journal.
//
// The events that every service's queue keeps are bounded together, in memory and on disk, by the named
// budgets memoryBudget() and diskBudget(): past either, the oldest events of the queue are dropped first,
// with one log line for each run of drops (a run ends when the server takes a batch).
//
// One queue of a service writes its file at a time: a new queue for the service takes the file over
// (the earlier queue writes what it held first, and keeps no file from then on).
//
// Events may be added from any thread (a crash report comes on the thread that raised); sending starts
// on the main run loop.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Foundation/FoundationFwd.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Network/NetworkFwd.h"
#include "Platform/System/ResourceBudget.h"

// The defaults of the two budgets: a few tens of thousands of events each.
inline constexpr size_t kAnalyticsEventsMemoryBudget = size_t(4) << 20;
inline constexpr size_t kAnalyticsEventsDiskBudget = size_t(4) << 20;

class AnalyticsEventQueue : public NSObject {
    K_CLASS(AnalyticsEventQueue, NSObject)

    // Events sent in one batch at most; reaching it sends the queue.
    static constexpr NSUInteger batchSize = 20;
    // What one kept event takes of the memory budget beyond its JSON text.
    static constexpr size_t eventMemoryOverhead = 48;

    // "the analytics events' memory": the events every queue holds, each counted as its JSON text and
    // eventMemoryOverhead (kAnalyticsEventsMemoryBudget by default).
    static ResourceBudget& memoryBudget();
    // "the analytics events' disk": the length of every queue's kept file (kAnalyticsEventsDiskBudget by
    // default). A kept file longer than this limit is not read.
    static ResourceBudget& diskBudget();

    // A queue for the service, holding what earlier sessions kept on disk. Its files are read as every kept
    // file is (KeptFile): one that is not a regular file (a link is not followed), is longer than the disk
    // budget, or holds no event at all is set aside beside it with a log line; lines of it that are no
    // events are left out, with a log line, and the others kept. One that the system cannot read now is
    // left as it is: the queue then keeps its events in memory only.
    static Ref<AnalyticsEventQueue> queueForService(const Ref<NSString>& service);
    // "requestFinished:" and "requestFailed:" in the class's method table.
    static void registerMethods();

    // The address under which each service has its path; nil until set.
    static Ref<NSURL> serverURL();
    static void setServerURL(const Ref<NSURL>& url);

    const Ref<NSString>& service() const { return service_; }
    // Queues an event; a full batch is sent.
    void addEventWithParameters(const Ref<NSString>& name, const Ref<NSDictionary>& parameters);
    // Sends what is queued; while a batch is on its way, sends the rest once that batch has been taken.
    void send();
    // Brings the kept file up to date now (on the calling thread); removes it when no events are left.
    void keep();
    // The events not yet accepted by the server, oldest first.
    Ref<NSArray> events() const;
    NSUInteger eventCount() const;
    // Library/Caches/Analytics/<service>.jsonl in the application's home.
    std::string filePath() const;
    // The file of earlier versions: Library/Caches/Analytics/<service>.json.
    std::string earlierFilePath() const;
    // Logs failed sends (NSLog) when set.
    void setLogsErrors(bool logs) { logsErrors_ = logs; }

    void requestFinished(const Ref<HTTPRequest>& request);
    void requestFailed(const Ref<HTTPRequest>& request);

protected:
    AnalyticsEventQueue() = default;

private:
    void batchEnded(bool accepted, const Ref<NSString>& problem);

    // The events of the files that earlier sessions kept, within the budgets; the file is then this
    // queue's.
    void readKeptFiles();
    // Takes an event's text in, dropping the oldest while it does not fit in the memory budget.
    void addRecordLocked(std::string record);
    void removeOldestLocked(size_t count);
    // Logs the first drop of a run of drops.
    void droppedLocked(const ResourceBudget& budget);
    // Brings the file up to date: appends what changed, or writes it anew.
    void keepLocked();
    void rewriteLocked();
    void removeFileLocked();
    // Logs the first of a run of failed writes; the file and its charge stay as they were.
    void writeFailedLocked(const Ref<NSString>& reason);
    bool chargeDiskLocked(size_t bytes);
    // Writes what the queue holds and keeps no file from then on.
    void relinquishFile();

    Ref<NSString> service_;
    mutable std::mutex mutex_;
    // The events held, oldest first, each its JSON text; the first is the event numbered first_ since the
    // queue began (numbers count every event the queue took in).
    std::deque<std::string> events_;
    uint64_t first_ = 0;
    size_t memoryBytes_ = 0;   // what the events take of the memory budget
    size_t recordBytes_ = 0;   // their lines' length in the file
    ResourceBudget::Charge memoryCharge_;
    bool dropping_ = false;    // within a run of drops, which ends when the server takes a batch
    // The batch on its way: the events numbered below batchEnd_.
    bool inFlight_ = false;
    uint64_t batchEnd_ = 0;
    bool sendAgain_ = false;
    Ref<HTTPRequest> request_;
    bool logsErrors_ = false;
    // The kept file: it holds the events numbered fileFirst_ to fileEnd_ in fileBytes_ bytes; after a cut
    // that could not be taken out it must be written anew (fileDirty_).
    bool ownsFile_ = true;
    uint64_t fileFirst_ = 0;
    uint64_t fileEnd_ = 0;
    size_t fileBytes_ = 0;
    bool fileDirty_ = false;
    bool writeFailing_ = false;
    ResourceBudget::Charge diskCharge_;
};

// What a kept journal holds: the events not yet sent, oldest first, each as the JSON text that is sent,
// and how many lines were left out (lines that are neither an event nor a {"removed": n}, and a last
// line that a write cut).
struct AnalyticsJournalContents {
    std::vector<std::string> events;
    size_t unreadableLines = 0;
};
AnalyticsJournalContents AnalyticsJournalFromBytes(std::string_view bytes);

// The events of a file of earlier versions: nil with an error when the data is not a JSON array; otherwise
// the elements that are event dictionaries (a text "name", a number "time", a "parameters" dictionary of
// texts and numbers), the others left out.
Ref<NSArray> AnalyticsEventsFromData(const Ref<NSData>& data, Ref<NSError>* error = nullptr);
