// The check-in: its states and notifications, the request and the reading of the answer.
#include "Kestrel/AppFramework/DeviceLogin/KAFDeviceLoginPrivate.h"

#include <utility>

#include "Kestrel/AppFramework/AppLifecycle/KAFAppLifecycle.h"
#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/AppFramework/KAFContext.h"
#include "Kestrel/AppFramework/Log/KAFLog.h"
#include "Kestrel/AppFramework/NetworkManager/KAFNetworkManager.h"
#include "Kestrel/Categories/NSDictionary+KNSDictionaryEnhancements.h"
#include "Kestrel/Categories/NSURL+KNSURLEnhancements.h"
#include "Kestrel/Misc/KSoftwareVersionString.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDescription.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSJSONSerialization.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/Network/HTTPHeaders.h"
#include "Platform/Network/HTTPRequest.h"
#include "Platform/Network/HTTPRequestQueue.h"
#include "Platform/Network/NetworkActivityIndicator.h"
#include "Platform/System/ResourceBudget.h"
#include "Platform/UIKit/UIApplication.h"

using kaf_device_login::dictionaryAt;

// The class's registration for this component; the notification names below are posted with the
// component as their object and no user info.
K_DEFINE_CLASS(KAFDeviceLogin)

const Ref<NSString> KAFDeviceLoginDidBeginNotification = ns("KAFDeviceLoginDidBeginNotification");
const Ref<NSString> KAFDeviceLoginDidSucceedNotification = ns("KAFDeviceLoginDidSucceedNotification");
const Ref<NSString> KAFDeviceLoginDidFailNotification = ns("KAFDeviceLoginDidFailNotification");
const Ref<NSString> KAFDeviceLoginDidNotPerformNotification = ns("KAFDeviceLoginDidNotPerformNotification");

namespace {
const Ref<NSString> kPerformKeyPath = ns("KAF.context.components.deviceLogin.perform");
const Ref<NSString> kRequestKeyPath = ns("KAF.context.components.deviceLogin.HTTPRequest");
const Ref<NSString> kContinueKeyPath = ns("KAF.context.components.deviceLogin.HTTPRequestFailed.continue");
const Ref<NSString> kApplicationVersionKeyPath = ns("KAF.application.version");

// The version at the key, or nil when the dictionary is nil or the value there is not a string, so
// a missing or malformed bound yields no bound at all.
Ref<KSoftwareVersionString> versionAt(const Ref<NSDictionary>& dictionary, const char* key) {
    auto text = dictionary ? as<NSString>(dictionary->objectForKey(key)) : nullptr;
    return text ? KSoftwareVersionString::versionStringWithString(text) : nullptr;
}

// The top-level keys of a merged configuration that its log line names; the others are counted only.
constexpr NSUInteger kLoggedConfigurationKeys = 16;

// The answer as the log shows it: the configuration it merges ("application.config") is summed up by the
// count and the names of its top-level keys, never its values, which may be anything the server sets.
Id answerForLog(const Id& response) {
    // A response that is not an object, or has no "application.config", falls through below and is
    // logged unchanged.
    auto answer = as<NSDictionary>(response);
    Ref<NSDictionary> application = dictionaryAt(answer, "application");
    Id config = application ? application->objectForKey("config") : nullptr;
    if (!config) return response;
    Ref<NSString> summary = ns("(not logged)");
    // A config that is present but not a dictionary keeps the "(not logged)" summary.
    if (auto settings = as<NSDictionary>(config)) {
        auto names = NSMutableArray::array();
        for (const auto& [key, value] : *settings) {
            // At most sixteen names are listed; with twenty keys the summary reads "(20 top-level
            // keys, values not logged: a, b, …, p, ...)", the count always being the full one.
            if (names->count() == kLoggedConfigurationKeys) {
                names->addObject(ns("..."));
                break;
            }
            names->addObject(key->description());
        }
        summary = NSString::stringWithFormat("(%lu top-level keys, values not logged: %@)",
                                             static_cast<unsigned long>(settings->count()),
                                             names->componentsJoinedByString(ns(", ")));
    }
    // Copies are edited, so the answer that is handled and held keeps its real config; only
    // "application.config" differs in the logged copy.
    auto loggedApplication = NSMutableDictionary::dictionaryWithDictionary(application);
    loggedApplication->setObjectForKey(summary, "config");
    auto logged = NSMutableDictionary::dictionaryWithDictionary(answer);
    logged->setObjectForKey(loggedApplication, "application");
    return logged;
}
}  // namespace

