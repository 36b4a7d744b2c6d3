#include "Platform/AVFoundation/AVAudioSession.h"

#include <mutex>

K_DEFINE_CLASS(AVAudioSession)

namespace {
struct Shared {
    std::mutex mutex;
    Ref<AVAudioSession> session;
};
Shared& shared() {
    static Shared* instance = new Shared;
    return *instance;
}
}  // namespace

Ref<AVAudioSession> AVAudioSession::sharedInstance() {
    Shared& s = shared();
    std::lock_guard lock(s.mutex);
    if (!s.session) s.session = make<AVAudioSession>();
    return s.session;
}

void AVAudioSession::resetSharedInstance() {
    Shared& s = shared();
    std::lock_guard lock(s.mutex);
    s.session = make<AVAudioSession>();
}
