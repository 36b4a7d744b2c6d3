#pragma once
// The names of the AVFoundation stand-in without its definitions, for headers that only hold or pass
// its objects.

#include "Platform/Foundation/FoundationFwd.h"

class AVAudioSession;
class AVAudioPlayer;
class AVAudioRecorder;
class AVAudioPlayerDelegate;
class AVAudioRecorderDelegate;
