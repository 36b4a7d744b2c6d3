#pragma once
// The headless driver's script language: one step per line, read from a file (--script), from standard
// input, or given one at a time as --event. A step is NAME, NAME ARGUMENT or NAME=ARGUMENT: every event
// of UIApplication::sendEvent, plus touches on views found by title or class, holds, alert-button taps,
// waits on the run loop's clock and waits for a screen. The parser answers a step or a message; the
// runner plays steps in order on the main run loop and stops at the first that fails.

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Foundation/FoundationFwd.h"
#include "Platform/System/GeometryTypes.h"
#include "Platform/UIKit/UIKitFwd.h"

// Where a touch goes: a point of the key window, or the first visible view with the title or of the
// class (see UIScriptFindView).
struct UIScriptTarget {
    enum class Kind { Point, Title, ClassName };
    Kind kind = Kind::Point;
    CGPoint point{};
    std::string text;  // the title or the class name
};

struct UIScriptStep {
    enum class Kind {
        Event,     // an event of UIApplication::sendEvent: name and argument
        Hold,      // target, seconds
        Tap,       // target
        TapAlert,  // text: the button's title
        Wait,      // seconds
        WaitFor,   // text: the controller's class name; seconds: the timeout
    };
    Kind kind = Kind::Event;
    std::string name;      // the step's name as written
    std::string argument;  // the rest of the line, trimmed
    UIScriptTarget target;
    std::string text;
    double seconds = 0;
    int line = 0;  // in its script, from 1; 0 for a step given alone
};

// The time a wait-for step waits without a timeout of its own.
inline constexpr double kUIScriptDefaultWaitForTimeout = 10;

// The longest line of a script, in bytes, its end of line ("\n" or "\r\n") not counted: room for every
// step, the longest being a file path (render, push) of up to PATH_MAX bytes, a remote notification's
// payload as JSON text (4 KiB on the device) and a title in quotes, with as much again to spare. A longer
// line is refused.
inline constexpr size_t kUIScriptMaxLineBytes = 16 * 1024;
// The largest script file (--script), in bytes: tens of thousands of steps, far more than a person
// writes. Its steps are parsed before the launch and held until each has run, so a longer script goes
// through standard input, which holds only what is queued. A larger file, or one that does not end, is
// refused.
inline constexpr size_t kUIScriptMaxFileBytes = 256 * 1024;
// The most that the steps queued and not yet run may hold, in bytes (each step's own size and its
// texts'), before standard input is read further: input that comes faster than the steps run waits in
// its pipe, not in the program.
inline constexpr size_t kUIScriptMaxQueuedBytes = 64 * 1024;

// A step from its name and argument (an event from the command line, or the parts of a line). Answers
// false, with a message, for an unknown name or an argument that does not fit.
bool UIScriptParseStep(const std::string& name, const std::string& argument, UIScriptStep& step,
                       std::string& message);
// One line of a script. A blank line or a comment (its first character that is not blank is "#") gives
// no step: answers true with `blank` set. A line longer than kUIScriptMaxLineBytes is refused.
bool UIScriptParseLine(std::string_view line, UIScriptStep& step, bool& blank, std::string& message);
// Cuts a script that comes in pieces (standard input, a file) into its lines. A line ends at "\n" or
// "\r\n"; its bound counts what comes before that end. A line is held until its end comes, at most
// `maxLineBytes` of it (and a "\r" that may start its end); a longer one is given once, as too long, when
// it passes the bound, and the rest of it up to its end is dropped as it comes. Each byte is looked at
// once.
class UIScriptLineReader {
public:
    // Called for each line, without its end ("\n" or "\r\n"); for a line past the bound, once with an
    // empty text and `tooLong` set.
    using LineHandler = std::function<void(std::string_view line, bool tooLong)>;
    explicit UIScriptLineReader(size_t maxLineBytes = kUIScriptMaxLineBytes) : maxLineBytes_(maxLineBytes) {}
    void append(std::string_view bytes, const LineHandler& handler);
    // The input ended: a last line without "\n" is given too.
    void finish(const LineHandler& handler);

private:
    size_t maxLineBytes_;
    std::string line_;      // the line's bytes so far
    bool skipping_ = false; // the line passed the bound: its bytes are dropped until its end
};
// The message for a line past kUIScriptMaxLineBytes.
std::string UIScriptLineTooLongMessage();
// A whole script, its lines cut by UIScriptLineReader; the steps carry their line numbers. Answers false,
// with "line N: " and what is wrong, for the first line that does not parse.
bool UIScriptParse(std::string_view text, std::vector<UIScriptStep>& steps, std::string& message);
// A script file (--script), read as UIScriptParse reads a text: a regular file or a pipe, at most
// kUIScriptMaxFileBytes of it. Answers false, with what is wrong, for a file that cannot be read, a folder,
// a device, a file past the bound (one that does not end too) or the first line that does not parse.
bool UIScriptParseFile(const std::string& path, std::vector<UIScriptStep>& steps, std::string& message);
// X,Y (numbers), "TITLE" (with \" and \\ inside) or CLASS (a name of letters, digits and underscores).
bool UIScriptParseTarget(std::string_view text, UIScriptTarget& target, std::string& message);

