// The script language: a line or a step from its text, the targets of touches, and the help text.

#include "Platform/Headless/UIScript.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Platform/UIKit/UIApplication.h"

namespace {

// One of the steps that the script language handles itself. UIScriptParseStep matches name exactly
// and takes kind from it, and UIScriptHelp prints the name and argument as a column followed by
// help.
struct Command {
    const char* name;
    const char* argument;
    UIScriptStep::Kind kind;
    const char* help;
};

// The steps parsed here. Any other name must be an event that UIApplication::knowsEvent accepts.
// The help text lists these steps in this order.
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

// The six ASCII blanks, whatever the locale, unlike std::isspace.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

// The whole text after trimming must be one finite, non-negative number. "1.5" gives 1.5. "1.5s"
// fails because end stops at 's'. "-1", "inf" and "nan" fail. The copy gives strtod the NUL end it
// needs.
bool parseSeconds(std::string_view text, double& seconds) {
    std::string copy(trim(text));
    if (copy.empty()) return false;
    char* end = nullptr;
    seconds = std::strtod(copy.c_str(), &end);
    return *end == 0 && std::isfinite(seconds) && seconds >= 0;
}

// An identifier of ASCII letters, digits and underscores that does not begin with a digit. The
// casts to unsigned char keep the ctype calls defined for bytes above 127.
bool isClassName(std::string_view text) {
    if (text.empty() || !(std::isalpha(static_cast<unsigned char>(text[0])) || text[0] == '_')) return false;
    for (char c : text) {
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    }
    return true;
}

// A text in double quotes, \" and \\ standing for themselves; nothing may follow it.
bool parseQuoted(std::string_view text, std::string& out, std::string& message) {
    // Starts at 1, past the opening quote that the caller has checked. A backslash takes the next
    // character as it is, so \n gives n, and a backslash as the last byte is kept. For "a\"b" the
    // result is a"b, with i on the final quote. Blanks after the closing quote are allowed.
    out.clear();
    size_t i = 1;
    for (; i < text.size() && text[i] != '"'; ++i) {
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
    if (out.empty()) {
        message = "the title is empty";
        return false;
    }
    return true;
}

// "10, 20" gives x 10, and blanks before the comma are skipped. strtod itself skips blanks after
// the comma, and blanks after y are skipped before the end check. Both numbers must be finite, but
// either may be negative.
bool parsePoint(std::string_view text, CGPoint& point) {
    std::string copy(text);
    const char* p = copy.c_str();
    char* end = nullptr;
    double x = std::strtod(p, &end);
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
    // Only a space or a tab splits. "\"Save all\" 2" gives first "\"Save all\"" and last "2".
    // Because the text is trimmed first, the blank is never at its front.
    text = trim(text);
    size_t blank = text.find_last_of(" \t");
    if (blank == std::string_view::npos) return false;
    first = trim(text.substr(0, blank));
    last = text.substr(blank + 1);
    return !first.empty();
}

// touch-cancel is absent because it takes no target.
bool isTouchEvent(const std::string& name) {
    return name == "touch-begin" || name == "touch-move" || name == "touch-end";
}

}  // namespace

// The order of the tests decides ambiguous text. A leading quote makes a title, an identifier
// makes a class, and only then is a point tried. "10,20" cannot be a class because it begins with
// a digit. Resetting target leaves no stale field after a failure.
bool UIScriptParseTarget(std::string_view text, UIScriptTarget& target, std::string& message) {
    text = trim(text);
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

// step is reset, and its name and trimmed argument are recorded, even when parsing fails. The loop
// keeps the last match, but the command names are distinct.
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
    // An event's argument is only checked for presence. The exception is a touch's target, which
    // is parsed now so that a bad target fails when the script is read, not when it plays.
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
            // The seconds are the last word and the target is everything before it. "\"OK\" 2"
            // gives target "\"OK\"" and 2 seconds. "10,20 0.5" gives a point held for half a
            // second.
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
            // Bare text keeps its inner blanks: "tap-alert Delete all" looks for the title "Delete
            // all".
            if (argument.front() == '"') return parseQuoted(argument, step.text, message);
            step.text = argument;
            return true;
        case UIScriptStep::Kind::Wait:
            if (!parseSeconds(argument, step.seconds)) {
                message = "wait takes a number of seconds";
                return false;
            }
            return true;
        case UIScriptStep::Kind::WaitFor:
            // The seconds are optional. "MyController" has no blank, so it is the class with the
            // default timeout. "MyController 3" waits 3 seconds. "My Controller" fails because
            // "Controller" is not a number.
            step.seconds = kUIScriptDefaultWaitForTimeout;
            if (splitLast(argument, first, last)) {
                if (!parseSeconds(last, step.seconds)) {
                    message = "wait-for takes a class name and a number of seconds";
                    return false;
                }
            } else {
                first = argument;
            }
            if (!isClassName(first)) {
                message = "wait-for takes a class name: " + std::string(first);
                return false;
            }
            step.text = std::string(first);
            return true;
        case UIScriptStep::Kind::Event:
            break;
    }
    return true;
}

