// The writer: its file, the header that waits for every input's format, the interleaving of the inputs,
// and finishing or cancelling the file.
#include "Platform/AVFoundation/AVAssetWriter.h"

#include <cstring>
#include <unistd.h>

#include "Platform/AVFoundation/AVAssetWriterPrivate.h"
#include "Platform/AVFoundation/AVMediaFormat.h"
#include "Platform/CoreMedia/Libav.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSString.h"

K_DEFINE_CLASS(AVAssetWriter)

namespace {

// How far one input may run ahead of the others, in seconds, so that the tracks interleave.
constexpr double kInterleaveWindow = 0.5;

}  // namespace

// The File exists from construction, so the locked helpers can test file_->context and
// file_->headerWritten without first checking file_ itself.
AVAssetWriter::AVAssetWriter() : file_(std::make_unique<File>()) {}

// finishLocked keeps the file and sets the status to Completed, so only a writer still in Writing
// when it is destroyed loses its file here.
AVAssetWriter::~AVAssetWriter() {
    std::lock_guard lock(mutex_);
    // A file left unfinished is not a movie: it goes.
    if (status_ == AVAssetWriterStatusWriting) closeLocked(true);
}

Ref<AVAssetWriter> AVAssetWriter::assetWriterWithURL(const Ref<NSURL>& URL, const Ref<NSString>& fileType,
                                                     Ref<NSError>* error) {
    // Fills the caller's error only when a pointer was passed, and returns nil, so each check
    // below fits on one line.
    auto refuse = [error](NSInteger code, const std::string& what) -> Ref<AVAssetWriter> {
        if (error) *error = AVLayerError(code, what);
        return nullptr;
    };
    if (!URL || !URL->isFileURL()) return refuse(AVErrorOperationNotAllowed, "Only files can be written");
    if (!AVFileTypeMuxerName(fileType)) return refuse(AVErrorOperationNotAllowed, "Cannot write this file type");
    std::string path = URL->path()->UTF8String();
    // Only existence is checked, so a directory that cannot be written to is reported later, by
    // startWriting.
    if (access(path.c_str(), F_OK) == 0) return refuse(AVErrorFileAlreadyExists, "The file exists already: " + path);
    auto writer = make<AVAssetWriter>();
    writer->URL_ = URL;
    writer->fileType_ = fileType;
    return writer;
}

Ref<NSArray> AVAssetWriter::inputs() const {
    std::lock_guard lock(mutex_);
    return NSArray::arrayWithVector(std::vector<Id>(inputs_.begin(), inputs_.end()));
}

bool AVAssetWriter::canAddInput(const Ref<AVAssetWriterInput>& input) const {
    std::lock_guard lock(mutex_);
    // A live writer_ means the input was already added, to this writer or to another. Inputs can
    // be added only before startWriting.
    return input && status_ == AVAssetWriterStatusUnknown && !input->writer_.lock();
}

void AVAssetWriter::addInput(const Ref<AVAssetWriterInput>& input) {
    // A refusal raises NSInvalidArgumentException instead of returning, so callers are expected to
    // ask canAddInput first.
    if (!canAddInput(input)) {
        NSException::exceptionWithName(NSInvalidArgumentException, ns("cannot add this input to the writer"), nullptr)
            .raise();
    }
    std::lock_guard lock(mutex_);
    // The back reference is weak, so the writer (which owns its inputs through inputs_) and its
    // inputs do not keep each other alive.
    input->writer_ = weakSelf<AVAssetWriter>();
    inputs_.push_back(input);
}

AVAssetWriterStatus AVAssetWriter::status() const {
    std::lock_guard lock(mutex_);
    return status_;
}

Ref<NSError> AVAssetWriter::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

bool AVAssetWriter::startWriting() {
    std::lock_guard lock(mutex_);
    // Writing starts once: a second call, or a call after cancelling, returns NO and leaves the
    // status and error unchanged.
    if (status_ != AVAssetWriterStatusUnknown) return false;
    AVQuietLibav();
    std::string path = URL_->path()->UTF8String();
    // The muxer reopens the file by this name to move the index to the front.
    std::string name = "file:" + path;
    // The muxer is chosen by the file type's muxer name, not by the path's extension.
    int result = avformat_alloc_output_context2(&file_->context, nullptr, AVFileTypeMuxerName(fileType_), name.c_str());
    // The file is opened only if the context was made. If either step fails, the status becomes
    // Failed and the error carries the libav result.
    if (result >= 0) result = avio_open(&file_->context->pb, name.c_str(), AVIO_FLAG_WRITE);
    if (result < 0) {
        status_ = AVAssetWriterStatusFailed;
        error_ = AVLayerError(AVErrorUnknown, "Cannot create " + path, result);
        return false;
    }
    status_ = AVAssetWriterStatusWriting;
    return true;
}

