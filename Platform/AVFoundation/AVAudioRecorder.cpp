/*
 * Records into a sound file without a live buffer. While recording, the number of frames recorded
 * is worked out from the monotonic clock; the frames are only made and written when recording
 * pauses, stops, or the recorder is freed. They come from the audio session's input, taken when
 * the file is prepared: a sine tone, a sound file read in a loop, or silence. Settings become one
 * libsndfile format word before the file opens: the container comes from the location's extension,
 * and the encoding from the format, bit depth and float flag. framesWritten_ counts what is on
 * disk, and segmentStart_ marks when the unwritten stretch began.
 */
#include "Platform/AVFoundation/AVAudioRecorder.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "Platform/AVFoundation/AVAudioSettings.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSTimer.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/System/ApplicationHome.h"
#include "Platform/System/PlatformClock.h"

K_DEFINE_CLASS(AVAudioRecorder)

namespace {

Ref<NSError> recordingError(NSInteger code, const std::string& what) {
    return NSError::errorWithDomain(NSOSStatusErrorDomain, code, NSError::userInfoWithDescription(ns(what)));
}

struct RecordingFormat {
    int format = 0;
    double sampleRate = 44100;
    int channels = 1;
};

// The entry as a number; false for an entry that is there and is no number.
bool numberSetting(const Ref<NSDictionary>& settings, const Ref<NSString>& key, Ref<NSNumber>& out) {
    // out is set either way. An absent key is allowed and leaves out null, so the caller falls
    // back to its default.
    Id value = settings ? settings->objectForKey(key) : nullptr;
    out = as<NSNumber>(value);
    return !value || out;
}

// The file format of the settings and the location's extension; false with what does not fit.
bool recordingFormat(const Ref<NSURL>& url, const Ref<NSDictionary>& settings, RecordingFormat& result,
                     std::string& message) {
    Ref<NSNumber> formatId, rate, channels, depth, bigEndian, floating;
    // Each of these keys must hold a number when present; other keys are not looked at.
    if (!numberSetting(settings, AVFormatIDKey, formatId) || !numberSetting(settings, AVSampleRateKey, rate) ||
        !numberSetting(settings, AVNumberOfChannelsKey, channels) ||
        !numberSetting(settings, AVLinearPCMBitDepthKey, depth) ||
        !numberSetting(settings, AVLinearPCMIsBigEndianKey, bigEndian) ||
        !numberSetting(settings, AVLinearPCMIsFloatKey, floating)) {
        message = "a setting that is not a number";
        return false;
    }
    result.sampleRate = rate ? rate->doubleValue() : 44100;
    // The negated test also refuses NaN. The rate is rounded only after the range check, so
    // 44100.4 becomes 44100.
    if (!(result.sampleRate >= 8000 && result.sampleRate <= 192000)) {
        message = "the sample rate is outside 8000 to 192000 Hz";
        return false;
    }
    result.sampleRate = std::round(result.sampleRate);
    // Read as doubles and compared, so that no number from outside is cast out of range.
    double channelCount = channels ? channels->doubleValue() : 1;
    if (!(channelCount >= 1 && channelCount <= 8) || channelCount != std::floor(channelCount)) {
        message = "the number of channels is outside 1 to 8";
        return false;
    }
    result.channels = static_cast<int>(channelCount);

    std::string extension = url->pathExtension()->lowercaseString()->utf8();
    // Any other extension, including none, records as CAF.
    int container = SF_FORMAT_CAF;
    if (extension == "wav" || extension == "wave") container = SF_FORMAT_WAV;
    if (extension == "aif" || extension == "aiff" || extension == "aifc") container = SF_FORMAT_AIFF;

    // With no format ID the recorder uses linear PCM, and with no bit depth it uses 16 bits. The
    // float flag only counts for linear PCM.
    double id = formatId ? formatId->doubleValue() : double{kAudioFormatLinearPCM};
    double bits = depth ? depth->doubleValue() : 16;
    bool isFloat = floating && floating->boolValue();
    int encoding = 0;
    // IMA4 becomes 16-bit PCM in CAF and IMA ADPCM in WAV or AIFF. 8-bit integer PCM is unsigned
    // in WAV and signed elsewhere. Any other format ID, any other integer depth, or a float depth
    // other than 32 or 64 leaves the encoding at 0, which is refused.
    if (id == kAudioFormatAppleIMA4) {
        encoding = container == SF_FORMAT_CAF ? SF_FORMAT_PCM_16 : SF_FORMAT_IMA_ADPCM;
    } else if (id == kAudioFormatLinearPCM) {
        if (isFloat) {
            encoding = bits == 32 ? SF_FORMAT_FLOAT : bits == 64 ? SF_FORMAT_DOUBLE : 0;
        } else if (bits == 8) {
            encoding = container == SF_FORMAT_WAV ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_S8;
        } else {
            encoding = bits == 16 ? SF_FORMAT_PCM_16 : bits == 24 ? SF_FORMAT_PCM_24 : bits == 32 ? SF_FORMAT_PCM_32 : 0;
        }
    }
    if (encoding == 0) {
        message = "an audio format or bit depth the device does not record";
        return false;
    }
    int endian = 0;
    // Byte order is only set for linear PCM wider than 8 bits, and only when the key is given.
    // Otherwise it stays 0, which leaves the file's default order.
    if (bigEndian && id == kAudioFormatLinearPCM && bits > 8) {
        endian = bigEndian->boolValue() ? SF_ENDIAN_BIG : SF_ENDIAN_LITTLE;
    }
    // The three parts are bit fields of one libsndfile format word, such as WAV | PCM_16 with no
    // byte-order flag. canWrite then checks the whole word together with the rate and channel
    // count.
    result.format = container | encoding | endian;
    if (!AudioFileWriter::canWrite(result.format, result.sampleRate, result.channels)) {
        message = "the file format does not take these settings";
        return false;
    }
    return true;
}

}  // namespace

