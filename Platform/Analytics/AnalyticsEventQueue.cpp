// An analytics service's queue of events: making it from what earlier sessions kept, adding events within
// the budgets, and keeping the unsent ones in the service's journal. Sending them to the server is in
// AnalyticsEventQueueSending.cpp.
#include "Platform/Analytics/AnalyticsEventQueue.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <system_error>
#include <utility>

#include "Platform/Analytics/AnalyticsClasses.h"
#include "Platform/Foundation/KeptFile.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSJSONSerialization.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/System/ApplicationHome.h"
#include "Platform/System/DescriptorWrite.h"
#include "Platform/System/PlatformClock.h"

K_DEFINE_CLASS(AnalyticsEventQueue)

// The folder of the events kept for the next launch, a journal per service.
constexpr ApplicationHome::KeptPlace kAnalyticsFolder("Library/Caches/Analytics");

namespace {

// The journal is written anew once the part of it that is gone is larger than the part still to send and
// larger than this.
constexpr size_t kJournalCompactionSlack = size_t(64) << 10;

bool isText(const Id& value) { return as<NSString>(value) != nullptr; }
bool isNumber(const Id& value) { return as<NSNumber>(value) != nullptr; }

bool isEvent(const Id& value) {
    auto event = as<NSDictionary>(value);
    if (!event || !isText(event->objectForKey("name")) || !isNumber(event->objectForKey("time"))) return false;
    auto parameters = as<NSDictionary>(event->objectForKey("parameters"));
    if (!parameters) return false;
    for (const auto& [key, parameter] : *parameters) {
        if (!isText(key) || !(isText(parameter) || isNumber(parameter))) return false;
    }
    return true;
}

// The JSON text of an event's three entries, as it is kept and sent; empty when it cannot be written.
std::string eventRecord(const Ref<NSDictionary>& event) {
    Ref<NSData> data = NSJSONSerialization::dataWithJSONObject(nsdict({{"name", event->objectForKey("name")},
                                                                       {"time", event->objectForKey("time")},
                                                                       {"parameters", event->objectForKey("parameters")}}));
    return data ? std::string(data->view()) : std::string();
}

size_t memoryCost(const std::string& record) { return record.size() + AnalyticsEventQueue::eventMemoryOverhead; }

// The line {"removed": n}.
std::string removedLine(uint64_t count) { return "{\"removed\":" + std::to_string(count) + "}\n"; }

// The count of a {"removed": n} line; false for any other line. A count past every event removes them all.
bool removedCount(const Id& line, uint64_t& count) {
    auto dictionary = as<NSDictionary>(line);
    auto number = dictionary && dictionary->count() == 1 ? as<NSNumber>(dictionary->objectForKey("removed")) : nullptr;
    if (!number) return false;
    double value = number->doubleValue();
    if (!(value >= 0) || value != std::floor(value)) return false;
    count = value >= 1.8e19 ? UINT64_MAX : static_cast<uint64_t>(value);
    return true;
}

enum class AppendResult { appended, failed, mustRewrite };

// A service's file of kept events, read within the disk's budget.
KeptFile keptEventsFile(const std::string& path, const Ref<NSString>& service) {
    return KeptFile(path, AnalyticsEventQueue::diskBudget().limit(), "Analytics: the kept events of " + service->utf8());
}

// Appends the bytes to the journal, which holds `length` bytes: without blocking, and only to the regular
// file of the user's that the queue wrote (KeptFile::openInPlace sets aside anything else, such as another
// name of another user's file, and makes a new one). A failed write is cut back off, so that the file stays
// as it was; when that cannot be done, or the file is not the queue's, it must be written anew.
AppendResult appendToJournal(const KeptFile& journal, size_t length, std::string_view bytes, int& code) {
    code = 0;
    int fd = journal.openInPlace(KeptFile::InPlace::Append);
    if (fd < 0) {
        // A home that cannot be written leaves the file as it was.
        code = errno;
        return AppendResult::failed;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || status.st_size != static_cast<off_t>(length)) {
        ::close(fd);
        return AppendResult::mustRewrite;
    }
    if ((code = writeAllBytes(fd, bytes.data(), bytes.size())) != 0) {
        bool whole = ::ftruncate(fd, static_cast<off_t>(length)) == 0;
        ::close(fd);
        return whole ? AppendResult::failed : AppendResult::mustRewrite;
    }
    if (::close(fd) != 0) {
        code = errno;
        return AppendResult::mustRewrite;
    }
    return AppendResult::appended;
}

// The queue that writes each service's file.
std::mutex journalOwnersMutex;
std::map<std::string, Weak<AnalyticsEventQueue>>& journalOwners() {
    static auto* owners = new std::map<std::string, Weak<AnalyticsEventQueue>>;
    return *owners;
}
}  // namespace

