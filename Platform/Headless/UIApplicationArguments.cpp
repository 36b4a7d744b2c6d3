// The program's arguments: what the headless program is told to do at launch, checked before it launches.
#include "Platform/Headless/UIApplicationMain.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "Platform/AVFoundation/AVAudioSession.h"

namespace {

// A number of seconds: the whole text is a finite number, not negative (NaN, infinities and numbers past
// the largest double are none).
bool parseSeconds(const std::string& text, double& seconds) {
    // strtod leaves end at the first character it did not read, so the whole text is a number only
    // when end reaches the terminator. "1.5" gives 1.5, "1.5s" stops at the s and is refused, and
    // the empty text is refused by its own test. Text that strtod reads as infinity or NaN fails
    // isfinite.
    char* end = nullptr;
    seconds = std::strtod(text.c_str(), &end);
    return !text.empty() && !*end && std::isfinite(seconds) && seconds >= 0;
}

// Whether the script path names the program's standard input: /dev/stdin or a name of descriptor 0, or
// the same file (device and inode).
bool namesStandardInput(const std::string& path) {
    // These three names are taken as written. Any other path counts when stat, which follows
    // links, finds the very file that descriptor 0 has open, as with --script f while standard
    // input is redirected from f.
    if (path == "/dev/stdin" || path == "/proc/self/fd/0" || path == "/dev/fd/0") return true;
    struct stat input {}, named {};
    return ::fstat(STDIN_FILENO, &input) == 0 && ::stat(path.c_str(), &named) == 0 && input.st_dev == named.st_dev &&
           input.st_ino == named.st_ino;
}

// Whether a word of the command line is one of the program's options rather than a value.
bool isOption(std::string_view word) {
    // Only -h is an option among single-dash words, so a value such as -5 or - is still taken as a
    // value.
    return word.starts_with("--") || word == "-h";
}

}  // namespace

// On success i moves onto the value, so the loop in parse goes on after it; on failure i stays as
// it was. A next word that is an option counts as no value: --home --no-stdin reports "--home
// needs a value" rather than naming a folder --no-stdin.
bool UIApplicationArguments::takeValue(int argc, char** argv, int& i, std::string& value, std::string& message) {
    if (i + 1 >= argc || isOption(argv[i + 1])) {
        message = std::string(argv[i]) + " needs a value";
        return false;
    }
    value = argv[++i];
    return true;
}