AVAudioRecorder::AVAudioRecorder() = default;

AVAudioRecorder::~AVAudioRecorder() {
    if (durationTimer_) durationTimer_->invalidate();
    // What was recorded stays in the file.
    if (recording_) writeUpToNow();
}

Ref<AVAudioRecorder> AVAudioRecorder::recorderWithURLSettings(const Ref<NSURL>& url, const Ref<NSDictionary>& settings,
                                                              Ref<NSError>* error) {
    auto recorder = make<AVAudioRecorder>();
    return recorder->initWithURLSettingsError(url, settings, error) ? recorder : nullptr;
}

bool AVAudioRecorder::initWithURLSettingsError(const Ref<NSURL>& url, const Ref<NSDictionary>& settings,
                                               Ref<NSError>* error) {
    // url_ and settings_ are kept even when the recorder is refused.
    url_ = url;
    settings_ = settings;
    if (!url || !url->isFileURL()) {
        if (error) *error = recordingError(kAudioFileUnspecifiedError, "The recording location is not a file");
        return false;
    }
    RecordingFormat format;
    std::string message;
    if (!recordingFormat(url, settings, format, message)) {
        if (error) *error = recordingError(kAudioFormatUnsupportedDataFormatError, "Cannot record: " + message);
        return false;
    }
    format_ = format.format;
    sampleRate_ = format.sampleRate;
    channels_ = format.channels;
    meters_.setChannels(channels_);
    // The file records the user: it is kept for the user, never read or replaced by what outside input names.
    const std::string resolved = ApplicationHome::resolvedPathInside(url->path()->utf8());
    if (!resolved.empty() && !ApplicationHome::declareRecording(resolved)) {
        NSLog("AVAudioRecorder: cannot record into %@: too many recording files in this run", url->path());
        if (error) *error = recordingError(kAudioFileUnspecifiedError, "Too many recording files: " + url->path()->utf8());
        return false;
    }
    // The file is created here, so a recorder that is made always has its file open.
    if (!prepareToRecord()) {
        if (error) {
            *error = recordingError(kAudioFileUnspecifiedError,
                                    "Cannot create the recording file " + url->path()->utf8());
        }
        return false;
    }
    return true;
}

