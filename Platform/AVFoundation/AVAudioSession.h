#pragma once
// The application's audio session, as far as the system uses it yet: whether an audio input is there.
// The headless device records from a source of its own, so it has an input unless the program or a
// test takes it away.

#include "Platform/Foundation/NSObject.h"

class AVAudioSession : public NSObject {
    K_CLASS(AVAudioSession, NSObject)
    static Ref<AVAudioSession> sharedInstance();
    // A new shared session with an input (tests).
    static void resetSharedInstance();

    bool isInputAvailable() const { return inputAvailable_; }
    void setInputAvailable(bool available) { inputAvailable_ = available; }

protected:
    AVAudioSession() = default;

private:
    bool inputAvailable_ = true;
};
