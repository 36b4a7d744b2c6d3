// The passcode lock's stored state: the passcode kept as a salted hash in the keychain, the failed
// attempts and the lock that follows them, and the answers to the passcode screen's checks.
#include "Kestrel/AppFramework/PasscodeLockManager/KAFPasscodeLockManagerPrivate.h"

#include <climits>
#include <cmath>
#include <string>
#include <utility>

#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/AppFramework/KAFContext.h"
#include "Kestrel/AppFramework/Log/KAFLog.h"
#include "Kestrel/Encryption/KeyDerivation/PBKDF2/KEncryptionPBKDF2KeyDerivation.h"
#include "Platform/CommonCrypto/CommonRandom.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Security/SecGenericPassword.h"


K_DEFINE_CLASS(KAFPasscodeLockManager)

const Ref<NSString> KAFPasscodeLockManagerDidSucceedAttemptNotification =
    ns("KAFPasscodeLockManagerDidSucceedAttemptNotification");
// The failed-attempt notifications below are posted from passcodeViewControllerDidFailAttempt.
const Ref<NSString> KAFPasscodeLockManagerDidFailAttemptNotification =
    ns("KAFPasscodeLockManagerDidFailAttemptNotification");
const Ref<NSString> KAFPasscodeLockManagerDidFailAttemptMaximumCountNotification =
    ns("KAFPasscodeLockManagerDidFailAttemptMaximumCountNotification");