// Shared with the alerts file through the using-declaration; a nil dictionary or a non-dictionary
// value yields nil, so lookups chain safely, as in dictionaryAt(dictionaryAt(answer,
// "application"), "version").
Ref<NSDictionary> kaf_device_login::dictionaryAt(const Ref<NSDictionary>& dictionary, const char* key) {
    return dictionary ? as<NSDictionary>(dictionary->objectForKey(key)) : nullptr;
}

void KAFDeviceLogin::registerMethods() {
    const Class& cls = classObject();
    // Lets valueForKey("state") reach the component; the argument is ignored.
    cls->addMethod("state", [](NSObject& receiver, const Id&) -> Id { return static_cast<KAFDeviceLogin&>(receiver).state(); });
    HTTPRequestAddEndMethods<&KAFDeviceLogin::requestFinished, &KAFDeviceLogin::requestFailed>(cls);
}

// The check-in does not start here but when the context's app lifecycle posts its
// did-finish-launching notification; only that sender is observed.
void KAFDeviceLogin::initWithContext(const Ref<KAFContext>& context) {
    KAFContextComponent::initWithContext(context);
    state_ = KAFDeviceLoginDidInitializeState;
    applicationVersionStatus_ = KAFDeviceLoginApplicationVersionStatusUnknown;
    context->notificationCenter()->addObserver(self<KAFDeviceLogin>(),
                                               &KAFDeviceLogin::appLifecycleApplicationDidFinishLaunchingWithOptions,
                                               KAFAppLifecycleApplicationDidFinishLaunchingWithOptionsNotification,
                                               context->appLifecycle());
}

// Drops this component's registrations, which is only possible while the context still exists.
KAFDeviceLogin::~KAFDeviceLogin() {
    if (Ref<KAFContext> ctx = context()) ctx->notificationCenter()->removeObserver(this);
}

void KAFDeviceLogin::setState(const Ref<NSString>& state) {
    // A value-equal state keeps the existing string object; only a different value replaces it.
    if (state_ != state && !(state_ && state_->isEqual(state))) state_ = state;
}

void KAFDeviceLogin::post(const Ref<NSString>& name) {
    // Once the context is gone, nothing is posted.
    if (Ref<KAFContext> ctx = context()) ctx->notificationCenter()->postNotificationName(name, self(), nullptr);
}

void KAFDeviceLogin::appLifecycleApplicationDidFinishLaunchingWithOptions(const Ref<NSNotification>&) {
    Ref<KAFContext> ctx = context();
    if (!ctx) return;
    // With "perform" off, no begin notification is posted: the check-in goes straight to
    // not-performed and ended, so the launch does not wait.
    if (ctx->config()->BOOLForKeyPath(kPerformKeyPath)) return loginDevice();
    setState(KAFDeviceLoginDidNotPerformState);
    post(KAFDeviceLoginDidNotPerformNotification);
    post(KAFDeviceLoginDidEndNotification);
}

void KAFDeviceLogin::loginDevice() {
    KAFLogMethodCall(this, "loginDevice");
    Ref<KAFContext> ctx = context();
    if (!ctx) return;
    Ref<KAFNetworkManager> networkManager = ctx->networkManager();
    Ref<HTTPRequest> request = ctx->config()->HTTPRequestForKeyPath(kRequestKeyPath);
    if (!networkManager || !request || !request->url()) {
        // Nothing to send: the check-in fails rather than leaving the launch waiting.
        KAFLogMessage(this, ns("The check-in request cannot be made: no network manager or no request URL"),
                      NSArray::array(), ns(3));
        // Begun is posted before the failure so observers see the same begin-then-fail order as
        // for a request that was sent.
        setState(KAFDeviceLoginBegunState);
        post(KAFDeviceLoginDidBeginNotification);
        return deviceLoginFailed();
    }
    // The network manager's default context parameters become the query string added to the
    // configured URL.
    Ref<NSMutableDictionary> parameters = networkManager->newHTTPRequestDefaultContextParameters();
    request->setURL(URLByAppendingQuery(request->url(), HTTPQueryString(parameters)));
    // The launch waits for the check-in no longer than the check-in's own time-out, in all: an answer that
    // trickles in never lets the idle time-out pass, so the whole request, retries included, is held to it.
    NSTimeInterval timeOut = request->timeOutSeconds();
    NSTimeInterval deadline = request->maximumDurationSeconds();
    // With a 30-second time-out, a deadline of 0 or 60 becomes 30, while a deadline of 20 is kept.
    if (timeOut > 0 && !(deadline > 0 && deadline <= timeOut)) request->setMaximumDurationSeconds(timeOut);
    // These route the request's end to requestFinished: and requestFailed:, the selectors
    // registered in registerMethods.
    request->setDelegate(self());
    request->setDidFinishSelector(SEL("requestFinished:"));
    request->setDidFailSelector(SEL("requestFailed:"));
    KAFLogMessage(this, NSString::stringWithFormat("%p: %@", request.get(), NSLogDescription(request->url())), NSArray::array(), ns(6));
    Ref<HTTPRequestQueue> queue = networkManager->HTTPRequestQueue();
    queue->addOperation(request);
    // A queue runs its requests once it has been started; the check-in must not wait for anyone else.
    if (!queue->isStarted()) queue->go();
    // Begun is also what a status alert's dismissal requires before it counts as success.
    setState(KAFDeviceLoginBegunState);
    post(KAFDeviceLoginDidBeginNotification);
}

