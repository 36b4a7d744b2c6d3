/*
 * Registers the audio session, player and recorder classes, so their records can be looked up by
 * name.
 */
#include "Platform/AVFoundation/AVFoundationClasses.h"

#include "Platform/AVFoundation/AVAudioPlayer.h"
#include "Platform/AVFoundation/AVAudioRecorder.h"
#include "Platform/AVFoundation/AVAudioSession.h"
#include "Platform/Foundation/NSObject.h"

void registerAVFoundationClasses() { registerClasses<AVAudioSession, AVAudioPlayer, AVAudioRecorder>(); }
