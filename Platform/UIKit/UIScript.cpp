/*
 * Parses and runs UI test scripts. Text is split into lines, and each line into a name and an
 * argument. The name is matched against the built-in commands or else the application's known
 * events, and the parsed step keeps its target, seconds or text and its line number. A runner
 * queues steps and runs one per pass of the main run loop. A step either ends at once or leaves a
 * timer that later calls stepDone or stepFailed. The first failure, or the end of the queue after
 * close, calls the completion exactly once.
 */
#include "Platform/UIKit/UIScript.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSTimer.h"
#include "Platform/UIKit/UIAlertContentView.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIButton.h"
#include "Platform/UIKit/UILabel.h"
#include "Platform/UIKit/UINavigationBar.h"
#include "Platform/UIKit/UINavigationController.h"
#include "Platform/UIKit/UINavigationItem.h"
#include "Platform/UIKit/UITabBarController.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"

namespace {

// One built-in command: the name to match, the argument shape and description printed by
// UIScriptHelp, and the step kind it parses to.
struct Command {
    const char* name;
    const char* argument;
    UIScriptStep::Kind kind;
    const char* help;
};

// The help lists commands in this order; lookup scans every entry for an exact name.
const Command kCommands[] = {
    {"hold", "TARGET SECONDS", UIScriptStep::Kind::Hold,
     "a finger touches the target, stays for the seconds and lifts where it touched"},
    {"tap", "TARGET", UIScriptStep::Kind::Tap, "a finger touches the target and lifts at once"},
    {"tap-alert", "TITLE", UIScriptStep::Kind::TapAlert,
     "taps the button titled TITLE (\"TEXT\" or the bare text) of the alert, alert controller or action "
     "sheet on screen, the topmost one that has it"},
    {"wait", "SECONDS", UIScriptStep::Kind::Wait, "waits for the seconds on the run loop's clock"},
    {"wait-for", "CLASS [SECONDS]", UIScriptStep::Kind::WaitFor,
     "waits until a view controller of the class is the top screen and on screen; fails after the seconds "
     "(default 10)"},
};

// The polling interval of wait-for.
constexpr double kWaitForInterval = 0.05;

// Only these six ASCII blanks count, whatever the locale; trim and every parser here use this set.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

bool parseSeconds(std::string_view text, double& seconds) {
    // Copied because strtod needs a terminated string, which a view need not be.
    std::string copy(trim(text));
    if (copy.empty()) return false;
    char* end = nullptr;
    seconds = std::strtod(copy.c_str(), &end);
    // The whole trimmed text must be a finite, non-negative number: "1.5" passes, while "1.5s",
    // "-1", "inf" and an empty text fail.
    return *end == 0 && std::isfinite(seconds) && seconds >= 0;
}

// Accepts C-style identifiers: "UIButton" passes, while "2x" and "a-b" fail.
bool isClassName(std::string_view text) {
    if (text.empty() || !(std::isalpha(static_cast<unsigned char>(text[0])) || text[0] == '_')) return false;
    for (char c : text) {
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    }
    return true;
}

// A text in double quotes, \" and \\ standing for themselves; nothing may follow it.
bool parseQuoted(std::string_view text, std::string& out, std::string& message) {
    out.clear();
    // Starts at index 1, past the opening quote that the caller has already seen.
    size_t i = 1;
    for (; i < text.size() && text[i] != '"'; ++i) {
        // A backslash takes the next character as it stands, so the text "A\"B" gives A"B.
        if (text[i] == '\\' && i + 1 < text.size()) ++i;
        out += text[i];
    }
    if (i >= text.size()) {
        message = "the title has no closing quote";
        return false;
    }
    if (!trim(text.substr(i + 1)).empty()) {
        message = "text after the closing quote";
        return false;
    }
    // An empty title is refused, so a title target can never match an empty title.
    if (out.empty()) {
        message = "the title is empty";
        return false;
    }
    return true;
}

bool parsePoint(std::string_view text, CGPoint& point) {
    std::string copy(text);
    const char* p = copy.c_str();
    char* end = nullptr;
    double x = std::strtod(p, &end);
    // Accepts "X,Y" with blanks around the comma and after Y, e.g. "10, 20" or "10 ,20". "10,20x"
    // and a lone "10" fail.
    if (end == p) return false;
    while (isBlank(*end)) ++end;
    if (*end != ',') return false;
    p = end + 1;
    double y = std::strtod(p, &end);
    if (end == p) return false;
    while (isBlank(*end)) ++end;
    if (*end || !std::isfinite(x) || !std::isfinite(y)) return false;
    point = CGPointMake(static_cast<CGFloat>(x), static_cast<CGFloat>(y));
    return true;
}

// Splits "A B" at its last blank.
bool splitLast(std::string_view text, std::string_view& first, std::string_view& last) {
    // "10,20 2.5" gives first "10,20" and last "2.5". Splitting at the last blank lets a quoted
    // title with spaces stay whole. Fails when there is no blank or nothing before it.
    text = trim(text);
    size_t blank = text.find_last_of(" \t");
    if (blank == std::string_view::npos) return false;
    first = trim(text.substr(0, blank));
    last = text.substr(blank + 1);
    return !first.empty();
}

bool sameText(const Ref<NSString>& text, const std::string& wanted) {
    return text && text->utf8() == wanted;
}

// Class targets also match subclasses. Title targets compare exactly against a button's current
// title, a label's text or a navigation bar's top item title. No other view ever matches a title.
bool matches(const Ref<UIView>& view, const UIScriptTarget& target) {
    if (target.kind == UIScriptTarget::Kind::ClassName) return UIScriptIsKindOfClassNamed(*view, target.text);
    if (auto button = as<UIButton>(view)) return sameText(button->currentTitle(), target.text);
    if (auto label = as<UILabel>(view)) return sameText(label->text(), target.text);
    if (auto bar = as<UINavigationBar>(view)) {
        Ref<UINavigationItem> item = bar->topItem();
        return item && sameText(item->title(), target.text);
    }
    return false;
}

// Searches depth first, a view before its subviews, subviews in array order. A hidden or nearly
// transparent view (alpha below 0.01) cuts off its whole subtree. A match counts only if part of
// it lies inside the root's bounds; otherwise the search goes on into its subviews. A button is
// therefore found before the label inside it.
Ref<UIView> findView(const Ref<UIView>& view, const Ref<UIView>& root, const UIScriptTarget& target) {
    if (view->isHidden() || view->alpha() < 0.01) return nullptr;
    if (matches(view, target)) {
        CGRect shown = CGRectIntersection(view->convertRectToView(view->bounds(), root), root->bounds());
        if (!CGRectIsEmpty(shown)) return view;
    }
    for (const Ref<UIView>& subview : view->subviews()) {
        if (Ref<UIView> found = findView(subview, root, target)) return found;
    }
    return nullptr;
}

std::string describe(const UIScriptTarget& target) {
    if (target.kind == UIScriptTarget::Kind::ClassName) return "of class " + target.text;
    return "titled \"" + target.text + "\"";
}

std::string formatPoint(CGPoint point) {
    char text[64];
    // Seventeen significant digits write the coordinates so they read back unchanged when
    // sendEvent parses the text.
    std::snprintf(text, sizeof text, "%.17g,%.17g", double(point.x), double(point.y));
    return text;
}

std::string stepText(const UIScriptStep& step) {
    return step.argument.empty() ? step.name : step.name + " " + step.argument;
}

// Whether a view controller of the class is the top screen of the key window and on screen; `top` is the
// top one.
bool isOnTop(const std::string& className, Ref<UIViewController>& top) {
    // The controller must be on screen as well; a matching controller still appearing does not
    // count.
    top = UIScriptTopViewController(UIApplication::sharedApplication()->keyWindow());
    return top && top->isViewVisible() && UIScriptIsKindOfClassNamed(*top, className);
}

// Only these events have their argument parsed as a TARGET; other events' arguments pass through
// as text.
bool isTouchEvent(const std::string& name) {
    return name == "touch-begin" || name == "touch-move" || name == "touch-end";
}

}  // namespace