namespace {

// These name configuration settings, and the keychain item's service and account are read from
// those settings, not from these strings.
const char* const kPasscodeService = "passcodeLock.passcode.keychain.service";
const char* const kPasscodeAccount = "passcodeLock.passcode.keychain.account";
const char* const kCountService = "passcodeLock.checkPasscodeUI.failedAttempt.count.keychain.service";
const char* const kCountAccount = "passcodeLock.checkPasscodeUI.failedAttempt.count.keychain.account";
// The maximum count and the lock interval are read through maximumFailedAttemptCount and
// lockInterval, which both fall back when the value is out of range.
const char* const kCountMaximum = "passcodeLock.checkPasscodeUI.failedAttempt.count.maximum";
const char* const kLockInterval = "passcodeLock.checkPasscodeUI.failedAttempt.lockInterval";
const char* const kPasscodeStyle = "passcodeLock.viewController.passcodeStyle";
// The lock-until date is kept under the count's service, at the count's account with this suffix.
const char* const kLockUntilAccountSuffix = ".lockUntil";

// Used when the lock interval is absent, and as the last fallback when neither the configured nor
// the shipped interval is usable.
constexpr NSTimeInterval kDefaultLockInterval = 60;
// The longest lock that configuration may ask for.
constexpr NSTimeInterval kMaximumLockInterval = 24 * 60 * 60;

// The value of a configured number (an interval's seconds, a count), a number or a text as the
// configuration's number getters read them; NaN for anything else.
double configuredNumberOf(const Id& value) {
    // NSString's doubleValue reads non-numeric text as 0. For example, "90" gives 90, "abc" gives
    // 0, and an array gives NaN.
    if (auto number = as<NSNumber>(value)) return number->doubleValue();
    if (auto text = as<NSString>(value)) return text->doubleValue();
    return NAN;
}

// Accepts the range above 0 and up to 86400. NaN fails both comparisons, so it is refused.
bool isSaneLockInterval(double seconds) { return seconds > 0 && seconds <= kMaximumLockInterval; }

// Whether a configured maximum count of failed attempts is a count that its reader takes: from 0 to the
// largest int.
bool isCountWithinRange(const Id& value) {
    // NaN, -1 and 1e308 fail. "abc" reads as 0 and passes, which means no maximum.
    double count = configuredNumberOf(value);
    return count >= 0 && count <= INT_MAX;
}

// A maximum as the configuration's integer getter reads it, 0 (no maximum) for one below 1.
NSUInteger maximumCountOf(const Id& value) {
    int count = 0;
    // For example, 3 gives 3, "5" gives 5, and -2 or 0 gives 0.
    if (auto number = as<NSNumber>(value)) count = number->intValue();
    if (auto text = as<NSString>(value)) count = text->intValue();
    return count > 0 ? static_cast<NSUInteger>(count) : 0;
}
// The level of the lines of failed keychain calls, logged with empty tags so that the level is read.
constexpr int kPasscodeErrorLogLevel = 3;

// The hash record: "pbkdf2-sha256$<rounds>$<salt>$<hash>" with PBKDF2-HMAC-SHA256.
const std::string kHashScheme = "pbkdf2-sha256";
// Each record stores its own round count, so changing this value leaves older records readable, as
// long as they stay within the maximum.
constexpr long long kHashRounds = 10000;
constexpr long long kMaximumHashRounds = 10'000'000;
// The key length passed to derive is kHashLength, so the derived key has as many bytes as a stored
// hash, which the comparison loop relies on.
constexpr size_t kSaltLength = 16;
constexpr size_t kHashLength = 32;

Ref<NSData> derive(const Ref<NSString>& passcode, const Ref<NSData>& salt, long long rounds) {
    auto derivation = make<KEncryptionPBKDF2KeyDerivation>();
    derivation->init();
    derivation->setValuesForOptions(nsdict({{KEncryptionPBKDF2KeyDerivationPseudoRandomAlgorithmOption,
                                             KEncryptionPBKDF2KeyDerivationPseudoRandomHMACSHA256Algorithm},
                                            {KEncryptionPBKDF2KeyDerivationPassphraseOption, passcode},
                                            {KEncryptionPBKDF2KeyDerivationPassphraseSaltOption, salt},
                                            {KEncryptionPBKDF2KeyDerivationKeyLengthOption, static_cast<long long>(kHashLength)},
                                            {KEncryptionPBKDF2KeyDerivationRoundsOption, rounds}}));
    return derivation->derivedKey();
}

Ref<NSString> hashRecord(const Ref<NSString>& passcode) {
    // A new salt is drawn for each call. When the random source fails, the result is nil, and
    // setPasscode logs this and stores nothing.
    auto salt = NSMutableData::dataWithLength(kSaltLength);
    if (CCRandomGenerateBytes(salt->mutableBytes(), kSaltLength) != kCCSuccess) return nullptr;
    Ref<NSData> hash = derive(passcode, salt, kHashRounds);
    // Base64 uses no "$", so the four parts split back apart cleanly. A 16-byte salt gives 24
    // characters and a 32-byte hash gives 44.
    return NSString::stringWithFormat("%s$%lld$%@$%@", kHashScheme.c_str(), kHashRounds, salt->base64EncodedString(),
                                      hash->base64EncodedString());
}

// Whether the text hashes to the record; NO for a record that is not one.
bool recordMatches(const Ref<NSString>& record, const Ref<NSString>& text) {
    Ref<NSArray> parts = record->componentsSeparatedByString("$");
    if (parts->count() != 4 || !as<NSString>(parts->objectAtIndex(0))->isEqualToString(kHashScheme)) return false;
    const std::string& roundsText = as<NSString>(parts->objectAtIndex(1))->utf8();
    // Only digits are allowed, and at most 8 of them, so stoll can neither throw nor overflow.
    if (roundsText.empty() || roundsText.size() > 8 || roundsText.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    long long rounds = std::stoll(roundsText);
    Ref<NSData> salt = NSData::dataWithBase64EncodedString(as<NSString>(parts->objectAtIndex(2)));
    Ref<NSData> hash = NSData::dataWithBase64EncodedString(as<NSString>(parts->objectAtIndex(3)));
    // The bounds on rounds and salt size limit the work that a stored record can demand. The hash
    // must be exactly 32 bytes so the loop below stays inside both buffers.
    if (rounds < 1 || rounds > kMaximumHashRounds || !salt || salt->length() == 0 || salt->length() > 128 || !hash ||
        hash->length() != kHashLength) {
        return false;
    }
    Ref<NSData> derived = derive(text, salt, rounds);
    // All 32 bytes are compared with no early exit, so the time taken does not depend on where the
    // bytes first differ.
    uint8_t difference = 0;
    for (size_t i = 0; i < kHashLength; ++i) difference |= derived->bytes()[i] ^ hash->bytes()[i];
    return difference == 0;
}

}  // namespace

Ref<NSString> kaf_passcode::setting(const char* key) {
    return KAFContextComponent::settingKeyPath(KAFPasscodeLockManager::componentName(), key);
}

NSUInteger KAFPasscodeLockManager::passcodeStyle() {
    // The style is read once and cached. Without a context, 0 is cached too, so a context that
    // appears later does not change it.
    if (!passcodeStyle_) {
        Ref<KAFContext> ctx = context();
        passcodeStyle_ = NSNumber::numberWithUnsignedInteger(
            ctx ? static_cast<NSUInteger>(ctx->config()->intForKeyPath(kaf_passcode::setting(kPasscodeStyle))) : 0);
    }
    return passcodeStyle_->unsignedIntegerValue();
}

void KAFPasscodeLockManager::setPasscodeStyle(NSUInteger style) {
    if (!passcodeStyle_ || passcodeStyle_->unsignedIntegerValue() != style) {
        passcodeStyle_ = NSNumber::numberWithUnsignedInteger(style);
    }
}

// Without a context, both parts are nil. The suffix is appended to the account only, so with an
// account "a", the lock date lives at "a.lockUntil".
std::pair<Ref<NSString>, Ref<NSString>> KAFPasscodeLockManager::itemAddress(const char* serviceSetting,
                                                                           const char* accountSetting,
                                                                           const char* accountSuffix) {
    Ref<KAFContext> ctx = context();
    if (!ctx) return {};
    auto service = as<NSString>(ctx->config()->settingForKeyPath(kaf_passcode::setting(serviceSetting)));
    auto account = as<NSString>(ctx->config()->settingForKeyPath(kaf_passcode::setting(accountSetting)));
    if (account) account = account->stringByAppendingString(ns(accountSuffix));
    return {service, account};
}

Ref<NSString> KAFPasscodeLockManager::storedText(const char* serviceSetting, const char* accountSetting,
                                                 const char* accountSuffix) {
    auto [service, account] = itemAddress(serviceSetting, accountSetting, accountSuffix);
    Ref<NSString> text;
    OSStatus status = SecGenericPasswordCopy(service, account, &text);
    // A missing item is normal and gives nil without a log line. Any other status is logged by
    // number.
    if (status != errSecSuccess && status != errSecItemNotFound) {
        KAFLogMessage(this, NSString::stringWithFormat("Error: %d", status), NSArray::array(), ns(kPasscodeErrorLogLevel));
    }
    return text;
}

void KAFPasscodeLockManager::storeText(const Ref<NSString>& text, const char* serviceSetting,
                                       const char* accountSetting, const char* accountSuffix) {
    auto [service, account] = itemAddress(serviceSetting, accountSetting, accountSuffix);
    // A failed write is only logged. Callers carry on as if it had succeeded.
    if (OSStatus status = SecGenericPasswordSet(text, service, account); status != errSecSuccess) {
        KAFLogMessage(this, NSString::stringWithFormat("Error: %d", status), NSArray::array(), ns(kPasscodeErrorLogLevel));
    }
}

// Returns the stored hash record, never the passcode itself.
Ref<NSString> KAFPasscodeLockManager::passcode() { return storedText(kPasscodeService, kPasscodeAccount); }

void KAFPasscodeLockManager::setPasscode(const Ref<NSString>& passcode) {
    if (!passcode) return;
    Ref<NSString> record = hashRecord(passcode);
    if (!record) {
        KAFLogMessage(this, ns("Error: no random salt for the passcode"), NSArray::array(), ns(kPasscodeErrorLogLevel));
        return;
    }
    storeText(record, kPasscodeService, kPasscodeAccount);
    // Storing a new passcode clears the failed-attempt count and any lock that is running.
    setFailedAttemptCount(0);
    setLockUntil(0);
}

bool KAFPasscodeLockManager::passcodeMatches(const Ref<NSString>& text) {
    Ref<NSString> record = passcode();
    return record && text && recordMatches(record, text);
}

NSUInteger KAFPasscodeLockManager::failedAttemptCount() {
    Ref<NSString> text = storedText(kCountService, kCountAccount);
    // The count is stored as decimal text. A missing, unreadable or non-positive value counts as
    // 0.
    long long count = text ? text->longLongValue() : 0;
    return count > 0 ? static_cast<NSUInteger>(count) : 0;
}

void KAFPasscodeLockManager::setFailedAttemptCount(NSUInteger count) {
    storeText(NSString::stringWithFormat("%lu", static_cast<unsigned long>(count)), kCountService, kCountAccount);
}

Ref<NSDate> KAFPasscodeLockManager::lockUntilDate() {
    Ref<NSString> text = storedText(kCountService, kCountAccount, kLockUntilAccountSuffix);
    double seconds = text ? text->doubleValue() : 0;
    // Zero, a missing value or unreadable text means no lock. A date already past also gives nil,
    // so a lock ends without any write.
    if (!(seconds > 0)) return nullptr;
    Ref<NSDate> until = NSDate::dateWithTimeIntervalSince1970(seconds);
    return until->timeIntervalSinceNow() > 0 ? until : nullptr;
}

void KAFPasscodeLockManager::setLockUntil(NSTimeInterval secondsSince1970) {
    // Stored as seconds since 1970 with three decimals. setLockUntil(0) writes "0.000", which
    // lockUntilDate reads as no lock.
    storeText(NSString::stringWithFormat("%.3f", secondsSince1970), kCountService, kCountAccount,
              kLockUntilAccountSuffix);
}

NSUInteger KAFPasscodeLockManager::maximumFailedAttemptCount() {
    Ref<KAFContext> ctx = context();
    if (!ctx) return 0;
    Ref<KAFConfig> config = ctx->config();
    Ref<NSString> keyPath = kaf_passcode::setting(kCountMaximum);
    Id configured = config->settingForKeyPath(keyPath);
    // A maximum that the server merged past the range of a count (1e308, -1, NaN) is not read as the
    // nearest count, which would lock never or at once: the shipped maximum is taken. One that the server
    // took away, with the section that holds it, is none.
    if (!configured || isCountWithinRange(configured) || !config->isChangedFromShippedAtKeyPath(keyPath)) {
        return maximumCountOf(configured);
    }
    NSUInteger shipped = maximumCountOf(config->shippedObjectForKeyPath(keyPath));
    KAFLogMessage(this,
                  NSString::stringWithFormat("The maximum count of failed attempts is no count from 0 to %d: %lu is "
                                             "taken",
                                             INT_MAX, static_cast<unsigned long>(shipped)),
                  NSArray::array(), ns(kPasscodeErrorLogLevel));
    return shipped;
}

void KAFPasscodeLockManager::passcodeViewControllerAuthenticatePasscode(
    const Ref<KAFPasscodeViewController>&, const Ref<NSString>& passcode,
    const std::function<void(bool)>& resultHandler) {
    KAFLogMethodCall(this, "passcodeViewController:authenticatePasscode:resultHandler:");
    // While the lock waits no passcode is compared.
    bool accepted = !lockUntilDate() && passcodeMatches(passcode);
    // A rejection changes nothing here. The count grows only in
    // passcodeViewControllerDidFailAttempt.
    if (accepted) {
        setFailedAttemptCount(0);
        setLockUntil(0);
    }
    if (resultHandler) resultHandler(accepted);
}

NSTimeInterval KAFPasscodeLockManager::lockInterval() {
    Ref<KAFConfig> config = context()->config();
    Ref<NSString> keyPath = kaf_passcode::setting(kLockInterval);
    // For example, with no setting the lock lasts 60 s. With 0 or 100000 configured, the shipped
    // interval is used when it lies in range, and otherwise 60 s.
    if (!config->hasObjectForKeyPath(keyPath)) return kDefaultLockInterval;
    double configured = configuredNumberOf(config->objectForKeyPath(keyPath));
    if (isSaneLockInterval(configured)) return configured;
    // The configuration may come from the server: a lock that never comes, or never ends, is no lock. The
    // shipped interval (the built-in one where none shipped, or none that makes sense) is taken.
    double shipped = configuredNumberOf(config->shippedObjectForKeyPath(keyPath));
    NSTimeInterval interval = isSaneLockInterval(shipped) ? shipped : kDefaultLockInterval;
    KAFLogMessage(this,
                  NSString::stringWithFormat("The lock interval is no number of seconds above 0 and up to %g: %g "
                                             "seconds are taken",
                                             kMaximumLockInterval, interval),
                  NSArray::array(), ns(kPasscodeErrorLogLevel));
    return interval;
}

void KAFPasscodeLockManager::passcodeViewControllerDidFailAttempt(const Ref<KAFPasscodeViewController>&) {
    KAFLogMethodCall(this, "passcodeViewControllerDidFailAttempt:");
    NSUInteger count = failedAttemptCount() + 1;
    setFailedAttemptCount(count);
    NSUInteger maximum = maximumFailedAttemptCount();
    Ref<KAFContext> ctx = context();
    // For example, with a maximum of 3, the third failure locks for the interval. Each later
    // failure sets the end again, measured from that moment.
    if (maximum > 0 && count >= maximum && ctx) {
        setLockUntil(NSDate::date()->timeIntervalSince1970() + lockInterval());
    }
    // Without a context, no notification is posted.
    if (!ctx) return;
    ctx->notificationCenter()->postNotificationName(KAFPasscodeLockManagerDidFailAttemptNotification, self());
    // With a maximum of 3, this notification starts on the fourth failure. With no maximum (0), it
    // is posted on every failure.
    if (count > maximum) {
        ctx->notificationCenter()->postNotificationName(KAFPasscodeLockManagerDidFailAttemptMaximumCountNotification,
                                                        self());
    }
}

NSUInteger KAFPasscodeLockManager::passcodeViewControllerNumberOfFailedAttempts(
    const Ref<KAFPasscodeViewController>&) {
    // Read from the keychain at each call, so the screen sees the count that
    // passcodeViewControllerDidFailAttempt just stored.
    return failedAttemptCount();
}

Ref<NSDate> KAFPasscodeLockManager::passcodeViewControllerLockUntilDate(const Ref<KAFPasscodeViewController>&) {
    // Nil once the lock's end has passed, so the screen unlocks without any further write.
    return lockUntilDate();
}
