#pragma once
// The headless driver: the program's command line, the script steps (UIScript.h) it plays from a file,
// from standard input and from --event options, and the main loop that runs until the application
// terminates. A step that fails ends the program with status 1.

#include <string>
#include <vector>

#include "Platform/Foundation/FoundationFwd.h"
#include "Platform/Headless/UIScript.h"

// What the headless program takes from its command line.
struct UIApplicationArguments {
    struct Event {
        std::string name;
        std::string argument;
        double at = 0;  // seconds after launch
        UIScriptStep step;
    };
    std::string home;    // --home DIR: the application's home (default under the user's data folder); not empty
    std::string bundle;  // --bundle DIR: the main bundle (default: Resources beside the executable)
    std::string idiom;   // --idiom phone|pad
    std::string camera;  // --camera v4l2|none|FILE: the cameras (default v4l2: /dev/video0 and /dev/video1)
    std::string audioInput;  // --audio-input silence|tone[:HZ]|file:PATH: what the device records from
    std::string locationTrack;  // --location-track FILE: a GPX track that the device's location replays
    std::string launchPush;     // --launch-push JSON|FILE: the remote notification that launches the application
    double runFor = -1;  // --run-for SECONDS (finite): terminate after that long (default: until told to quit)
    bool readStandardInput = true;  // --no-stdin: take no events from standard input
    bool help = false;              // --help
    std::vector<Event> events;      // --event NAME[=ARGUMENT][@SECONDS], repeatable
    std::string script;             // --script FILE: the steps to play from the launch on
    std::vector<UIScriptStep> scriptSteps;

    // Answers false with a message for an unknown option, a bad value, a time that is not a finite number
    // of seconds, or a --script that names standard input while standard input is read too.
    static bool parse(int argc, char** argv, UIApplicationArguments& arguments, std::string& message);
    // The value of the option argv[i], which i then moves to. False, with "OPTION needs a value", when
    // there is none or the next word is itself an option (it begins with "--" or is "-h"): a forgotten
    // value never takes the next option.
    static bool takeValue(int argc, char** argv, int& i, std::string& value, std::string& message);
    static std::string usage(const char* program);
};

// The most seconds between an interrupt, a termination or a hang-up signal and the end of the process.
// The loop looks at signals at every turn, however many steps or blocks wait, and ends the application
// as a "terminate" event does (the will-terminate notification, so what a normal end saves is saved) at
// its next turn; a step that holds the loop past this is cut short by the signal's own action.
inline constexpr unsigned kUIApplicationTerminationGraceSeconds = 5;

// Readies the process before it opens anything: each of the standard descriptors 0, 1 and 2 that is
// closed is opened on /dev/null, as daemons do, so that no file, pipe or socket that the program opens
// takes its number and is then read as standard input or written as the console; and the umask is made
// to let no other user in (077 added), so that every folder and file the program or a library makes is
// the user's alone from its making. Answers false when a descriptor could not be opened. UIApplicationMain
// calls it first; a program that does anything before UIApplicationMain calls it before that.
bool UIApplicationPrepareProcess();

// Starts the application: reads the command line, makes the shared application and its delegate (of
// the named class, else of the class that the main interface file names: the Info.plist's
// "NSMainNibFile", or "NSMainNibFile~ipad" on a tablet, names a property list resource whose
// "delegateClass" is the class name), launches it, and runs the main run loop until the application
// terminates (the "terminate" event, --run-for, SIGINT, SIGTERM or SIGHUP; a SIGHUP that the program
// was started ignoring stays ignored). Answers the process's status: 0, 1 when a step failed, 2 for a
// bad command line or a home that cannot be used (none named and none that the environment or the
// user's account gives, another user's folder or link, a folder named by --home that is no
// application's home, an open home holding another user's entry, or folders that cannot be made:
// ApplicationHome::setPath), or standard descriptors that cannot be opened. The program ignores SIGPIPE
// and SIGXFSZ from the start: a failed write is handled where it is made. Standard input that cannot be
// read ends as its end does, with a log line that says why.
// The principal class name must be nil or "UIApplication".
int UIApplicationMain(int argc, char** argv, const Ref<NSString>& principalClassName,
                      const Ref<NSString>& delegateClassName);