bool UIScriptParseTarget(std::string_view text, UIScriptTarget& target, std::string& message) {
    // The forms are tried in order: a leading quote means a title, an identifier means a class,
    // and then X,Y. So an unquoted word such as Cancel is taken as a class name, never a title.
    text = trim(text);
    // Cleared first so that a failed parse leaves no fields from an earlier target.
    target = UIScriptTarget{};
    if (text.empty()) {
        message = "a target is missing (X,Y, \"TITLE\" or CLASS)";
        return false;
    }
    if (text.front() == '"') {
        target.kind = UIScriptTarget::Kind::Title;
        return parseQuoted(text, target.text, message);
    }
    if (isClassName(text)) {
        target.kind = UIScriptTarget::Kind::ClassName;
        target.text = std::string(text);
        return true;
    }
    if (parsePoint(text, target.point)) return true;
    message = "not a target (X,Y, \"TITLE\" or CLASS): " + std::string(text);
    return false;
}

bool UIScriptParseStep(const std::string& name, const std::string& rawArgument, UIScriptStep& step,
                       std::string& message) {
    std::string argument(trim(rawArgument));
    step = UIScriptStep{};
    step.name = name;
    step.argument = argument;
    const Command* command = nullptr;
    for (const Command& c : kCommands) {
        if (name == c.name) command = &c;
    }
    // Any other name must be an event the application knows. Whether an argument is given must
    // agree with what that event takes.
    if (!command) {
        bool takesArgument = false;
        if (!UIApplication::knowsEvent(name, &takesArgument)) {
            message = "unknown command \"" + name + "\"";
            return false;
        }
        if (takesArgument && argument.empty()) {
            message = name + " needs an argument";
            return false;
        }
        if (!takesArgument && !argument.empty()) {
            message = name + " takes no argument";
            return false;
        }
        if (isTouchEvent(name) && !UIScriptParseTarget(argument, step.target, message)) return false;
        return true;
    }
    step.kind = command->kind;
    std::string_view first, last;
    switch (command->kind) {
        case UIScriptStep::Kind::Hold:
            // The last blank-separated word is the seconds and everything before it is the target:
            // "hold 10,20 2" holds the point 10,20 for 2 seconds.
            if (!splitLast(argument, first, last) || !parseSeconds(last, step.seconds)) {
                message = "hold takes a target and a number of seconds";
                return false;
            }
            return UIScriptParseTarget(first, step.target, message);
        case UIScriptStep::Kind::Tap:
            return UIScriptParseTarget(argument, step.target, message);
        case UIScriptStep::Kind::TapAlert:
            if (argument.empty()) {
                message = "tap-alert needs a button title";
                return false;
            }
            if (argument.front() == '"') return parseQuoted(argument, step.text, message);
            // An unquoted title is taken as it stands, spaces included: "tap-alert Not now" taps
            // "Not now".
            step.text = argument;
            return true;
        case UIScriptStep::Kind::Wait:
            if (!parseSeconds(argument, step.seconds)) {
                message = "wait takes a number of seconds";
                return false;
            }
            return true;
        case UIScriptStep::Kind::WaitFor:
            // The default timeout is set first, so a class name given alone keeps it.
            step.seconds = kUIScriptDefaultWaitForTimeout;
            if (splitLast(argument, first, last)) {
                if (!parseSeconds(last, step.seconds)) {
                    message = "wait-for takes a class name and a number of seconds";
                    return false;
                }
            } else {
                // No blank means the whole argument is the class name, e.g. "wait-for
                // FooController".
                first = argument;
            }
            if (!isClassName(first)) {
                message = "wait-for takes a class name: " + std::string(first);
                return false;
            }
            step.text = std::string(first);
            return true;
        // No entry in kCommands has this kind, so nothing reaches this case from the table.
        case UIScriptStep::Kind::Event:
            break;
    }
    return true;
}

