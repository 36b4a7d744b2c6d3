// The runner: a queue of a script's steps, played one per pass of the main run loop until one fails, and
// the report of the end. Each step is played by UIScriptRunner::run (UIScriptSteps.cpp).

#include "Platform/Headless/UIScript.h"

#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Foundation/NSTimer.h"

namespace {

// The step as written, for messages: the name alone, or the name, a space and the argument, e.g.
// name "tap" and argument "\"OK\"" give tap "OK".
std::string stepText(const UIScriptStep& step) {
    return step.argument.empty() ? step.name : step.name + " " + step.argument;
}

}  // namespace

std::shared_ptr<UIScriptRunner> UIScriptRunner::runnerWithOrigin(std::string origin, Completion completion) {
    // The constructor is private, so make_shared cannot reach it; the runner must belong to a
    // shared_ptr, or weak_from_this is empty and every scheduled pass and timer does nothing.
    return std::shared_ptr<UIScriptRunner>(new UIScriptRunner(std::move(origin), std::move(completion)));
}

UIScriptRunner::UIScriptRunner(std::string origin, Completion completion)
    : origin_(std::move(origin)), completion_(std::move(completion)) {}

UIScriptRunner::~UIScriptRunner() {
    // The timers' blocks hold only a weak pointer; stopping them here keeps them from firing for a
    // runner that is gone.
    if (timer_) timer_->invalidate();
    if (pollTimer_) pollTimer_->invalidate();
}

size_t UIScriptRunner::heldBytes(const Queued& queued) {
    const UIScriptStep& step = queued.step;
    // Sizes of the strings, not their capacity; runNext subtracts the same sum when the step
    // leaves, so queuedBytes_ stays the total of what is queued.
    return sizeof(Queued) + step.name.size() + step.argument.size() + step.target.text.size() + step.text.size() +
           queued.failure.size();
}

void UIScriptRunner::append(const UIScriptStep& step) {
    enqueue({step, {}});
}

void UIScriptRunner::appendFailure(const std::string& message) {
    // An empty step carrying the message: runNext reports it only on reaching it, after the steps
    // queued before it.
    enqueue({{}, message});
}

void UIScriptRunner::enqueue(Queued queued) {
    // After the end, steps are dropped and nothing more runs.
    if (finished_) return;
    queuedBytes_ += heldBytes(queued);
    steps_.push_back(std::move(queued));
    // While a step runs, the new one waits: that step's end schedules the next pass.
    if (!running_) scheduleNext();
}

void UIScriptRunner::append(const std::vector<UIScriptStep>& steps) {
    for (const UIScriptStep& step : steps) append(step);
}

void UIScriptRunner::close() {
    closed_ = true;
    // With steps still to come, the finish happens in runNext once the queue is empty.
    if (!running_ && steps_.empty()) finish(true, "");
}

void UIScriptRunner::scheduleNext() {
    // Set before the pass runs, so steps appended meanwhile schedule no second pass.
    running_ = true;
    std::weak_ptr<UIScriptRunner> weak = weak_from_this();
    NSRunLoop::mainRunLoop()->performBlock([weak] {
        if (auto runner = weak.lock()) runner->runNext();
    });
}

void UIScriptRunner::runNext() {
    if (finished_) return;
    // An empty queue stops the chain; the next append starts it again, or close finishes when
    // already closed.
    if (steps_.empty()) {
        running_ = false;
        if (closed_) finish(true, "");
        return;
    }
    // The step leaves the queue, and what ran before it is let go.
    current_ = std::move(steps_.front());
    steps_.pop_front();
    queuedBytes_ -= heldBytes(current_);
    // The handler runs on each step that leaves the queue while there is room, so a reader may
    // resume.
    if (roomHandler_ && hasRoom()) roomHandler_();
    if (!current_.failure.empty()) {
        finish(false, origin_ + " " + current_.failure);
        return;
    }
    bool pending = false;
    std::string why;
    // A pending step (hold, wait, wait-for) ends later from its timer through stepDone or
    // stepFailed.
    if (!run(current_.step, pending, why)) {
        stepFailed(why);
    } else if (!pending) {
        stepDone();
    }
}

void UIScriptRunner::stepDone() {
    scheduleNext();
}

void UIScriptRunner::stepFailed(const std::string& why) {
    const UIScriptStep& step = current_.step;
    std::string where = step.line > 0 ? " line " + std::to_string(step.line) : std::string();
    finish(false, origin_ + where + ": " + stepText(step) + ": " + why);
}

void UIScriptRunner::finish(bool succeeded, const std::string& message) {
    if (finished_) return;
    finished_ = true;
    running_ = false;
    if (timer_) timer_->invalidate();
    if (pollTimer_) pollTimer_->invalidate();
    timer_ = nullptr;
    pollTimer_ = nullptr;
    // The completion is moved out before it is called, so it runs at most once even when it calls
    // back into the runner.
    Completion completion = std::move(completion_);
    completion_ = nullptr;
    if (completion) completion(succeeded, message);
}
