// Running the transcoder's graph: the readers' outputs and the writer's inputs joined, both tracks pumped
// on the transcoder's queue, and their progress reported.

#include "Kestrel/AV/KAVTranscoder.h"

#include <cmath>
#include <condition_variable>
#include <mutex>

#include "Kestrel/AV/KAVTranscoderPrivate.h"
#include "Kestrel/Misc/KException.h"
#include "Platform/AVFoundation/AVAsset.h"
#include "Platform/AVFoundation/AVAssetReader.h"
#include "Platform/AVFoundation/AVAssetWriter.h"
#include "Platform/CoreMedia/CMSampleBuffer.h"
#include "Platform/Foundation/NSValue.h"

// The queue that both tracks are pumped on

dispatch_queue_t KAVTranscoder::assetWriterInputRequestMediaDataQueue() {
    // Created once and reused, so both inputs request data on the same serial queue. Their pump
    // blocks therefore never run at the same time, and each progress field has a single writer.
    if (!assetWriterInputRequestMediaDataQueue_) {
        assetWriterInputRequestMediaDataQueue_ = dispatch_queue_create("assetAudioWriterQueue", DISPATCH_QUEUE_SERIAL);
    }
    return assetWriterInputRequestMediaDataQueue_;
}

// Progress

const std::function<void(double)>& KAVTranscoder::videoTranscodeProgressInvocation() {
    if (!videoTranscodeProgressInvocation_) {
        // The block is kept in a member of the transcoder, so capturing it weakly avoids a cycle;
        // once the transcoder is gone, a report is dropped.
        videoTranscodeProgressInvocation_ = [weak = weakSelf<KAVTranscoder>()](double progress) {
            if (auto me = weak.lock()) me->setVideoTranscodeProgress(progress);
        };
    }
    return videoTranscodeProgressInvocation_;
}

const std::function<void(double)>& KAVTranscoder::audioTranscodeProgressInvocation() {
    if (!audioTranscodeProgressInvocation_) {
        audioTranscodeProgressInvocation_ = [weak = weakSelf<KAVTranscoder>()](double progress) {
            if (auto me = weak.lock()) me->setAudioTranscodeProgress(progress);
        };
    }
    return audioTranscodeProgressInvocation_;
}

void KAVTranscoder::setTrackProgress(std::atomic<double>& field, double progress) {
    // An unchanged value queues nothing, so the delegate hears only changes.
    if (field == progress) return;
    field = progress;
    // The block holds a strong reference, so the transcoder lives until the delegate is called.
    // The delegate gets progress() at delivery time, which may already include later updates of
    // either track.
    Ref<KAVTranscoder> me = self<KAVTranscoder>();
    dispatch_async(dispatch_get_main_queue(), [me] {
        if (Ref<KAVTranscoderDelegate> delegate = me->delegate()) delegate->transcoderDidChangeProgress(me, me->progress());
    });
}

void KAVTranscoder::setVideoTranscodeProgress(double progress) { setTrackProgress(videoTranscodeProgress_, progress); }
void KAVTranscoder::setAudioTranscodeProgress(double progress) { setTrackProgress(audioTranscodeProgress_, progress); }

// ---------------------------------------------------------------------------------------------------
// Set-up

void KAVTranscoder::setupIO() {
    // All reader outputs and writer inputs are added here, before doTranscode starts reading and
    // writing, since the platform accepts none once that has begun.
    if (shouldTranscodeVideo()) setupVideoIO();
    if (shouldTranscodeAudio()) setupAudioIO();
}

void KAVTranscoder::setupVideoIO() {
    setupVideoReaderOutput();
    setupVideoWriterInput();
}

void KAVTranscoder::setupAudioIO() {
    setupAudioReaderOutput();
    setupAudioWriterInput();
}

void KAVTranscoder::setupVideoWriterInput() {
    Ref<AVAssetWriter> writer = assetWriter();
    Ref<AVAssetWriterInput> input = assetWriterVideoInput();
    K_ASSERT(writer && writer->canAddInput(input),
             "Invalid parameter not satisfying: [self.assetWriter canAddInput:self.assetWriterVideoInput]");
    writer->addInput(input);
}