// The first visible view under the root (itself included) that matches a title or class target, depth
// first: a view before its subviews, subviews back to front. Visible: neither it nor a view above it is
// hidden or transparent, and it shows some of itself inside the window. A title is a button's current
// title, a label's text or a navigation bar's top item title; a class matches its subclasses too.
Ref<UIView> UIScriptFindView(const Ref<UIView>& root, const UIScriptTarget& target);
// The point in the window that the target means: the point itself, or the centre of the view found.
// Answers false, with a message, when no view matches.
bool UIScriptTargetPoint(const Ref<UIWindow>& window, const UIScriptTarget& target, CGPoint& point,
                         std::string& message);
// The screen on top in the window: from the root view controller through presented controllers (not
// those being dismissed), navigation controllers' top controllers and tab bar controllers' selected ones.
Ref<UIViewController> UIScriptTopViewController(const Ref<UIWindow>& window);
// Whether the object's class, or one of its superclasses, has the name.
bool UIScriptIsKindOfClassNamed(const NSObject& object, std::string_view name);

// The script's syntax, its targets and its commands, then the events, for --help.
std::string UIScriptHelp();

// Plays steps on the main run loop, one per pass (or after its time), until one fails. Steps may be added
// while it runs (standard input); a step is let go once it has run. The completion is called once: with
// false and the message ("ORIGIN line N: STEP: why") at the first failure, or with true once close() was
// called and every step is done.
class UIScriptRunner : public std::enable_shared_from_this<UIScriptRunner> {
public:
    using Completion = std::function<void(bool succeeded, const std::string& message)>;
    // The origin names the script in messages: "standard input", "script FILE", "--event".
    static std::shared_ptr<UIScriptRunner> runnerWithOrigin(std::string origin, Completion completion);
    ~UIScriptRunner();

    // The event "terminate" calls the handler instead of the application (the program stops its loop).
    void setTerminateHandler(std::function<void()> handler) { terminateHandler_ = std::move(handler); }
    void append(const UIScriptStep& step);
    void append(const std::vector<UIScriptStep>& steps);
    // Whether the steps queued and not yet run hold less than kUIScriptMaxQueuedBytes (or it has
    // finished): a reader that can outrun the steps adds more only while there is room. append() takes
    // every step whatever the room.
    bool hasRoom() const { return finished_ || queuedBytes_ < kUIScriptMaxQueuedBytes; }
    // Called each time a step leaves the queue to run and leaves room.
    void setRoomHandler(std::function<void()> handler) { roomHandler_ = std::move(handler); }
    // No more steps come.
    void close();
    // A failure of the script's own (a line that does not parse, "line N: why"): the script stops there
    // once the steps before it have run.
    void appendFailure(const std::string& message);
    bool isFinished() const { return finished_; }

private:
    UIScriptRunner(std::string origin, Completion completion);
    void scheduleNext();
    void runNext();
    // Runs one step; answers false with a message, or true and whether the step ends later (pending).
    bool run(const UIScriptStep& step, bool& pending, std::string& message);
    // Calls `then` after the seconds on the run loop's clock (one timer at a time: timer_).
    void after(double seconds, void (*then)(UIScriptRunner&));
    void checkWaitFor(bool timedOut);
    void stepDone();
    void stepFailed(const std::string& why);
    void finish(bool succeeded, const std::string& message);

    std::string origin_;
    Completion completion_;
    std::function<void()> terminateHandler_;
    std::function<void()> roomHandler_;
    struct Queued {
        UIScriptStep step;
        std::string failure;  // the step is a failure with this message
    };
    // What a queued step holds: itself and its texts.
    static size_t heldBytes(const Queued& queued);
    void enqueue(Queued queued);
    std::deque<Queued> steps_;  // not yet run
    size_t queuedBytes_ = 0;    // what steps_ holds
    Queued current_;            // the step that runs, or ran last
    bool running_ = false;  // a step runs or the next is scheduled
    bool closed_ = false;
    bool finished_ = false;
    Ref<NSTimer> timer_;      // the end of a hold or a wait; the timeout of a wait-for
    Ref<NSTimer> pollTimer_;  // the checks of a wait-for
    std::string holdEnd_;     // the point where a hold lifts its finger
};