bool UIScriptParseLine(std::string_view line, UIScriptStep& step, bool& blank, std::string& message) {
    blank = false;
    // A NUL is refused because later steps make C strings from the pieces, and those would stop at
    // it.
    if (line.find('\0') != std::string_view::npos) {
        message = "the line holds a NUL character";
        return false;
    }
    line = trim(line);
    // Blank lines and comments succeed without a step; the caller checks blank before using step.
    blank = line.empty() || line.front() == '#';
    if (blank) return true;
    size_t end = 0;
    while (end < line.size() && line[end] != '=' && !isBlank(line[end])) ++end;
    std::string name(line.substr(0, end));
    std::string argument(end < line.size() ? line.substr(end + 1) : std::string_view());
    return UIScriptParseStep(name, argument, step, message);
}

bool UIScriptParse(std::string_view text, std::vector<UIScriptStep>& steps, std::string& message) {
    steps.clear();
    // Lines are numbered from 1. A trailing newline leaves a final empty line, which is skipped as
    // blank.
    for (int number = 1;; ++number) {
        size_t end = text.find('\n');
        UIScriptStep step;
        bool blank = false;
        std::string why;
        if (!UIScriptParseLine(text.substr(0, end), step, blank, why)) {
            message = "line " + std::to_string(number) + ": " + why;
            steps.clear();
            return false;
        }
        if (!blank) {
            step.line = number;
            steps.push_back(std::move(step));
        }
        if (end == std::string_view::npos) return true;
        text.remove_prefix(end + 1);
    }
}