std::string UIScriptLineTooLongMessage() {
    return "the line is longer than " + std::to_string(kUIScriptMaxLineBytes) + " bytes";
}

// Bytes are split at each newline, and an unfinished line is held in line_ across calls. A line
// longer than maxLineBytes_ is reported once, with tooLong set, and its remaining bytes are
// dropped up to the next newline. With a bound of 4, "abcd\r\n" holds 5 bytes ending in \r, so it
// is kept and delivered as "abcd". "abcde\n" is too long. The swap also frees the held memory.
void UIScriptLineReader::append(std::string_view bytes, const LineHandler& handler) {
    while (!bytes.empty()) {
        const size_t end = bytes.find('\n');
        const std::string_view piece = bytes.substr(0, end);
        if (!skipping_) {
            // One byte past the bound is held while it is a "\r" at the end: the start of a "\r\n".
            const size_t size = line_.size() + piece.size();
            const bool endsInReturn = piece.empty() ? !line_.empty() && line_.back() == '\r' : piece.back() == '\r';
            if (size > maxLineBytes_ && !(size == maxLineBytes_ + 1 && endsInReturn)) {
                std::string().swap(line_);
                skipping_ = true;
                handler({}, true);
            } else {
                line_.append(piece);
            }
        }
        // No newline remains, so the partial line waits for the next append or for finish.
        if (end == std::string_view::npos) return;
        if (!skipping_) {
            if (!line_.empty() && line_.back() == '\r') line_.pop_back();
            handler(line_, false);
        }
        // After each newline, the next line starts fresh, even one that follows a skipped line.
        line_.clear();
        skipping_ = false;
        bytes.remove_prefix(end + 1);
    }
}

// Handles a last line that has no newline. A held \r at bound+1 now makes that line too long.
// Clearing the state lets the reader be used again.
void UIScriptLineReader::finish(const LineHandler& handler) {
    // Without an end, a last "\r" is the line's own.
    if (!skipping_ && line_.size() > maxLineBytes_) {
        handler({}, true);
    } else if (!skipping_ && !line_.empty()) {
        handler(line_, false);
    }
    std::string().swap(line_);
    skipping_ = false;
}

// A NUL is refused because parseSeconds and parsePoint read through c_str(). There, "1\0x" would
// otherwise end at the NUL and pass as 1.
bool UIScriptParseLine(std::string_view line, UIScriptStep& step, bool& blank, std::string& message) {
    blank = false;
    if (line.size() > kUIScriptMaxLineBytes) {
        message = UIScriptLineTooLongMessage();
        return false;
    }
    if (line.find('\0') != std::string_view::npos) {
        message = "the line holds a NUL character";
        return false;
    }
    line = trim(line);
    // A # after leading blanks also marks a comment.
    blank = line.empty() || line.front() == '#';
    if (blank) return true;
    size_t end = 0;
    while (end < line.size() && line[end] != '=' && !isBlank(line[end])) ++end;
    std::string name(line.substr(0, end));
    std::string argument(end < line.size() ? line.substr(end + 1) : std::string_view());
    return UIScriptParseStep(name, argument, step, message);
}

namespace {

// Parses a script's lines as the line reader gives them, up to the first that does not parse.
class ScriptLines {
public:
    // Holds references to the caller's steps and message, so both must outlive the object. The
    // steps are cleared at the start.
    ScriptLines(std::vector<UIScriptStep>& steps, std::string& message) : steps_(steps), message_(message) {
        steps_.clear();
    }
    bool failed() const { return failed_; }
    // Every line is counted, including blank, comment, too-long and post-failure lines, so a
    // reported number matches the file's own line. On the first failure, the steps are cleared so
    // that no partial script is returned, and later lines are ignored.
    void operator()(std::string_view line, bool tooLong) {
        ++number_;
        if (failed_) return;
        UIScriptStep step;
        bool blank = false;
        std::string why;
        if (tooLong) {
            why = UIScriptLineTooLongMessage();
        } else if (UIScriptParseLine(line, step, blank, why)) {
            if (!blank) {
                step.line = number_;
                steps_.push_back(std::move(step));
            }
            return;
        }
        failed_ = true;
        message_ = "line " + std::to_string(number_) + ": " + why;
        steps_.clear();
    }

private:
    std::vector<UIScriptStep>& steps_;
    std::string& message_;
    int number_ = 0;
    bool failed_ = false;
};

std::string cannotRead(int error) {
    return std::string("cannot read it: ") + std::strerror(error);
}

// A folder or a device is no script; a regular file or a pipe is read.
bool isReadable(const struct stat& about, std::string& message) {
    // stat follows symbolic links, so a link is judged by what it names. Anything other than a
    // folder, a regular file or a FIFO, such as a socket, gets the device message.
    if (S_ISDIR(about.st_mode)) {
        message = "it is a folder, not a file";
        return false;
    }
    if (!S_ISREG(about.st_mode) && !S_ISFIFO(about.st_mode)) {
        message = "it is a device, not a file";
        return false;
    }
    return true;
}

// Reads the open script file through the line reader, to its end or the first line that does not parse,
// never more than kUIScriptMaxFileBytes of it.
bool parseOpenFile(int file, std::vector<UIScriptStep>& steps, std::string& message) {
    // A regular file's size is checked before reading. A pipe has no size, so the running total is
    // checked as the bytes arrive instead.
    const std::string tooLarge = "the script is larger than " + std::to_string(kUIScriptMaxFileBytes) + " bytes";
    struct stat about {};
    if (::fstat(file, &about) != 0) {
        message = cannotRead(errno);
        return false;
    }
    if (!isReadable(about, message)) return false;
    if (S_ISREG(about.st_mode) && static_cast<uintmax_t>(about.st_size) > kUIScriptMaxFileBytes) {
        message = tooLarge;
        return false;
    }
    ScriptLines lines(steps, message);
    UIScriptLineReader reader;
    auto take = [&](std::string_view line, bool tooLong) { lines(line, tooLong); };
    char chunk[65536];
    size_t total = 0;
    while (!lines.failed()) {
        const ssize_t n = ::read(file, chunk, sizeof chunk);
        // A read interrupted by a signal is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            message = cannotRead(errno);
            return false;
        }
        // A file that grows, or one that never ends, is cut at the bound.
        total += static_cast<size_t>(n);
        // The total is checked before the chunk reaches the reader, so no byte past the bound is
        // ever parsed, and a pipe that never ends is still cut off.
        if (total > kUIScriptMaxFileBytes) {
            message = tooLarge;
            return false;
        }
        if (n == 0) {
            reader.finish(take);
            break;
        }
        reader.append(std::string_view(chunk, static_cast<size_t>(n)), take);
    }
    return !lines.failed();
}

}  // namespace

