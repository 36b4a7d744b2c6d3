/*
 * Sends each log text either to a replaceable output function or, by default, to standard error
 * with the date, program name, process id and thread id in front. One mutex guards the output and
 * is held while a text is delivered. That keeps lines from different threads from interleaving and
 * keeps a replacement from landing mid-write. NSLogWrite and NSLogWriteFormat bound the text
 * before it reaches writeConsoleLine.
 */
#include "Platform/Foundation/NSLog.h"

#include <errno.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cmath>
#include <ctime>
#include <mutex>

#include "Platform/Foundation/NSDescription.h"
#include "Platform/System/DescriptorWrite.h"
#include "Platform/System/PlatformClock.h"

namespace {

struct Output {
    std::mutex mutex;
    NSLogOutput output;
};

Output& output() {
    static Output* instance = new Output;  // NSLog may be called while the process exits
    return *instance;
}

void writeToStandardError(const std::string& text) {
    double now = PlatformClock::wallNow();
    time_t seconds = static_cast<time_t>(std::floor(now));
    // The fraction of a second is truncated, not rounded, to milliseconds.
    int milliseconds = static_cast<int>((now - std::floor(now)) * 1000);
    struct tm local {};
    localtime_r(&seconds, &local);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", &local);
    // Pads milliseconds to three digits: 7 gives "007", 45 gives "045", and 123 is left as is.
    std::string line = std::string(date) + "." + (milliseconds < 100 ? (milliseconds < 10 ? "00" : "0") : "") +
                       std::to_string(milliseconds) + " " + program_invocation_short_name + "[" +
                       std::to_string(::getpid()) + ":" + std::to_string(::syscall(SYS_gettid)) + "] " + text;
    // A text already ending in a newline gets no second one.
    if (line.empty() || line.back() != '\n') line += '\n';
    // A console that does not take the line (its reader has gone, a full disk) loses it: nothing is
    // retried, and nothing ends the program.
    writeAllBytes(STDERR_FILENO, line.data(), line.size());
}

}  // namespace

void NSLogSetOutput(NSLogOutput replacement) {
    Output& o = output();
    std::lock_guard lock(o.mutex);
    o.output = std::move(replacement);
}

namespace {

void writeConsoleLine(const std::string& text) {
    Output& o = output();
    std::lock_guard lock(o.mutex);
    if (o.output) {
        // The replacement receives the bare text, with no prefix and no added newline, while the
        // mutex is held.
        o.output(text);
    } else {
        writeToStandardError(text);
    }
}

}  // namespace

void NSLogWrite(const std::string& text) {
    // Texts within the limit go out unchanged. Longer ones are copied through a bounded
    // NSDescription::Text, which cuts them.
    if (text.size() <= NSLogLineMaximumLength) return writeConsoleLine(text);
    NSDescription::Text line(NSLogLineMaximumLength, NSLogDescriptionMaximumDepth);
    line.append(text);
    writeConsoleLine(line.take());
}

void NSLogWriteFormat(std::string_view format, std::span<const NSFormatArgument> arguments) {
    writeConsoleLine(NSFormatToString(format, arguments, NSLogLineMaximumLength));
}
