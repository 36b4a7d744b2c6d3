#pragma once
// Audio recorders: a recorder itself; a dictionary with "URL" (as KDictionaryValueTypeNSURL reads it)
// and "settings" (the platform's recorder settings), then "delegate" and "meteringEnabled", then the
// actions "prepareToRecordImmediately", "recordImmediately", "recordForDurationImmediately" (seconds),
// "deleteRecordingImmediately" and "updateMetersImmediately". The recording goes only to a file inside
// the application's home: configuration can come from the server, and a recorder writes and deletes
// its file. A recorder that cannot be made (a location elsewhere, settings the platform refuses) raises
// KErrorException with the error.

#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"

class KDictionaryAVAudioRecorderValueConverter : public KDictionaryValueConverter {
    K_CLASS(KDictionaryAVAudioRecorderValueConverter, KDictionaryValueConverter)

protected:
    KDictionaryAVAudioRecorderValueConverter() = default;
    void convertValue() override;
};
