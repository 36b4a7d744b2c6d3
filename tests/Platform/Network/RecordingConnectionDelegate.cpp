/*
 * Adds recording methods at run time to the two delegate classes, under the selector names that
 * requests, queues and progress reporting send, so each call appends an Event to the receiving
 * delegate's events. Both factories call registerMethods before making an instance, and a
 * function-local static makes the registration happen once per process. DataTakingDelegate
 * inherits every recorder and alone gets "request:didReceiveData:". names and count read the log
 * back: names keeps the order of arrival, and count tallies one event name.
 */
#include "Platform/Foundation/NSInvocation.h"
#include "tests/Platform/Network/NetworkTest.h"

K_DEFINE_CLASS(RecordingConnectionDelegate)
K_DEFINE_CLASS(DataTakingDelegate)

namespace {

// The event name is a template argument, so each selector gets its own function with the name
// fixed in it; the named constexpr arrays below serve as those arguments.
template <const char* Name>
Id recordOne(NSObject& receiver, const Id& subject) {
    // The cast holds because these functions are added only to RecordingConnectionDelegate and its
    // subclass.
    static_cast<RecordingConnectionDelegate&>(receiver).events.push_back({Name, subject, nullptr});
    return nullptr;
}

template <const char* Name>
Id recordTwo(NSObject& receiver, const std::vector<Id>& arguments) {
    // Two-argument selectors put the first argument in subject and the second in argument; at
    // throws if fewer than two arrive.
    static_cast<RecordingConnectionDelegate&>(receiver).events.push_back({Name, arguments.at(0), arguments.at(1)});
    return nullptr;
}

Id recordProgress(NSObject& receiver, const Id& value) {
    // A progress call has no request, so subject stays null and the value goes in argument.
    static_cast<RecordingConnectionDelegate&>(receiver).events.push_back({"progress", nullptr, value});
    return nullptr;
}

constexpr char kStarted[] = "started", kHeaders[] = "headers", kData[] = "data", kFinished[] = "finished",
               kFailed[] = "failed", kQueueStarted[] = "queue.started", kQueueHeaders[] = "queue.headers",
               kQueueFinished[] = "queue.finished", kQueueFailed[] = "queue.failed", kQueueDone[] = "queue.done";

void registerMethods() {
    // A static's initializer runs once, so later calls to either factory add no method twice.
    static const bool done = [] {
        const Class& cls = RecordingConnectionDelegate::classObject();
        cls->addMethod("requestStarted:", &recordOne<kStarted>);
        cls->addMethodWithArguments("request:didReceiveResponseHeaders:", &recordTwo<kHeaders>);
        cls->addMethod("requestFinished:", &recordOne<kFinished>);
        cls->addMethod("requestFailed:", &recordOne<kFailed>);
        cls->addMethod("queueRequestStarted:", &recordOne<kQueueStarted>);
        cls->addMethodWithArguments("queueRequest:receivedHeaders:", &recordTwo<kQueueHeaders>);
        cls->addMethod("queueRequestFinished:", &recordOne<kQueueFinished>);
        cls->addMethod("queueRequestFailed:", &recordOne<kQueueFailed>);
        cls->addMethod("queueFinished:", &recordOne<kQueueDone>);
        cls->addMethod("setProgress:", &recordProgress);
        DataTakingDelegate::classObject()->addMethodWithArguments("request:didReceiveData:", &recordTwo<kData>);
        return true;
    }();
    (void)done;
}

}  // namespace

Ref<RecordingConnectionDelegate> RecordingConnectionDelegate::delegate() {
    registerMethods();
    return make<RecordingConnectionDelegate>();
}

Ref<DataTakingDelegate> DataTakingDelegate::delegate() {
    registerMethods();
    return make<DataTakingDelegate>();
}

std::vector<std::string> RecordingConnectionDelegate::names() const {
    std::vector<std::string> names;
    for (const Event& event : events) names.push_back(event.name);
    return names;
}

size_t RecordingConnectionDelegate::count(std::string_view name) const {
    size_t count = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (const Event& event : events) count += event.name == name;
    return count;
}