void KAFDeviceLogin::requestFinished(const Ref<HTTPRequest>& request) {
    KAFLogMethodCall(this, "requestFinished:");
    KAFLogMessage(this, KAFHTTPRequestFinishedLogText(request), NSArray::array(), ns(6));
    int status = request->responseStatusCode();
    // Only 200 to 299 pass, so a 204 is read as a body while a 304 is a failure.
    if (status < 200 || status > 299) {
        // An error answer is a failed check-in, whatever its body says.
        KAFLogMessage(this, NSString::stringWithFormat("The check-in was answered with status %d", status),
                      NSArray::array(), ns(6));
        handleDeviceLoginRequestResponse(nullptr);
    } else {
        // The answer is charged to the server's answers' memory as it is read, and read no further than it fits.
        Ref<NSError> error;
        Ref<NSData> body = request->responseData();
        // The reader charges the budget as it parses; it reports a refusal in "refused" and hands
        // back what it took in "charge".
        NSJSONReadingMemory memory{.budget = &KAFConfig::serverAnswersMemoryBudget()};
        Id answer = body ? NSJSONSerialization::JSONObjectWithData(body, NSJSONReadingOptions(0), &error, &memory)
                         : nullptr;
        // A parse failure is logged, and the nil answer then fails the check-in in the handler.
        if (!answer) KAFLogMessage(this, NSString::stringWithFormat("%@", error), NSArray::array(), ns(6));
        if (memory.refused) logAnswerDoesNotFit();
        // The charge moves into the handler, which keeps it for as long as the answer is held.
        handleDeviceLoginRequestResponse(answer, std::move(memory.charge));
    }
    // The network indicator is hidden only after a finished request has been handled.
    if (Ref<KAFContext> ctx = context()) UIApplicationSetNetworkActivityIndicatorVisible(ctx->sharedApplication(), false);
}

void KAFDeviceLogin::requestFailed(const Ref<HTTPRequest>& request) {
    KAFLogMethodCall(this, "requestFailed:");
    KAFLogMessage(this, KAFHTTPRequestFailedLogText(request), NSArray::array(), ns(6));
    deviceLoginFailed();
}

void KAFDeviceLogin::handleDeviceLoginRequestResponse(const Id& response) {
    // An empty charge makes the handler measure the answer itself.
    handleDeviceLoginRequestResponse(response, ResourceBudget::Charge());
}

void KAFDeviceLogin::handleDeviceLoginRequestResponse(const Id& response, ResourceBudget::Charge charge) {
    KAFLogMethodCall(this, "handleDeviceLoginRequestResponse:");
    KAFLogMessage(this, NSLogDescription(answerForLog(response)), NSArray::array(), ns(6));
    // The earlier answer and its charge are released first, so its memory is back in the budget
    // before the new answer is charged.
    requestResponse_ = nullptr;
    requestResponseCharge_.reset();
    // Nothing, JSON null, or any root that is not an object: the answer cannot be read.
    auto answer = as<NSDictionary>(response);
    if (!answer) return deviceLoginFailed();
    // A charge from the reader is kept as it is; an empty one is charged the JSON cost of the
    // answer, and a refusal fails the check-in.
    if (!charge && !KAFConfig::serverAnswersMemoryBudget().chargeMore(
                       charge, NSJSONSerialization::memoryCostOfObject(answer))) {
        logAnswerDoesNotFit();
        return deviceLoginFailed();
    }
    requestResponse_ = answer;
    requestResponseCharge_ = std::move(charge);
    Ref<KAFContext> ctx = context();
    if (!ctx) return;
    Ref<NSDictionary> application = dictionaryAt(answer, "application");
    // The merge comes before the version check, so the configured application version and the
    // alert descriptions that are read next are the merged ones.
    if (Ref<NSDictionary> config = dictionaryAt(application, "config")) ctx->config()->mergeWithConfigInDictionary(config);
    // The status is worked out here from the answer just stored, then cached.
    if (applicationVersionStatus() != KAFDeviceLoginApplicationVersionStatusWithinRange) {
        // The check-in stays begun: the version alert's buttons are the way on.
        presentOverRootViewController(applicationVersionStatusAlertController());
        return;
    }
    // Without a status message, the check-in succeeds at once.
    if (!application || !application->objectForKey("status")) return deviceLoginSucceeded();
    Ref<KAlertController> alert = applicationStatusAlertController();
    // An alert without buttons, or one that cannot be shown, leaves no dismissal to end the
    // check-in, so it succeeds now.
    if (!alert || alert->actions()->count() == 0 || !presentOverRootViewController(alert)) deviceLoginSucceeded();
}