NSTimeInterval AVAudioRecorder::deviceCurrentTime() const { return PlatformClock::monotonicNow(); }

size_t AVAudioRecorder::framesRecorded() const {
    // While recording, the frames since segmentStart_ are added to those already written; 0.5 s at
    // 44100 Hz adds 22050 frames. The elapsed time is clamped to 0, so a negative time never goes
    // into the size_t.
    if (!recording_) return framesWritten_;
    double elapsed = std::max(0.0, deviceCurrentTime() - segmentStart_);
    return framesWritten_ + static_cast<size_t>(std::llround(elapsed * sampleRate_));
}

NSTimeInterval AVAudioRecorder::currentTime() const {
    // Reads 0 whenever the recorder is not recording, even while paused with frames written.
    return recording_ ? static_cast<double>(framesRecorded()) / sampleRate_ : 0;
}

bool AVAudioRecorder::prepareToRecord() {
    if (recording_) return true;
    std::string message;
    // Opening the writer starts a new file, so framesWritten_ goes back to 0. The session's input
    // is captured now, and later changes reach this recorder only at the next prepare. A file
    // input that cannot be read is logged and records silence.
    if (!writer_.open(url_->path()->utf8(), format_, sampleRate_, channels_, message)) {
        NSLog("AVAudioRecorder: cannot create %@: %s", url_->path(), message.c_str());
        return false;
    }
    framesWritten_ = 0;
    input_ = AVAudioSession::sharedInstance()->input();
    inputSound_ = nullptr;
    if (input_.kind == AVAudioInput::File) {
        inputSound_ = AudioSamplesReadFile(input_.path, message);
        if (!inputSound_) NSLog("AVAudioRecorder: the input %s gives silence: %s", input_.path.c_str(), message.c_str());
    }
    return true;
}

bool AVAudioRecorder::record() {
    if (recording_) return true;
    // Nothing starts without session input. After stop the writer is closed, so recording again
    // prepares the file anew from frame 0.
    if (!AVAudioSession::sharedInstance()->isInputAvailable()) return false;
    if (!writer_.isOpen() && !prepareToRecord()) return false;
    recording_ = true;
    // Each segment starts its own clock; framesWritten_ carries what earlier segments wrote.
    segmentStart_ = deviceCurrentTime();
    return true;
}

bool AVAudioRecorder::recordForDuration(NSTimeInterval duration) {
    if (!(duration > 0) || !record()) return false;
    if (durationTimer_) durationTimer_->invalidate();
    // The duration counts frames already written. With 2 s written and 5 s asked for, the timer
    // fires 3 s after this segment started. An end already past fires at once, and the stop it
    // calls closes the file.
    double end = segmentStart_ + duration - static_cast<double>(framesWritten_) / sampleRate_;
    Weak<AVAudioRecorder> weak = weakSelf<AVAudioRecorder>();
    durationTimer_ = NSTimer::timerWithMonotonicFireTime(std::max(end, deviceCurrentTime()), 0, false,
                                                         [weak](const Ref<NSTimer>&) {
                                                             if (auto recorder = weak.lock()) recorder->stop();
                                                         });
    NSRunLoop::mainRunLoop()->addTimer(durationTimer_);
    return true;
}

