#pragma once
// The application's main road, driven from C++ as a person drives it, for the tests and the benchmark:
// the program's delegate launched as UIApplicationMain launches it, then the finger held on the scan
// screen's button until the sweep ends, the voice recorded until "Next" shows, the mood read until
// "Try again" shows, and back to the scan screen.
//
// Time runs on the virtual clock, in steps of a 60 Hz frame. While HTTP requests are in flight the loop
// first waits a little in real time for their sockets (the stand-in server answers on 127.0.0.1), so
// the road goes at the speed of the program and the server rather than of its animations; a frame passes
// only when no socket is ready, so time-outs still come for a server that holds or trickles its answer.

#include <functional>
#include <string>

#include "Platform/UIKit/UIKitFwd.h"

class AppServer;
class AppViewUIMainNavigationController;

namespace AppRoad {

// App/Resources of this source tree: the package.
const std::string& resources();

// Gives the server the release answers (App/Resources/server).
void serveReleaseAnswers(const AppServer& server);

// Readies the program to run against the server with its release answers: the application's and the
// network's classes, the package, and the server's address; the console's lines go to `console`, or
// nowhere when it is empty.
void useReleaseAnswers(const AppServer& server, std::function<void(const std::string&)> console = {});

// The check-in answer of the release answers with this configuration (JSON text) merged.
std::string checkInMerging(const std::string& config);

// Runs the program until the condition holds: false after a minute of virtual time or 60 s of real
// time without it.
bool driveUntil(const std::function<bool()>& condition);

// Launches the phone's delegate and runs until the main interface has shown; its window, nil when it
// did not show. While it waits, each pass of the loop hands the key window to whileWaiting, when given
// (to tap the alerts that the launch shows).
Ref<UIWindow> launch(const std::function<void(const Ref<UIWindow>&)>& whileWaiting = {});

Ref<AppViewUIMainNavigationController> navigation(const Ref<UIWindow>& window);

// The toolbar's item of that title; nil when the toolbar shows none.
Ref<UIBarButtonItem> toolbarItem(const Ref<UIWindow>& window, const char* title);

// The road from the scan screen and back to it; the step that failed, or "" when it ran through.
std::string run(const Ref<UIWindow>& window);

}  // namespace AppRoad