bool UIScriptIsKindOfClassNamed(const NSObject& object, std::string_view name) {
    // Walks up the superclass chain, so the name "UIView" matches a UIButton.
    for (Class cls = object.getClass(); cls; cls = cls->superclass()) {
        if (cls->name() == name) return true;
    }
    return false;
}

Ref<UIView> UIScriptFindView(const Ref<UIView>& root, const UIScriptTarget& target) {
    if (!root || target.kind == UIScriptTarget::Kind::Point) return nullptr;
    return findView(root, root, target);
}

bool UIScriptTargetPoint(const Ref<UIWindow>& window, const UIScriptTarget& target, CGPoint& point,
                         std::string& message) {
    // A point target is returned as written; nothing checks it against the window.
    if (target.kind == UIScriptTarget::Kind::Point) {
        point = target.point;
        return true;
    }
    Ref<UIView> view = UIScriptFindView(window, target);
    if (!view) {
        message = "no visible view " + describe(target) + " in the key window";
        return false;
    }
    CGRect frame = view->convertRectToView(view->bounds(), window);
    // The centre is in window coordinates: a view at 20,100 sized 80 by 40 gives 60,120.
    point = CGPointMake(CGRectGetMidX(frame), CGRectGetMidY(frame));
    return true;
}

Ref<UIViewController> UIScriptTopViewController(const Ref<UIWindow>& window) {
    Ref<UIViewController> top = window ? window->rootViewController() : nullptr;
    // A presented controller that is not being dismissed comes first, then a navigation
    // controller's top, then a tab bar controller's selected one. The walk stops at a controller
    // that offers none of these.
    while (top) {
        Ref<UIViewController> next;
        const Ref<UIViewController>& presented = top->presentedViewController();
        if (presented && !presented->isBeingDismissed()) {
            next = presented;
        } else if (auto navigation = as<UINavigationController>(top)) {
            next = navigation->topViewController();
        } else if (auto tabs = as<UITabBarController>(top)) {
            next = tabs->selectedViewController();
        }
        if (!next) break;
        top = next;
    }
    return top;
}

std::string UIScriptHelp() {
    std::string help =
        "A script (--script FILE, or standard input) has one step per line: NAME, NAME ARGUMENT or\n"
        "NAME=ARGUMENT; lines whose first character is # and blank lines are skipped. A line that does not\n"
        "parse or a step that fails stops the script with a log line, and the program ends with status 1.\n"
        "A TARGET is a point of the key window, X,Y in points; \"TITLE\", the view showing it (a button's\n"
        "title, a label's text or a navigation bar's title; \\\" and \\\\ inside); or CLASS, a view of that "
        "class\n"
        "or a subclass. A view is the first visible match in the key window, depth first (a view before its\n"
        "subviews, subviews back to front), and a touch on it lands at its centre.\n"
        "The steps:\n";
    auto line = [&](const std::string& name, const char* text) {
        // Pads the name to 34 columns, or uses one space when the name is longer.
        help += "  " + name + std::string(name.size() < 34 ? 34 - name.size() : 1, ' ') + text + "\n";
    };
    for (const Command& command : kCommands)
        line(std::string(command.name) + " " + command.argument, command.help);
    help += "and the events, each a step too (touch-begin, touch-move and touch-end take any TARGET):\n";
    help += UIApplication::eventHelp();
    return help;
}

