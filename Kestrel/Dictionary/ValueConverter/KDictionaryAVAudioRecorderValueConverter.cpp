#include "Kestrel/Dictionary/ValueConverter/KDictionaryAVAudioRecorderValueConverter.h"

#include <algorithm>
#include <filesystem>

#include "Kestrel/Misc/KErrorDomain.h"
#include "Kestrel/Misc/KException.h"
#include "Platform/AVFoundation/AVAudioRecorder.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSFileManager.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"

K_DEFINE_CLASS(KDictionaryAVAudioRecorderValueConverter)

namespace {
// Whether the URL names a file inside the application's home (links followed).
bool isInsideHome(const Ref<NSURL>& url) {
    if (!url || !url->isFileURL()) return false;
    std::error_code ignored;
    auto home = std::filesystem::weakly_canonical(NSHomeDirectory()->utf8(), ignored);
    auto path = std::filesystem::weakly_canonical(url->path()->utf8(), ignored);
    if (!home.has_filename()) home = home.parent_path();
    if (home.empty() || path.empty()) return false;
    auto [end, unused] = std::mismatch(home.begin(), home.end(), path.begin(), path.end());
    return end == home.end() && path != home;
}
}  // namespace

void KDictionaryAVAudioRecorderValueConverter::convertValue() {
    const Id& value = this->value();
    if (value && value->isKindOf<AVAudioRecorder>()) return setConvertedValue(value);
    auto description = as<NSDictionary>(value);
    if (!description) return;

    auto url = convertValueToValueOfType<NSURL>(description->objectForKey("URL"), KDictionaryValueTypeNSURL);
    auto settings = convertValueToValueOfType<NSDictionary>(description->objectForKey("settings"),
                                                            KDictionaryValueTypeNSDictionary);
    Ref<NSError> error;
    Ref<AVAudioRecorder> recorder;
    if (url && url->isFileURL() && !isInsideHome(url)) {
        error = NSError::errorWithDomain(
            KErrorDomainForClassName("KDictionaryAVAudioRecorderValueConverter"), 1,
            NSError::userInfoWithDescription(NSString::stringWithFormat(
                "The recording location %@ is outside the application's home", url->path())));
    } else {
        recorder = AVAudioRecorder::recorderWithURLSettings(url, settings, &error);
    }
    if (!recorder) KErrorException::exceptionWithError(error, nullptr).raise();

    if (Id delegate = description->objectForKey("delegate")) {
        recorder->setDelegate(std::dynamic_pointer_cast<AVAudioRecorderDelegate>(delegate));
    }
    if (Id metering = description->objectForKey("meteringEnabled")) recorder->setMeteringEnabled(boolValueOf(metering));

    if (boolValueOf(description->objectForKey("prepareToRecordImmediately"))) recorder->prepareToRecord();
    if (boolValueOf(description->objectForKey("recordImmediately"))) recorder->record();
    if (Id duration = description->objectForKey("recordForDurationImmediately")) {
        recorder->recordForDuration(doubleValueOf(duration));
    }
    if (boolValueOf(description->objectForKey("deleteRecordingImmediately"))) recorder->deleteRecording();
    if (boolValueOf(description->objectForKey("updateMetersImmediately"))) recorder->updateMeters();
    setConvertedValue(recorder);
}