void AVAssetWriter::startSessionAtSourceTime(CMTime startTime) {
    std::lock_guard lock(mutex_);
    // A non-numeric time (invalid or infinite) is ignored, and the previous start is kept; that
    // start is zero unless it was set.
    if (CMTIME_IS_NUMERIC(startTime)) sessionStart_ = startTime;
}

void AVAssetWriter::endSessionAtSourceTime(CMTime endTime) {
    std::lock_guard lock(mutex_);
    sessionEnd_ = endTime;
}

void AVAssetWriter::failLocked(const Ref<NSError>& error) {
    // A writer that is no longer Writing ignores later failures, so a failure that comes during
    // finishing or after cancelling leaves the status and error as they were.
    if (status_ != AVAssetWriterStatusWriting) return;
    status_ = AVAssetWriterStatusFailed;
    error_ = error;
    closeLocked(true);
    // The file is gone before the inputs wake. isReady answers YES once the writer has failed, so
    // each waiting block runs once more and its append returns NO.
    wakeInputsLocked();
}

void AVAssetWriter::closeLocked(bool removeFile) {
    // A second call finds no context and does nothing. This covers, for example, cancelling and
    // then destroying the writer.
    if (!file_->context) return;
    if (file_->context->pb) avio_closep(&file_->context->pb);
    avformat_free_context(file_->context);
    file_->context = nullptr;
    if (removeFile) unlink(URL_->path()->UTF8String());
}

bool AVAssetWriter::isReady(const AVAssetWriterInput& input) const {
    std::lock_guard lock(mutex_);
    // Failed and cancelled writers report ready, so a client's loop calls append and learns of the
    // error instead of waiting for ever.
    if (status_ == AVAssetWriterStatusFailed || status_ == AVAssetWriterStatusCancelled) return true;
    if (status_ != AVAssetWriterStatusWriting || input.track_->finished) return false;
    for (const Ref<AVAssetWriterInput>& other : inputs_) {
        if (other.get() == &input || other->track_->finished) continue;
        // With this input at 2.0 s and another unfinished input at 1.4 s, 2.0 > 1.4 + 0.5, so this
        // input waits; at 1.5 s it is ready again. Finished inputs never hold the others back.
        if (input.track_->lastSeconds > other->track_->lastSeconds + kInterleaveWindow) return false;
    }
    return true;
}

void AVAssetWriter::wakeInputsLocked() {
    for (const Ref<AVAssetWriterInput>& input : inputs_) {
        // Only inputs whose block returned while they were not ready are queued. The flag is
        // cleared before dispatching, so one wake gives one run.
        if (!input->waitingUntilReady_ || !input->requestBlock_ || !isReady(*input)) continue;
        input->waitingUntilReady_ = false;
        // The captured reference keeps the input alive until its block has run on the client's
        // queue.
        Ref<AVAssetWriterInput> waiting = input;
        input->requestQueue_->async([waiting] { waiting->runRequest(); });
    }
}

