#pragma once
// Audio players: a player itself; a dictionary whose "URL" (as KDictionaryValueTypeNSURL reads it) or
// else "data" holds the sound, then the settings "delegate", "pan", "volume", "currentTime",
// "numberOfLoops" and "meteringEnabled", then the actions "prepareToPlayImmediately",
// "playImmediately", "playAtTimeImmediately" (seconds from now) and "updateMetersImmediately".
// Without "URL" and "data" it raises KInvalidArgumentException; a sound the platform cannot read, or a
// sound file outside the application's home and bundle (links and ".." resolved), raises KErrorException
// with the error.

#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"

class KDictionaryAVAudioPlayerValueConverter : public KDictionaryValueConverter {
    K_CLASS(KDictionaryAVAudioPlayerValueConverter, KDictionaryValueConverter)

protected:
    KDictionaryAVAudioPlayerValueConverter() = default;
    void convertValue() override;
};