void KAVTranscoder::setupVideoReaderOutput() {
    Ref<AVAssetReader> reader = assetVideoReader();
    Ref<AVAssetReaderOutput> output = assetVideoReaderOutput();
    K_ASSERT(reader && reader->canAddOutput(output),
             "Invalid parameter not satisfying: [self.assetVideoReader canAddOutput:self.assetVideoReaderOutput]");
    reader->addOutput(output);
}

void KAVTranscoder::setupAudioWriterInput() {
    Ref<AVAssetWriter> writer = assetWriter();
    Ref<AVAssetWriterInput> input = assetWriterAudioInput();
    K_ASSERT(writer && writer->canAddInput(input),
             "Invalid parameter not satisfying: [self.assetWriter canAddInput:self.assetWriterAudioInput]");
    writer->addInput(input);
}

void KAVTranscoder::setupAudioReaderOutput() {
    Ref<AVAssetReader> reader = assetAudioReader();
    Ref<AVAssetReaderOutput> output = assetAudioReaderOutput();
    K_ASSERT(reader && reader->canAddOutput(output),
             "Invalid parameter not satisfying: [self.assetAudioReader canAddOutput:self.assetAudioReaderOutput]");
    reader->addOutput(output);
}

// ---------------------------------------------------------------------------------------------------
// Running

void KAVTranscoder::assetWriterInputRequestMediaDataWhenReady(const Ref<AVAssetWriterInput>& input,
                                                              const Ref<AVAssetReader>& reader,
                                                              const Ref<AVAssetReaderOutput>& output,
                                                              const std::function<void(double)>& progressInvocation,
                                                              std::function<void()> completionBlock,
                                                              std::function<void()> errorBlock) {
    // The reader's range clipped to the asset. With a 60 s asset and a range option starting at 10
    // s and lasting 20 s, range starts at 10 and length is 20; without an option, the reader's
    // default range clips to 0 through 60.
    CMTimeRange range = CMTimeRangeGetIntersection(reader->timeRange(),
                                                   CMTimeRangeMake(kCMTimeZero, reader->asset()->duration()));
    double length = CMTimeGetSeconds(range.duration);
    input->requestMediaDataWhenReadyOnQueue(
        assetWriterInputRequestMediaDataQueue(),
        [input, reader, output, progressInvocation, completionBlock, errorBlock, range, length] {
            // The platform calls this block again while the input wants data, so returning while
            // it is not ready just waits for the next call.
            if (!input->isReadyForMoreMediaData()) return;
            while (reader->status() == AVAssetReaderStatusReading) {
                Ref<CMSampleBuffer> sample = output->copyNextSampleBuffer();
                if (!sample) break;
                double offset = CMTimeGetSeconds(CMTimeSubtract(sample->presentationTimeStamp(), range.start));
                // In that example a sample at 15 s reports (15 - 10) / 20 = 0.25; a zero-length
                // range or a timestamp without a finite value reports 0.
                progressInvocation(length > 0 && std::isfinite(offset) ? offset / length : 0);
                if (!input->appendSampleBuffer(sample)) {
                    // Cancelling moves the reader out of the reading state, so it cannot end as
                    // completed and this track is never reported as done.
                    reader->cancelReading();
                    return;
                }
                // Stops here when the input's buffer fills, and resumes from the next sample on
                // the following call.
                if (!input->isReadyForMoreMediaData()) return;
            }
            // The input is marked finished before either block runs, so the writer expects no more
            // samples on it.
            input->markAsFinished();
            // A reader that stopped giving samples while still reading ends the track as a failure,
            // as does one that failed or was cancelled.
            if (reader->status() == AVAssetReaderStatusCompleted) {
                completionBlock();
            } else {
                errorBlock();
            }
        });
}

CMTimeRange KAVTranscoder::outputRange() {
    CMTimeRange whole = CMTimeRangeMake(kCMTimeZero, asset()->duration());
    auto option = as<NSValue>(valueForOption(AppAdvancedTranscodingOperationAssetTimeRangeOption));
    return option ? CMTimeRangeGetIntersection(option->get<CMTimeRange>(), whole) : whole;
}