void AVAudioRecorder::fillInput(size_t firstFrame, size_t frames, float* out) const {
    // out takes frames × channels interleaved samples, starting at the recording frame firstFrame.
    const size_t channels = static_cast<size_t>(channels_);
    if (input_.kind == AVAudioInput::Tone) {
        for (size_t i = 0; i < frames; ++i) {
            // The phase of a whole number of cycles is dropped first, so long recordings keep their precision.
            double cycles = static_cast<double>(firstFrame + i) * input_.frequency / sampleRate_;
            double phase = (cycles - std::floor(cycles)) * 2 * std::numbers::pi;
            // The tone is at half amplitude, with the same sample in every channel.
            auto sample = static_cast<float>(0.5 * std::sin(phase));
            std::fill_n(out + i * channels, channels, sample);
        }
        return;
    }
    if (input_.kind == AVAudioInput::File && inputSound_ && inputSound_->frames() > 0) {
        const AudioSamples& sound = *inputSound_;
        const size_t soundFrames = sound.frames();
        const size_t soundChannels = static_cast<size_t>(sound.channels);
        // Each output frame takes the source frame below it by rate ratio, wrapping so the file
        // loops. A 22050 Hz file recorded at 44100 Hz gives a ratio of 0.5, so output frame 10
        // reads source frame 5. Output channels beyond the file's own take the file's channels in
        // turn through c % soundChannels.
        const double ratio = sound.sampleRate / sampleRate_;
        for (size_t i = 0; i < frames; ++i) {
            size_t source = static_cast<size_t>(static_cast<double>(firstFrame + i) * ratio) % soundFrames;
            for (size_t c = 0; c < channels; ++c) out[i * channels + c] = sound.samples[source * soundChannels + c % soundChannels];
        }
        return;
    }
    // Silence for any other input, and for a file input that is empty or failed to read.
    std::fill_n(out, frames * channels, 0.0f);
}

void AVAudioRecorder::writeUpToNow() {
    // The target is fixed from the clock on entry, and frames are written in blocks of 4096. A
    // failed write stops the writing, but framesWritten_ still jumps to the target, so the counted
    // time keeps up with the clock. The segment then restarts at now.
    size_t target = framesRecorded();
    constexpr size_t kBlockFrames = 4096;
    std::vector<float> block(kBlockFrames * static_cast<size_t>(channels_));
    while (framesWritten_ < target) {
        size_t n = std::min(kBlockFrames, target - framesWritten_);
        fillInput(framesWritten_, n, block.data());
        if (!writer_.write(block.data(), n)) {
            NSLog("AVAudioRecorder: cannot write %@", url_->path());
            break;
        }
        framesWritten_ += n;
    }
    framesWritten_ = target;
    segmentStart_ = deviceCurrentTime();
}

void AVAudioRecorder::pause() {
    if (!recording_) return;
    writeUpToNow();
    recording_ = false;
}

void AVAudioRecorder::finish() {
    // Shared by stop and deleteRecording. It writes any pending frames before the writer closes.
    if (durationTimer_) durationTimer_->invalidate();
    durationTimer_ = nullptr;
    if (recording_) writeUpToNow();
    recording_ = false;
    writer_.close();
}

void AVAudioRecorder::stop() {
    // The delegate is told only when a file was open or recording; a second stop sends nothing.
    bool had = recording_ || writer_.isOpen();
    finish();
    meters_.clear();
    if (had) {
        if (auto d = delegate()) d->audioRecorderDidFinishRecordingSuccessfully(self<AVAudioRecorder>(), true);
    }
}

bool AVAudioRecorder::deleteRecording() {
    // A recording in progress cannot be deleted. Otherwise the file is closed first, and the
    // result is whether std::remove succeeded.
    if (recording_) return false;
    finish();
    return std::remove(url_->path()->utf8().c_str()) == 0;
}

void AVAudioRecorder::setMeteringEnabled(bool enabled) {
    meteringEnabled_ = enabled;
    meters_.clear();
}

void AVAudioRecorder::updateMeters() {
    if (!meteringEnabled_) return;
    meters_.clear();
    if (!recording_) return;
    // Rebuilds the input frames of the window ending at the recorded position, since unwritten
    // frames exist only as a count. Near the start, the window shrinks to what has been recorded
    // so far.
    size_t end = framesRecorded();
    auto window = std::min(end, static_cast<size_t>(kAudioMeteringWindowSeconds * sampleRate_));
    std::vector<float> samples(window * static_cast<size_t>(channels_));
    fillInput(end - window, window, samples.data());
    meters_.measure(samples.data(), window, channels_);
}

float AVAudioRecorder::averagePowerForChannel(NSUInteger channel) const { return meters_.averagePower(channel); }

float AVAudioRecorder::peakPowerForChannel(NSUInteger channel) const { return meters_.peakPower(channel); }