// Parses text already in memory. Unlike a file, it has no total size bound here.
bool UIScriptParse(std::string_view text, std::vector<UIScriptStep>& steps, std::string& message) {
    ScriptLines lines(steps, message);
    UIScriptLineReader reader;
    auto take = [&](std::string_view line, bool tooLong) { lines(line, tooLong); };
    reader.append(text, take);
    reader.finish(take);
    return !lines.failed();
}

// The stat and isReadable check before opening keep a folder or device from being opened at all.
// parseOpenFile checks the opened descriptor again with fstat. O_NOCTTY keeps a terminal from
// becoming the controlling terminal, and O_CLOEXEC keeps the descriptor out of child programs.
bool UIScriptParseFile(const std::string& path, std::vector<UIScriptStep>& steps, std::string& message) {
    steps.clear();
    // What the path names is looked at before it is opened, as opening a device may wait or act.
    struct stat about {};
    if (::stat(path.c_str(), &about) != 0) {
        message = cannotRead(errno);
        return false;
    }
    if (!isReadable(about, message)) return false;
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (file < 0) {
        message = cannotRead(errno);
        return false;
    }
    const bool parsed = parseOpenFile(file, steps, message);
    ::close(file);
    if (!parsed) steps.clear();
    return parsed;
}

std::string UIScriptHelp() {
    std::string help =
        "A script (--script FILE, or standard input) has one step per line: NAME, NAME ARGUMENT or\n"
        "NAME=ARGUMENT; lines whose first character is # and blank lines are skipped. A line that does not\n"
        "parse or a step that fails stops the script with a log line, and the program ends with status 1.\n"
        "A line holds at most " + std::to_string(kUIScriptMaxLineBytes) + " bytes, its end (\\n or \\r\\n) not counted: a longer one refuses\n"
        "a --script file; on standard input it is skipped with a log line and the lines after it are read.\n"
        "A --script file holds at most " + std::to_string(kUIScriptMaxFileBytes) + " bytes: a larger one, a folder or a device is refused\n"
        "before the launch (status 2). Standard input is read as its steps run, at most " + std::to_string(kUIScriptMaxQueuedBytes) + " bytes\n"
        "of steps ahead of them, so it may go on without end.\n"
        "A TARGET is a point of the key window, X,Y in points; \"TITLE\", the view showing it (a button's\n"
        "title, a label's text or a navigation bar's title; \\\" and \\\\ inside); or CLASS, a view of that "
        "class\n"
        "or a subclass. A view is the first visible match in the key window, depth first (a view before its\n"
        "subviews, subviews back to front), and a touch on it lands at its centre.\n"
        "The steps:\n";
    // Pads each name to column 34, or one space when the name is longer. "wait SECONDS" has 12
    // characters, so 22 spaces follow it.
    auto line = [&](const std::string& name, const char* text) {
        help += "  " + name + std::string(name.size() < 34 ? 34 - name.size() : 1, ' ') + text + "\n";
    };
    for (const Command& command : kCommands)
        line(std::string(command.name) + " " + command.argument, command.help);
    help += "and the events, each a step too (touch-begin, touch-move and touch-end take any TARGET):\n";
    help += UIApplication::eventHelp();
    return help;
}