bool KAVTranscoder::doTranscode() {
    Ref<AVAssetWriter> writer = assetWriter();
    K_ASSERT(writer->startWriting(), KAVTranscoderDescriptionOf(writer->error()));
    // The output's timeline starts at the range's start (zero without a range).
    CMTimeRange range = outputRange();
    writer->startSessionAtSourceTime(range.start);
    bool video = shouldTranscodeVideo();
    bool audio = shouldTranscodeAudio();
    // Each reader must be reading before its pump starts. A reader left unstarted never reports
    // reading, so its pump would skip the loop and take the error path.
    if (video) assetVideoReader()->startReading();
    if (audio) assetAudioReader()->startReading();

    // Shared with the blocks, which may outlive this call when a track fails.
    struct Flags {
        std::mutex mutex;
        std::condition_variable changed;
        bool videoDone = false, audioDone = false, videoFailed = false, audioFailed = false, finished = false;
        // Takes a captureless function so the blocks can pass plain lambdas. Waiters are notified
        // after the lock is released, so they can take it at once.
        void set(void (*change)(Flags&)) {
            {
                std::lock_guard lock(mutex);
                change(*this);
            }
            changed.notify_all();
        }
    };
    auto flags = std::make_shared<Flags>();
    // A track that is not transcoded starts done, so the wait below ends on the other track alone.
    flags->videoDone = !video;
    flags->audioDone = !audio;
    // These copies let each error block cancel the other track's reader; a null copy means that
    // track is not transcoded.
    Ref<AVAssetReader> videoReader = video ? assetVideoReader() : nullptr;
    Ref<AVAssetReader> audioReader = audio ? assetAudioReader() : nullptr;
    if (video) {
        assetWriterInputRequestMediaDataWhenReady(
            assetWriterVideoInput(), videoReader, assetVideoReaderOutput(), videoTranscodeProgressInvocation(),
            [flags] { flags->set([](Flags& f) { f.videoDone = true; }); },
            [flags, audioReader, writer] {
                // A failing track stops the other reader and the writer and sets both tracks done,
                // so the wait wakes at once. The other pump then meets a cancelled reader and runs
                // its own error block, which sets the same flags again.
                if (audioReader) audioReader->cancelReading();
                writer->cancelWriting();
                flags->set([](Flags& f) { f.videoDone = f.audioDone = f.videoFailed = true; });
            });
    }
    if (audio) {
        assetWriterInputRequestMediaDataWhenReady(
            assetWriterAudioInput(), audioReader, assetAudioReaderOutput(), audioTranscodeProgressInvocation(),
            [flags] { flags->set([](Flags& f) { f.audioDone = true; }); },
            [flags, videoReader, writer] {
                if (videoReader) videoReader->cancelReading();
                writer->cancelWriting();
                flags->set([](Flags& f) { f.videoDone = f.audioDone = f.audioFailed = true; });
            });
    }
    {
        std::unique_lock lock(flags->mutex);
        // The predicate is tested under the lock on each wake, so spurious wakeups and a flag set
        // before the wait are both handled.
        flags->changed.wait(lock, [&] { return flags->videoDone && flags->audioDone; });
        // On failure the session is not ended, and the writer, already cancelled, is not finished.
        if (flags->videoFailed || flags->audioFailed) return false;
    }
    // The output lasts the range; transcode answers once the file is complete.
    writer->endSessionAtSourceTime(CMTimeRangeGetEnd(range));
    // Finishing is asynchronous: the handler only sets a flag, and the second wait blocks until it
    // has run.
    writer->finishWritingWithCompletionHandler([flags] { flags->set([](Flags& f) { f.finished = true; }); });
    std::unique_lock lock(flags->mutex);
    flags->changed.wait(lock, [&] { return flags->finished; });
    // Success is read from the writer's status, not from the handler having been called.
    return writer->status() == AVAssetWriterStatusCompleted;
}

