/*
 * Builds an audio recorder from a dictionary, or passes an existing recorder through. The location
 * goes through KDictionaryConfinedURL with Recording access, which allows only a new file, a file
 * in tmp outside any download cache storage, or a recorder's own recording. A refusal leaves no
 * recorder and raises KErrorException with the refusal's error. Delegate and metering are set
 * first, then the immediate actions run in a fixed order: prepare, record, record for a duration,
 * delete, update meters.
 */
#include "Kestrel/Dictionary/ValueConverter/KDictionaryAVAudioRecorderValueConverter.h"

#include "Kestrel/Dictionary/ValueConverter/KDictionaryConfinedFiles.h"
#include "Kestrel/Misc/KException.h"
#include "Platform/AVFoundation/AVAudioRecorder.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"

K_DEFINE_CLASS(KDictionaryAVAudioRecorderValueConverter)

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
    // The recording is written and deleted: its file is a new one, one in the home's tmp or the recorder's
    // own (KDictionaryConfinedFiles.h), and is kept for the user from then on (no other setting reads or
    // replaces it).
    Ref<NSURL> confined =
        KDictionaryConfinedURL(url, KDictionaryFileAccess::Recording, "KDictionaryAVAudioRecorderValueConverter", &error);
    // A refused location leaves confined nil and no recorder made, so the raise below reports the
    // confinement error rather than a platform one.
    if (!url || confined) recorder = AVAudioRecorder::recorderWithURLSettings(confined, settings, &error);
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
    // Deletion runs after the record actions, so a description asking for both deletes the
    // recording it has just started.
    if (boolValueOf(description->objectForKey("deleteRecordingImmediately"))) recorder->deleteRecording();
    if (boolValueOf(description->objectForKey("updateMetersImmediately"))) recorder->updateMeters();
    setConvertedValue(recorder);
}