// Words are read from argv[1] in order, and each sets its field, so a repeated option keeps its
// last value. The exception is --event, whose events add up in their order. The first word that
// fails stops the parse with its message, and the script file is read only after the loop.
bool UIApplicationArguments::parse(int argc, char** argv, UIApplicationArguments& arguments, std::string& message) {
    auto value = [&](int& i, std::string& out) { return takeValue(argc, argv, i, out, message); };
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        std::string text;
        if (option == "--help" || option == "-h") {
            arguments.help = true;
        } else if (option == "--home") {
            if (!value(i, arguments.home)) return false;
            // An empty home would read as no --home at all, and UIApplicationMain would then fall
            // back to the default home.
            if (arguments.home.empty()) {
                message = "--home names no folder";
                return false;
            }
        } else if (option == "--bundle") {
            if (!value(i, arguments.bundle)) return false;
        } else if (option == "--idiom") {
            if (!value(i, arguments.idiom)) return false;
            if (arguments.idiom != "phone" && arguments.idiom != "pad") {
                message = "--idiom is phone or pad";
                return false;
            }
        } else if (option == "--camera") {
            // The camera's value is not checked here: UIApplicationMain takes none and v4l2 as
            // themselves and anything else as a file.
            if (!value(i, arguments.camera)) return false;
        } else if (option == "--audio-input") {
            if (!value(i, arguments.audioInput)) return false;
            // The input is parsed only to refuse a bad value before launch; UIApplicationMain
            // parses the text again to apply it.
            AVAudioInput input;
            std::string why;
            if (!AVAudioInput::parse(arguments.audioInput, input, why)) {
                message = "--audio-input: " + why;
                return false;
            }
        } else if (option == "--location-track") {
            if (!value(i, arguments.locationTrack)) return false;
        } else if (option == "--launch-push") {
            if (!value(i, arguments.launchPush)) return false;
        } else if (option == "--run-for") {
            if (!value(i, text)) return false;
            if (!parseSeconds(text, arguments.runFor)) {
                message = "--run-for takes a number of seconds";
                return false;
            }
        } else if (option == "--no-stdin") {
            arguments.readStandardInput = false;
        } else if (option == "--event") {
            if (!value(i, text)) return false;
            Event event;
            // The last @ splits off the time, so "open-url=x@y@2" is played 2 seconds after launch
            // as open-url=x@y. Without an @, event.at keeps its default.
            size_t at = text.rfind('@');
            if (at != std::string::npos) {
                if (!parseSeconds(text.substr(at + 1), event.at)) {
                    message = "--event " + text + ": the time after @ is a number of seconds";
                    return false;
                }
                text.resize(at);
            }
            // The first = splits the name from the argument, so the argument may hold more:
            // "open-url=a?b=c" gives open-url and a?b=c. Without =, the whole text is the name and
            // the argument stays empty.
            size_t equals = text.find('=');
            event.name = text.substr(0, equals);
            if (equals != std::string::npos) event.argument = text.substr(equals + 1);
            std::string why;
            if (!UIScriptParseStep(event.name, event.argument, event.step, why)) {
                message = "--event " + text + ": " + why;
                return false;
            }
            arguments.events.push_back(std::move(event));
        } else if (option == "--script") {
            if (!value(i, arguments.script)) return false;
        } else {
            message = "unknown option " + option;
            return false;
        }
    }
    // The script is read once every option is known: not at all when it is standard input that is read
    // as a script too, which would play its steps twice (--no-stdin may come after --script).
    if (!arguments.script.empty()) {
        // This matters only while standard input is also read; with --no-stdin, the file is read
        // below like any other.
        if (arguments.readStandardInput && namesStandardInput(arguments.script)) {
            message = "--script " + arguments.script +
                      ": it is standard input, which is read as a script too; add --no-stdin to play it once";
            return false;
        }
        std::string why;
        // The steps are parsed here, before launch, so a bad script stops the program from
        // starting; UIApplicationMain later hands scriptSteps to a runner.
        if (!UIScriptParseFile(arguments.script, arguments.scriptSteps, why)) {
            message = "--script " + arguments.script + ": " + why;
            return false;
        }
    }
    return true;
}

std::string UIApplicationArguments::usage(const char* program) {
    // An argc of 0 gives a null program, shown as app. The text ends with the step help that
    // UIScriptHelp gives.
    return std::string("usage: ") + (program ? program : "app") +
           " [--home DIR] [--bundle DIR] [--idiom phone|pad] [--run-for SECONDS] [--no-stdin]\n"
           "       [--camera v4l2|none|FILE] [--audio-input silence|tone[:HZ]|file:PATH]\n"
           "       [--location-track FILE.gpx] [--launch-push JSON|FILE]\n"
           "       [--event NAME[=ARGUMENT][@SECONDS]]... [--script FILE]\n\n"
           "Runs the application headless until it terminates, --run-for has passed or it is interrupted.\n"
           "Its home is --home DIR, else $XDG_DATA_HOME/kestrel/IDENTIFIER, else ~/.local/share/kestrel/IDENTIFIER\n"
           "with ~ from an absolute HOME or the user's account (IDENTIFIER: the bundle's). The home is the user's\n"
           "alone: its folders are made 0700 and its files 0600, and one left open to others is closed. A home\n"
           "that is another user's folder, that lies below a folder of another user's or one that others may\n"
           "write (and is not sticky), or that is reached through a link that another user made, is refused,\n"
           "as is none at all (status 2). --home takes a new or empty folder, or an application's home that holds\n"
           "nothing else (Documents, Library, tmp, Pictures, Outbox, Drafts); any other folder is refused.\n"
           "Script steps come from --script FILE and from standard input (both from the launch on, one step\n"
           "after the other; a --script that is standard input needs --no-stdin), and from --event, one step\n"
           "at the given time after launch. SECONDS are a finite number. --camera says what\n"
           "the cameras show: the V4L2 devices /dev/video0 (back) and /dev/video1 (front), the default; none;\n"
           "or a picture or movie file played as both cameras.\n"
           "--location-track switches the device's location services on and replays the GPX track's points from\n"
           "the launch on, at the pace of their times. --launch-push launches the application as the user's\n"
           "touch of a remote notification does: its payload (JSON text or a file) is in the launch options.\n"
           "\n" +
           UIScriptHelp();
}