void KAFDeviceLogin::logAnswerDoesNotFit() {
    KAFLogMessage(this,
                  ns(KAFConfig::serverAnswersMemoryBudget().doesNotFit("The check-in answer") + "; it is not read"),
                  NSArray::array(), ns(4));
}

int KAFDeviceLogin::applicationVersionStatus() {
    // Only initWithContext sets Unknown, so the first computed value is kept for the component's
    // lifetime.
    if (applicationVersionStatus_ != KAFDeviceLoginApplicationVersionStatusUnknown) return applicationVersionStatus_;
    Ref<NSDictionary> version = dictionaryAt(dictionaryAt(requestResponse_, "application"), "version");
    Ref<KAFContext> ctx = context();
    // With no range in the answer, or no context, the version counts as within range.
    if (!version || !ctx) return applicationVersionStatus_ = KAFDeviceLoginApplicationVersionStatusWithinRange;
    Id configured = ctx->config()->settingForKeyPath(kApplicationVersionKeyPath);
    // A version that a merge took away is not known: the answer's bounds cannot judge it.
    if (!configured && ctx->config()->isChangedFromShippedAtKeyPath(kApplicationVersionKeyPath)) {
        return applicationVersionStatus_ = KAFDeviceLoginApplicationVersionStatusWithinRange;
    }
    auto currentText = as<NSString>(configured);
    Ref<KSoftwareVersionString> current = KSoftwareVersionString::versionStringWithString(currentText ? currentText : ns(""));
    // A bound the answer does not give does not limit.
    Ref<KSoftwareVersionString> maximum = versionAt(version, "maximum");
    Ref<KSoftwareVersionString> minimum = versionAt(version, "minimum");
    // The maximum is checked first: with 2.5 configured, a maximum of 2.4 gives TooHigh; with no
    // maximum and a minimum of 3.0 it gives TooLow.
    if (maximum && current->isGreaterThanVersionString(maximum)) {
        applicationVersionStatus_ = KAFDeviceLoginApplicationVersionStatusTooHigh;
    } else if (minimum && current->isLessThanVersionString(minimum)) {
        applicationVersionStatus_ = KAFDeviceLoginApplicationVersionStatusTooLow;
    } else {
        applicationVersionStatus_ = KAFDeviceLoginApplicationVersionStatusWithinRange;
    }
    return applicationVersionStatus_;
}

void KAFDeviceLogin::deviceLoginSucceeded() {
    KAFLogMethodCall(this, "deviceLoginSucceeded");
    // The succeeded notification always comes before the end notification.
    setState(KAFDeviceLoginSucceededState);
    post(KAFDeviceLoginDidSucceedNotification);
    post(KAFDeviceLoginDidEndNotification);
}

void KAFDeviceLogin::deviceLoginFailed() {
    KAFLogMethodCall(this, "deviceLoginFailed");
    // The failed state is set before any alert is shown, because the failure alert's dismissal
    // only ends the check-in in that state.
    setState(KAFDeviceLoginFailedState);
    post(KAFDeviceLoginDidFailNotification);
    Ref<KAFContext> ctx = context();
    // With "continue" on, the check-in ends without any failure alert.
    if (ctx && ctx->config()->BOOLForKeyPath(kContinueKeyPath)) return post(KAFDeviceLoginDidEndNotification);
    // The failure alert is the way on; without one that can be shown, the check-in ends here.
    if (!presentOverRootViewController(requestFailedAlertController())) post(KAFDeviceLoginDidEndNotification);
}
