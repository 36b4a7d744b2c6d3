#pragma once
// What the harnesses of alerts from outside share: the invariant of a cleaned alert description, and the
// drawing and the taps of every button of a made alert with the application's exit replaced, so that they
// do not end the process (the harness replaces the URL opener with its check).

#include "Platform/Foundation/NSObject.h"

class KAlertController;

// Whether no dictionary in the description holds "failWithException", and every button's "URL", at every
// nesting of further alerts, is a URL that outside input may open (KOutsideInputMayOpenURL).
bool fuzzIsCleanAlertDescription(const Id& description, const Ref<NSBundle>& bundle);

// Draws the alert as a screen shows it, then runs the handler of every action of the alert, as taps would,
// while the application's exit does nothing; the quits that the taps leave on the run loop are dropped,
// and the exit is the platform's again.
void fuzzTapEveryButton(const Ref<KAlertController>& alert);
