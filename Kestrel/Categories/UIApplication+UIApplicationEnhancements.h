#pragma once
// Opening a URL and then quitting, quitting with the will-terminate steps, and the status bar's frame in
// the interface's orientation.

#include "Platform/UIKit/UIApplication.h"

// Asks the application to open the URL; when quit is YES, ends the process 0.1 seconds later (a
// delayed perform on the run loop), without the will-terminate steps of quitApplication(app, animated).
void openURLQuitApplication(const Ref<UIApplication>& application, const Ref<NSURL>& url, bool quit);
// Tells the delegate applicationWillTerminate, posts UIApplicationWillTerminateNotification on the
// default centre with the application as object, then ends the process: at once, or, animated, 0.5
// seconds later, while the first window, covered by a snapshot of itself, shrinks to a hundredth in the
// view animation "quitApplication". When that step cannot run (no window) or raises, the process ends
// at once.
void quitApplication(const Ref<UIApplication>& application, bool animated);
// Ends the process at once with status 0.
void quitApplication(const Ref<UIApplication>& application);

// The application's statusBarFrame, with width and height exchanged while the status bar is in one of
// the two landscape orientations.
CGRect statusBarFrameCorrectedForOrientation(const Ref<UIApplication>& application);
// The rectangle with width and height exchanged while the application's status bar is in a landscape
// orientation (the screen categories correct their geometry the same way).
CGRect rectCorrectedForStatusBarOrientation(const Ref<UIApplication>& application, CGRect rect);