bool AVAssetWriter::writeHeaderWhenDueLocked() {
    if (file_->headerWritten) return true;
    for (const Ref<AVAssetWriterInput>& input : inputs_) {
        // Any unfinished input without codec parameters delays the header. An input finished
        // without samples does not, and it gets no stream (see the continue below).
        if (!input->track_->parameters && !input->track_->finished) return true;
    }
    AVFormatContext* context = file_->context;
    for (const Ref<AVAssetWriterInput>& input : inputs_) {
        AVAssetWriterInput::Track& track = *input->track_;
        if (!track.parameters) continue;
        track.stream = avformat_new_stream(context, nullptr);
        if (!track.stream || avcodec_parameters_copy(track.stream->codecpar, track.parameters.get()) < 0) {
            failLocked(AVLayerError(AVErrorUnknown, "Cannot add a track"));
            return false;
        }
        // A zero tag lets the muxer pick the tag that suits the container, instead of the one
        // carried over from the source.
        track.stream->codecpar->codec_tag = 0;
        // This time base is only a request, and avformat_write_header may change it. That is why
        // writePacketLocked rescales from track.timeBase to stream->time_base.
        track.stream->time_base = track.timeBase;
        if (input->mediaType()->isEqualToString(AVMediaTypeVideo) && !CGAffineTransformIsIdentity(input->transform())) {
            uint8_t* side = av_stream_new_side_data(track.stream, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t));
            if (side) {
                int32_t matrix[9];
                AVDisplayMatrixFromTransform(input->transform(), matrix);
                std::memcpy(side, matrix, sizeof matrix);
            }
        }
    }
    AVDictionary* options = nullptr;
    if (optimizeForNetworkUse_) av_dict_set(&options, "movflags", "faststart", 0);
    int result = avformat_write_header(context, &options);
    av_dict_free(&options);
    if (result < 0) {
        failLocked(AVLayerError(AVErrorUnknown, "Cannot write the file's header", result));
        return false;
    }
    file_->headerWritten = true;
    for (const Ref<AVAssetWriterInput>& input : inputs_) {
        // Packets held back before the header go out input by input. They are moved out first, so
        // the track's queue is empty even if a write fails.
        std::vector<AVPacketPtr> waiting = std::move(input->track_->waiting);
        for (AVPacketPtr& packet : waiting) {
            if (!writePacketLocked(*input, packet.get())) return false;
        }
    }
    return true;
}

bool AVAssetWriter::writePacketLocked(AVAssetWriterInput& input, AVPacket* packet) {
    AVAssetWriterInput::Track& track = *input.track_;
    if (!file_->headerWritten) {
        // With no streams yet, the packet is cloned because the caller reuses or frees its own:
        // drainEncoderLocked unrefs it right after this returns.
        AVPacket* copy = av_packet_clone(packet);
        if (!copy) {
            failLocked(AVLayerError(AVErrorUnknown, "Out of memory"));
            return false;
        }
        track.waiting.emplace_back(copy);
        return true;
    }
    av_packet_rescale_ts(packet, track.timeBase, track.stream->time_base);
    packet->stream_index = track.stream->index;
    int result = av_interleaved_write_frame(file_->context, packet);
    if (result < 0) {
        failLocked(AVLayerError(AVErrorUnknown, "Cannot write a sample", result));
        return false;
    }
    return true;
}

void AVAssetWriter::finishLocked() {
    if (status_ != AVAssetWriterStatusWriting) return;
    for (const Ref<AVAssetWriterInput>& input : inputs_) {
        // markFinished flushes encoders and may write the header, and either can fail the writer,
        // hence the status check after every input.
        markFinished(*input);
        if (status_ != AVAssetWriterStatusWriting) return;
    }
    // Once any input had parameters, the header would have been written or the writer failed, so
    // reaching here means no input ever received a usable sample.
    if (!file_->headerWritten) {
        failLocked(AVLayerError(AVErrorOperationNotAllowed, "No samples were written"));
        return;
    }
    int result = av_write_trailer(file_->context);
    if (result < 0) {
        failLocked(AVLayerError(AVErrorUnknown, "Cannot complete the file", result));
        return;
    }
    closeLocked(false);
    status_ = AVAssetWriterStatusCompleted;
}

void AVAssetWriter::finishWritingWithCompletionHandler(std::function<void()> handler) {
    // The captured reference keeps the writer alive until the queued finish has run.
    Ref<AVAssetWriter> me = self<AVAssetWriter>();
    {
        std::lock_guard lock(mutex_);
        // The queue is made on the first finish and reused. Because it is serial, a second finish
        // runs after the first, finds the status no longer Writing, and only calls its handler.
        if (!finishQueue_) finishQueue_ = dispatch_queue_create("AVAssetWriter.finish", DISPATCH_QUEUE_SERIAL);
    }
    finishQueue_->async([me, handler = std::move(handler)] {
        {
            std::lock_guard lock(me->mutex_);
            me->finishLocked();
        }
        // The handler runs after the lock is released, so it can read status() and error().
        if (handler) handler();
    });
}

void AVAssetWriter::cancelWriting() {
    std::lock_guard lock(mutex_);
    // Cancelling an unstarted writer only marks it Cancelled, since there is no file yet.
    // Completed and failed writers stay as they are.
    if (status_ != AVAssetWriterStatusWriting && status_ != AVAssetWriterStatusUnknown) return;
    bool writing = status_ == AVAssetWriterStatusWriting;
    status_ = AVAssetWriterStatusCancelled;
    if (writing) closeLocked(true);
    wakeInputsLocked();
}