std::shared_ptr<UIScriptRunner> UIScriptRunner::runnerWithOrigin(std::string origin, Completion completion) {
    // Made only through shared_ptr because scheduling relies on weak_from_this, which needs shared
    // ownership.
    return std::shared_ptr<UIScriptRunner>(new UIScriptRunner(std::move(origin), std::move(completion)));
}

UIScriptRunner::UIScriptRunner(std::string origin, Completion completion)
    : origin_(std::move(origin)), completion_(std::move(completion)) {}

// Invalidates both timers so none of them fires after the runner is gone; their blocks hold only
// weak references in any case.
UIScriptRunner::~UIScriptRunner() {
    if (timer_) timer_->invalidate();
    if (pollTimer_) pollTimer_->invalidate();
}

void UIScriptRunner::append(const UIScriptStep& step) {
    // After finish, new steps are dropped. While a step is running, an appended step waits its
    // turn; an idle runner is started.
    if (finished_) return;
    steps_.push_back({step, {}});
    if (!running_) scheduleNext();
}

void UIScriptRunner::appendFailure(const std::string& message) {
    if (finished_) return;
    // A parse error is queued as an entry of its own, so it is reported only after the steps
    // before it have run.
    steps_.push_back({{}, message});
    if (!running_) scheduleNext();
}

void UIScriptRunner::append(const std::vector<UIScriptStep>& steps) {
    for (const UIScriptStep& step : steps) append(step);
}

void UIScriptRunner::close() {
    // No more steps will come. If the queue has already run out, the runner finishes now with
    // success; otherwise runNext does so when the queue empties.
    closed_ = true;
    if (!running_ && next_ == steps_.size()) finish(true, "");
}

void UIScriptRunner::scheduleNext() {
    // running_ stays true until runNext finds the queue empty. Steps always start on a later
    // run-loop pass, never inside the caller, so appending from a handler cannot recurse.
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
    // Copied rather than referenced, because appends during the step can grow steps_ and move its
    // elements.
    Queued queued = steps_[next_++];
    if (!queued.failure.empty()) {
        // A queued parse failure ends the whole script, prefixed with the origin.
        finish(false, origin_ + " " + queued.failure);
        return;
    }
    const UIScriptStep& step = queued.step;
    bool pending = false;
    std::string why;
    // There are three outcomes: a failure ends the script, a pending step goes on from its timer,
    // and anything else schedules the next step.
    if (!run(step, pending, why)) {
        stepFailed(why);
    } else if (!pending) {
        stepDone();
    }
}

bool UIScriptRunner::run(const UIScriptStep& step, bool& pending, std::string& message) {
    Ref<UIApplication> application = UIApplication::sharedApplication();
    std::weak_ptr<UIScriptRunner> weak = weak_from_this();
    switch (step.kind) {
        case UIScriptStep::Kind::Event: {
            // terminate goes to the handler instead of the application when a handler is set.
            if (step.name == "terminate" && terminateHandler_) {
                terminateHandler_();
                return true;
            }
            std::string answer;
            if (!application->sendEvent(step.name, step.argument, &answer)) {
                message = answer;
                return false;
            }
            // A successful event's non-empty answer is logged.
            if (!answer.empty()) NSLog("%s: %s", step.name.c_str(), answer.c_str());
            return true;
        }
        case UIScriptStep::Kind::Hold:
        case UIScriptStep::Kind::Tap: {
            Ref<UIWindow> window = application->keyWindow();
            if (!window) {
                message = "there is no key window";
                return false;
            }
            CGPoint point{};
            if (!UIScriptTargetPoint(window, step.target, point, message)) return false;
            std::string where = formatPoint(point);
            // The touch uses the same text events as a script's touch-begin, sent at the resolved
            // point.
            if (!application->sendEvent("touch-begin", where, &message)) return false;
            if (step.kind == UIScriptStep::Kind::Tap)
                return application->sendEvent("touch-end", where, &message);
            // Kept for the timer, which receives only the runner. The finger lifts where it
            // touched, even if views move in the meantime.
            holdEnd_ = where;
            pending = true;
            after(step.seconds, [](UIScriptRunner& runner) {
                std::string why;
                if (UIApplication::sharedApplication()->sendEvent("touch-end", runner.holdEnd_, &why)) {
                    runner.stepDone();
                } else {
                    runner.stepFailed(why);
                }
            });
            return true;
        }
        case UIScriptStep::Kind::TapAlert: {
            std::vector<Ref<UIWindow>> windows = application->windows();
            // The key window is searched first, so it may be searched twice. Within each window,
            // alerts are tried from the last to the first, so the topmost one answers.
            if (Ref<UIWindow> key = application->keyWindow()) windows.insert(windows.begin(), key);
            Ref<NSString> title = ns(step.text);
            for (const Ref<UIWindow>& window : windows) {
                std::vector<Ref<UIAlertContentView>> alerts = window->visibleAlerts();
                for (auto alert = alerts.rbegin(); alert != alerts.rend(); ++alert) {
                    if ((*alert)->tapButtonWithTitle(title)) return true;
                }
            }
            message = "no alert on screen has a button \"" + step.text + "\"";
            return false;
        }
        case UIScriptStep::Kind::Wait:
            pending = true;
            after(step.seconds, [](UIScriptRunner& runner) { runner.stepDone(); });
            return true;
        case UIScriptStep::Kind::WaitFor: {
            Ref<UIViewController> top;
            // A controller already on top succeeds at once, with no timers.
            if (isOnTop(step.text, top)) return true;
            pending = true;
            // Polls every 0.05 seconds alongside a one-shot timeout; whichever sees the result
            // first cancels both.
            pollTimer_ =
                NSTimer::scheduledTimerWithTimeInterval(kWaitForInterval, true, [weak](const Ref<NSTimer>&) {
                    if (auto runner = weak.lock()) runner->checkWaitFor(false);
                });
            after(step.seconds, [](UIScriptRunner& runner) { runner.checkWaitFor(true); });
            return true;
        }
    }
    return true;
}