AnalyticsJournalContents AnalyticsJournalFromBytes(std::string_view bytes) {
    AnalyticsJournalContents contents;
    std::deque<std::string> events;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) {
            // A last line without its end: a write was cut.
            ++contents.unreadableLines;
            break;
        }
        std::string_view line = bytes.substr(start, end - start);
        start = end + 1;
        if (line.empty()) continue;
        Id value = NSJSONSerialization::JSONObjectWithData(NSData::dataWithBytes(line.data(), line.size()));
        uint64_t removed = 0;
        std::string record;
        if (removedCount(value, removed)) {
            events.erase(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(std::min<uint64_t>(removed, events.size())));
        } else if (isEvent(value) && !(record = eventRecord(as<NSDictionary>(value))).empty()) {
            events.push_back(std::move(record));
        } else {
            ++contents.unreadableLines;
        }
    }
    contents.events.assign(std::make_move_iterator(events.begin()), std::make_move_iterator(events.end()));
    return contents;
}

Ref<NSArray> AnalyticsEventsFromData(const Ref<NSData>& data, Ref<NSError>* error) {
    Ref<NSError> readError;
    auto array = as<NSArray>(NSJSONSerialization::JSONObjectWithData(data, NSJSONReadingOptions(0), &readError));
    if (!array) {
        if (error) {
            *error = readError ? readError
                               : NSError::errorWithDomain(NSCocoaErrorDomain, 3840,
                                                          NSError::userInfoWithDescription(ns("not a JSON array")));
        }
        return nullptr;
    }
    auto events = NSMutableArray::arrayWithCapacity(array->count());
    for (const Id& element : *array) {
        if (isEvent(element)) events->addObject(element);
    }
    return events;
}

ResourceBudget& AnalyticsEventQueue::memoryBudget() {
    static auto* budget = new ResourceBudget("the analytics events' memory", kAnalyticsEventsMemoryBudget);
    return *budget;
}

ResourceBudget& AnalyticsEventQueue::diskBudget() {
    static auto* budget = new ResourceBudget("the analytics events' disk", kAnalyticsEventsDiskBudget);
    return *budget;
}

Ref<AnalyticsEventQueue> AnalyticsEventQueue::queueForService(const Ref<NSString>& service) {
    auto queue = make<AnalyticsEventQueue>();
    queue->service_ = service;
    std::lock_guard owners(journalOwnersMutex);
    Weak<AnalyticsEventQueue>& owner = journalOwners()[service->utf8()];
    if (Ref<AnalyticsEventQueue> earlier = owner.lock()) earlier->relinquishFile();
    owner = queue;
    std::lock_guard lock(queue->mutex_);
    queue->readKeptFiles();
    return queue;
}

std::string AnalyticsEventQueue::filePath() const { return kAnalyticsFolder.path() + "/" + service_->utf8() + ".jsonl"; }

std::string AnalyticsEventQueue::earlierFilePath() const {
    return kAnalyticsFolder.path() + "/" + service_->utf8() + ".json";
}

