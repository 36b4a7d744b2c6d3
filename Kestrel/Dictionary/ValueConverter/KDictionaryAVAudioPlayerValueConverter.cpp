/*
 * Builds an audio player from a dictionary description, or passes an existing player through. The
 * sound comes from "URL", limited by KDictionaryConfinedURL to files that may be read, or else
 * from "data". A refusal or a failed load raises KErrorException carrying the NSError that the
 * confinement or the platform filled in. Settings are applied before the immediate actions, so
 * playback starts with the requested pan, volume, start time and loop count.
 */
#include "Kestrel/Dictionary/ValueConverter/KDictionaryAVAudioPlayerValueConverter.h"

#include "Kestrel/Dictionary/ValueConverter/KDictionaryConfinedFiles.h"
#include "Kestrel/Misc/KException.h"
#include "Platform/AVFoundation/AVAudioPlayer.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"

K_DEFINE_CLASS(KDictionaryAVAudioPlayerValueConverter)

void KDictionaryAVAudioPlayerValueConverter::convertValue() {
    const Id& value = this->value();
    if (value && value->isKindOf<AVAudioPlayer>()) return setConvertedValue(value);
    auto description = as<NSDictionary>(value);
    // A value that is neither a player nor a dictionary leaves no converted value.
    if (!description) return;

    Ref<NSError> error;
    Ref<AVAudioPlayer> player;
    // "URL" wins over "data": when both are present, "data" is never read.
    if (Id location = description->objectForKey("URL")) {
        // A sound file is read only inside the application's home or bundle.
        auto url = convertValueToValueOfType<NSURL>(location, KDictionaryValueTypeNSURL);
        Ref<NSURL> confined =
            KDictionaryConfinedURL(url, KDictionaryFileAccess::Reading, "KDictionaryAVAudioPlayerValueConverter", &error);
        // When the file is refused, confined is nil and no player is made, and error already holds
        // the refusal that the check below raises.
        if (!url || confined) player = AVAudioPlayer::playerWithContentsOfURL(confined, &error);
    } else if (Id data = description->objectForKey("data")) {
        player = AVAudioPlayer::playerWithData(as<NSData>(data), &error);
    } else {
        KInvalidArgumentException::exceptionWithReason(ns("Either value.URL or value.data must be set"), nullptr).raise();
    }
    if (!player) KErrorException::exceptionWithError(error, nullptr).raise();

    if (Id delegate = description->objectForKey("delegate")) {
        // dynamic_pointer_cast gives null for an object that is not an AVAudioPlayerDelegate, so
        // such a value clears the delegate instead of raising.
        player->setDelegate(std::dynamic_pointer_cast<AVAudioPlayerDelegate>(delegate));
    }
    // Every player of the platform pans.
    if (Id pan = description->objectForKey("pan")) player->setPan(floatValueOf(pan));
    if (Id volume = description->objectForKey("volume")) player->setVolume(floatValueOf(volume));
    if (Id time = description->objectForKey("currentTime")) player->setCurrentTime(doubleValueOf(time));
    if (Id loops = description->objectForKey("numberOfLoops")) player->setNumberOfLoops(integerValueOf(loops));
    if (Id metering = description->objectForKey("meteringEnabled")) player->setMeteringEnabled(boolValueOf(metering));

    if (boolValueOf(description->objectForKey("prepareToPlayImmediately"))) player->prepareToPlay();
    if (boolValueOf(description->objectForKey("playImmediately"))) player->play();
    if (Id delay = description->objectForKey("playAtTimeImmediately")) {
        // The delay is added to the device's current time, so 0.5 starts playback half a second
        // after conversion.
        player->playAtTime(player->deviceCurrentTime() + doubleValueOf(delay));
    }
    if (boolValueOf(description->objectForKey("updateMetersImmediately"))) player->updateMeters();
    setConvertedValue(player);
}