void UIScriptRunner::after(double seconds, std::function<void(UIScriptRunner&)> then) {
    std::weak_ptr<UIScriptRunner> weak = weak_from_this();
    // Only one one-shot timer is tracked. timer_ is cleared before then runs, so then may start
    // another.
    timer_ = NSTimer::scheduledTimerWithTimeInterval(seconds, false, [weak, then](const Ref<NSTimer>&) {
        auto runner = weak.lock();
        if (!runner) return;
        runner->timer_ = nullptr;
        then(*runner);
    });
}

void UIScriptRunner::checkWaitFor(bool timedOut) {
    // The waiting step is the one just taken, at next_ - 1, because runNext advanced next_ before
    // running it.
    const UIScriptStep& step = steps_[next_ - 1].step;
    Ref<UIViewController> top;
    bool arrived = isOnTop(step.text, top);
    // A poll that finds nothing keeps waiting.
    if (!arrived && !timedOut) return;
    if (timer_) timer_->invalidate();
    if (pollTimer_) pollTimer_->invalidate();
    timer_ = nullptr;
    pollTimer_ = nullptr;
    if (arrived) {
        stepDone();
        return;
    }
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%g", step.seconds);
    // The message reads, for example, "no FooController on top after 3 seconds; the top screen is
    // BarController (not yet on screen)".
    std::string now = top ? top->className()->utf8() + (top->isViewVisible() ? "" : " (not yet on screen)")
                          : std::string("no screen");
    stepFailed(std::string("no ") + step.text + " on top after " + seconds + " seconds; the top screen is " +
               now);
}

void UIScriptRunner::stepDone() {
    // The next step always starts on a later run-loop pass.
    scheduleNext();
}

void UIScriptRunner::stepFailed(const std::string& why) {
    const UIScriptStep& step = steps_[next_ - 1].step;
    // A step without a line number (0) leaves out the line part.
    std::string where = step.line > 0 ? " line " + std::to_string(step.line) : std::string();
    finish(false, origin_ + where + ": " + stepText(step) + ": " + why);
}

void UIScriptRunner::finish(bool succeeded, const std::string& message) {
    // Only the first call has any effect.
    if (finished_) return;
    finished_ = true;
    running_ = false;
    if (timer_) timer_->invalidate();
    if (pollTimer_) pollTimer_->invalidate();
    timer_ = nullptr;
    pollTimer_ = nullptr;
    // The completion is moved out before it is called. A completion that appends or finishes again
    // then meets finished_ set and no completion left.
    Completion completion = std::move(completion_);
    completion_ = nullptr;
    if (completion) completion(succeeded, message);
}
