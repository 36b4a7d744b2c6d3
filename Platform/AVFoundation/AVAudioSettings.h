#pragma once
// The keys of a recorder's settings dictionary and the audio formats the device records in.

#include "Platform/Foundation/NSObject.h"

extern const Ref<NSString> AVFormatIDKey;            // NSNumber: kAudioFormatLinearPCM or kAudioFormatAppleIMA4
extern const Ref<NSString> AVSampleRateKey;          // NSNumber: hertz, 8000 to 192000
extern const Ref<NSString> AVNumberOfChannelsKey;    // NSNumber: 1 to 8
extern const Ref<NSString> AVLinearPCMBitDepthKey;   // NSNumber: 8, 16, 24 or 32 (32 or 64 when floating)
extern const Ref<NSString> AVLinearPCMIsBigEndianKey;  // NSNumber, boolean
extern const Ref<NSString> AVLinearPCMIsFloatKey;      // NSNumber, boolean

// Four-character codes, as the platform writes them.
inline constexpr NSUInteger kAudioFormatLinearPCM = 0x6c70636d;  // 'lpcm'
inline constexpr NSUInteger kAudioFormatAppleIMA4 = 0x696d6134;  // 'ima4'

// The platform's error codes (NSOSStatusErrorDomain) for sound that cannot be read or recorded.
inline constexpr NSInteger kAudioFileUnspecifiedError = 0x7768743f;          // 'wht?': no such file, or unwritable
inline constexpr NSInteger kAudioFileUnsupportedFileTypeError = 0x7479703f;  // 'typ?': not a sound file it reads
inline constexpr NSInteger kAudioFormatUnsupportedDataFormatError = 0x666d743f;  // 'fmt?': settings it cannot record
