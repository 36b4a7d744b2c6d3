// The runner: a queue of a script's steps, played one per pass of the main run loop until one fails, and
// the report of the end. Each step is played by UIScriptRunner::run (UIScriptSteps.cpp).

#include "Platform/Headless/UIScript.h"

#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Foundation/NSTimer.h"

namespace {

std::string stepText(const UIScriptStep& step) {
    return step.argument.empty() ? step.name : step.name + " " + step.argument;
}

}  // namespace

std::shared_ptr<UIScriptRunner> UIScriptRunner::runnerWithOrigin(std::string origin, Completion completion) {
    return std::shared_ptr<UIScriptRunner>(new UIScriptRunner(std::move(origin), std::move(completion)));
}

UIScriptRunner::UIScriptRunner(std::string origin, Completion completion)
    : origin_(std::move(origin)), completion_(std::move(completion)) {}

UIScriptRunner::~UIScriptRunner() {
    if (timer_) timer_->invalidate();
    if (pollTimer_) pollTimer_->invalidate();
}

void UIScriptRunner::append(const UIScriptStep& step) {
    if (finished_) return;
    steps_.push_back({step, {}});
    if (!running_) scheduleNext();
}

void UIScriptRunner::appendFailure(const std::string& message) {
    if (finished_) return;
    steps_.push_back({{}, message});
    if (!running_) scheduleNext();
}

void UIScriptRunner::append(const std::vector<UIScriptStep>& steps) {
    for (const UIScriptStep& step : steps) append(step);
}

void UIScriptRunner::close() {
    closed_ = true;
    if (!running_ && next_ == steps_.size()) finish(true, "");
}

void UIScriptRunner::scheduleNext() {
    running_ = true;
    std::weak_ptr<UIScriptRunner> weak = weak_from_this();
    NSRunLoop::mainRunLoop()->performBlock([weak] {
        if (auto runner = weak.lock()) runner->runNext();
    });
}

void UIScriptRunner::runNext() {
    if (finished_) return;
    if (next_ >= steps_.size()) {
        running_ = false;
        if (closed_) finish(true, "");
        return;
    }
    Queued queued = steps_[next_++];
    if (!queued.failure.empty()) {
        finish(false, origin_ + " " + queued.failure);
        return;
    }
    const UIScriptStep& step = queued.step;
    bool pending = false;
    std::string why;
    if (!run(step, pending, why)) {
        stepFailed(why);
    } else if (!pending) {
        stepDone();
    }
}

void UIScriptRunner::stepDone() {
    scheduleNext();
}

void UIScriptRunner::stepFailed(const std::string& why) {
    const UIScriptStep& step = steps_[next_ - 1].step;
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
    Completion completion = std::move(completion_);
    completion_ = nullptr;
    if (completion) completion(succeeded, message);
}