void AnalyticsEventQueue::readKeptFiles() {
    std::vector<std::string> records;
    bool rewrite = false;
    // Read as every kept file is: a regular file within the disk's budget, not through a link, without
    // blocking; what is not such a file, or holds no event, is set aside with a log line and made anew.
    bool unavailable = false;
    // The file of earlier versions: read once, then the journal takes its events.
    KeptFile earlier = keptEventsFile(earlierFilePath(), service_);
    if (Ref<NSData> data = earlier.read(&unavailable)) {
        Ref<NSError> error;
        if (Ref<NSArray> events = AnalyticsEventsFromData(data, &error)) {
            for (const Id& event : *events) {
                if (std::string record = eventRecord(as<NSDictionary>(event)); !record.empty()) records.push_back(std::move(record));
            }
            // Removed once the journal holds its events.
            rewrite = true;
        } else {
            earlier.setAside(error ? error->localizedDescription()->utf8() : std::string("no event in it"));
        }
    }
    KeptFile journal = keptEventsFile(filePath(), service_);
    bool journalUnavailable = false;
    if (Ref<NSData> data = journal.read(&journalUnavailable)) {
        AnalyticsJournalContents contents = AnalyticsJournalFromBytes(data->view());
        if (contents.events.empty() && contents.unreadableLines > 0) {
            journal.setAside("no event in it");
        } else {
            if (contents.unreadableLines > 0) {
                NSLog("Analytics: the kept events of %@ hold lines that cannot be read (%zu); they were left out",
                      service_, contents.unreadableLines);
                rewrite = true;
            }
            fileBytes_ = data->length();
            records.insert(records.end(), std::make_move_iterator(contents.events.begin()),
                           std::make_move_iterator(contents.events.end()));
        }
    }
    for (std::string& record : records) addRecordLocked(std::move(record));
    fileFirst_ = first_;
    fileEnd_ = first_ + events_.size();
    if (unavailable || journalUnavailable) {
        // What could not be read now is replaced by nothing: this queue keeps its events in memory only, and
        // a later one reads the files again.
        NSLog("Analytics: the events of %@ are kept in memory only until the next session", service_);
        ownsFile_ = false;
        return;
    }
    // Events dropped as they were read (first_ > 0) are still in the file.
    if (first_ > 0 || (fileBytes_ > 0 && !chargeDiskLocked(fileBytes_))) rewrite = true;
    // Until it is written anew, the file is not what the queue holds.
    if (rewrite) {
        fileDirty_ = true;
        rewriteLocked();
    }
}

void AnalyticsEventQueue::relinquishFile() {
    std::lock_guard lock(mutex_);
    keepLocked();
    ownsFile_ = false;
    diskCharge_.reset();
}

void AnalyticsEventQueue::addEventWithParameters(const Ref<NSString>& name, const Ref<NSDictionary>& parameters) {
    std::string record = eventRecord(nsdict({{"name", name},
                                             {"time", PlatformClock::wallNow()},
                                             {"parameters", parameters ? parameters : NSDictionary::dictionary()}}));
    if (record.empty()) {
        NSLog("Analytics: an event of %@ cannot be written as JSON and is left out", service_);
        return;
    }
    bool full;
    {
        std::lock_guard lock(mutex_);
        addRecordLocked(std::move(record));
        uint64_t unsentFrom = inFlight_ ? std::max(first_, batchEnd_) : first_;
        full = first_ + events_.size() - unsentFrom >= batchSize;
    }
    if (full) NSRunLoop::mainRunLoop()->performBlock([self = self<AnalyticsEventQueue>()] { self->send(); });
}

void AnalyticsEventQueue::addRecordLocked(std::string record) {
    const size_t cost = memoryCost(record);
    auto fitsWithTheOthers = [&] {
        if (memoryCharge_) return memoryCharge_.resize(memoryBytes_ + cost);
        memoryCharge_ = memoryBudget().charge(memoryBytes_ + cost);
        return bool(memoryCharge_);
    };
    bool fits = fitsWithTheOthers();
    while (!fits && !events_.empty()) {
        droppedLocked(memoryBudget());
        removeOldestLocked(1);
        fits = fitsWithTheOthers();
    }
    if (!fits) {
        // Larger than what the budget leaves even alone: the newest goes too.
        droppedLocked(memoryBudget());
        ++first_;
        return;
    }
    memoryBytes_ += cost;
    recordBytes_ += record.size() + 1;
    events_.push_back(std::move(record));
}

void AnalyticsEventQueue::removeOldestLocked(size_t count) {
    count = std::min(count, events_.size());
    for (size_t i = 0; i < count; ++i) {
        memoryBytes_ -= memoryCost(events_.front());
        recordBytes_ -= events_.front().size() + 1;
        events_.pop_front();
    }
    first_ += count;
    if (memoryCharge_) memoryCharge_.resize(memoryBytes_);
}

void AnalyticsEventQueue::droppedLocked(const ResourceBudget& budget) {
    if (dropping_) return;
    dropping_ = true;
    NSLog("Analytics: the kept events of %@ reached the bound of %s (%zu bytes); the oldest are dropped", service_,
          budget.name(), budget.limit());
}

Ref<NSArray> AnalyticsEventQueue::events() const {
    std::lock_guard lock(mutex_);
    auto events = NSMutableArray::arrayWithCapacity(events_.size());
    for (const std::string& record : events_) {
        if (Id event = NSJSONSerialization::JSONObjectWithData(NSData::dataWithBytes(record.data(), record.size()))) {
            events->addObject(event);
        }
    }
    return events;
}

NSUInteger AnalyticsEventQueue::eventCount() const {
    std::lock_guard lock(mutex_);
    return events_.size();
}

