/*
 * Defines the key strings of a recorder's settings dictionary; each holds its own name as its
 * text.
 */
#include "Platform/AVFoundation/AVAudioSettings.h"

#include "Platform/Foundation/NSString.h"

const Ref<NSString> AVFormatIDKey = ns("AVFormatIDKey");
const Ref<NSString> AVSampleRateKey = ns("AVSampleRateKey");
const Ref<NSString> AVNumberOfChannelsKey = ns("AVNumberOfChannelsKey");
const Ref<NSString> AVLinearPCMBitDepthKey = ns("AVLinearPCMBitDepthKey");
const Ref<NSString> AVLinearPCMIsBigEndianKey = ns("AVLinearPCMIsBigEndianKey");
const Ref<NSString> AVLinearPCMIsFloatKey = ns("AVLinearPCMIsFloatKey");