void AnalyticsEventQueue::keep() {
    std::lock_guard lock(mutex_);
    keepLocked();
}

bool AnalyticsEventQueue::chargeDiskLocked(size_t bytes) {
    if (diskCharge_) return diskCharge_.resize(bytes);
    diskCharge_ = diskBudget().charge(bytes);
    return bool(diskCharge_);
}

void AnalyticsEventQueue::removeFileLocked() {
    std::error_code ignored;
    std::filesystem::remove_all(filePath(), ignored);
    std::filesystem::remove(earlierFilePath(), ignored);
    fileBytes_ = 0;
    fileFirst_ = fileEnd_ = first_;
    fileDirty_ = false;
    diskCharge_.reset();
}

void AnalyticsEventQueue::keepLocked() {
    if (!ownsFile_) return;
    const uint64_t end = first_ + events_.size();
    if (events_.empty()) {
        if (fileBytes_ > 0 || fileDirty_) removeFileLocked();
        fileFirst_ = fileEnd_ = first_;
        return;
    }
    if (fileDirty_) return rewriteLocked();
    // What changed since the file was last brought up to date: the oldest events that went, and the events
    // that came.
    const uint64_t removed = std::min(first_, fileEnd_) - fileFirst_;
    std::string change;
    if (removed > 0) change = removedLine(removed);
    for (uint64_t number = std::max(fileEnd_, first_); number < end; ++number) {
        change += events_[number - first_];
        change += '\n';
    }
    if (change.empty()) return;
    const size_t length = fileBytes_ + change.size();
    const size_t gone = length - std::min(length, recordBytes_);
    if ((gone > recordBytes_ && gone > kJournalCompactionSlack) || !chargeDiskLocked(length)) return rewriteLocked();
    int code = 0;
    switch (appendToJournal(keptEventsFile(filePath(), service_), fileBytes_, change, code)) {
        case AppendResult::appended:
            fileBytes_ = length;
            fileFirst_ = first_;
            fileEnd_ = end;
            writeFailing_ = false;
            return;
        case AppendResult::failed:
            writeFailedLocked(ns(std::strerror(code)));
            return;
        case AppendResult::mustRewrite:
            fileDirty_ = true;
            chargeDiskLocked(fileBytes_);
            return rewriteLocked();
    }
}

void AnalyticsEventQueue::rewriteLocked() {
    // The new file must fit beside the other queues' files: the oldest events go until it does. Where the
    // disk's budget is what bounds them, they go until a quarter of the file (a quarter of the budget at
    // most) is free too, so that the events to come are appended, not written anew each time with one
    // more of the oldest gone.
    if (!chargeDiskLocked(recordBytes_)) {
        const size_t room = std::min(diskBudget().limit() / 4, std::max(kJournalCompactionSlack, recordBytes_ / 4));
        while (events_.size() > 1 && !chargeDiskLocked(recordBytes_ + room)) {
            droppedLocked(diskBudget());
            removeOldestLocked(1);
        }
        while (!events_.empty() && !chargeDiskLocked(recordBytes_)) {
            droppedLocked(diskBudget());
            removeOldestLocked(1);
        }
    }
    if (events_.empty()) return removeFileLocked();
    std::string text;
    text.reserve(recordBytes_);
    for (const std::string& record : events_) {
        text += record;
        text += '\n';
    }
    std::string path = filePath();
    ApplicationHome::makeFolder(std::filesystem::path(path).parent_path().string());
    Ref<NSError> error;
    // A new file renamed into place: a write that fails leaves the previous one whole.
    if (!NSData::dataWithBytes(text.data(), text.size())->writeToFile(ns(path), true, &error)) {
        return writeFailedLocked(error ? error->localizedDescription() : nullptr);
    }
    fileBytes_ = text.size();
    chargeDiskLocked(fileBytes_);
    fileFirst_ = first_;
    fileEnd_ = first_ + events_.size();
    fileDirty_ = false;
    writeFailing_ = false;
    // The journal holds what the file of earlier versions held.
    std::error_code ignored;
    std::filesystem::remove(earlierFilePath(), ignored);
}

void AnalyticsEventQueue::writeFailedLocked(const Ref<NSString>& reason) {
    // The file stays as it was, and so does its charge.
    chargeDiskLocked(fileBytes_);
    if (writeFailing_) return;
    writeFailing_ = true;
    NSLog("Analytics: the events of %@ could not be kept (%@); they are kept in memory", service_, reason);
}
