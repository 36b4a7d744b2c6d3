#pragma once
// The device login ("deviceLogin"): checks the application in with its server once, at launch. The
// check-in request (configured at "KAF.context.components.deviceLogin.HTTPRequest") carries the network
// manager's device and application facts in its query; the server's JSON answer may carry
// configuration merged into the local one, a version range that gates the application, and a status
// message shown to the user. The component's state (also answered by name, valueForKey("state")) and
// the notifications below tell the other components how the check-in went; the launch interface waits
// for "KAFDeviceLoginDidEndNotification".
//
// A check-in fails when no answer came, the answer's status is not 2xx, its body is not a JSON object, or
// the answer does not fit in what is left of the server's answers' memory (KAFConfig.h), which it is
// charged while it is held. A failure either ends the check-in at once ("HTTPRequestFailed.continue") or shows the
// configured failure alert, whose dismissal ends it. A status alert ends the check-in as succeeded
// when it is dismissed with any of its buttons. An application version outside the server's range
// shows the version alert, whose buttons (an update link, quitting) are the way on. Above the range, the
// first "%@" of its message is the time until the answer's expected date ("3 days"); without a date still
// ahead the message goes without that phrase.

#include "Kestrel/AppFramework/KAFContextComponent.h"
#include "Kestrel/View/AlertController/KAlertController.h"
#include "Platform/Foundation/FoundationFwd.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Network/NetworkFwd.h"
#include "Platform/System/ResourceBudget.h"

extern const Ref<NSString> KAFDeviceLoginDidBeginNotification;
extern const Ref<NSString> KAFDeviceLoginDidSucceedNotification;
extern const Ref<NSString> KAFDeviceLoginDidFailNotification;
extern const Ref<NSString> KAFDeviceLoginDidNotPerformNotification;

// The values of applicationVersionStatus.
enum KAFDeviceLoginApplicationVersionStatus : int {
    KAFDeviceLoginApplicationVersionStatusUnknown = 0,
    KAFDeviceLoginApplicationVersionStatusWithinRange = 1,
    KAFDeviceLoginApplicationVersionStatusTooLow = 2,
    KAFDeviceLoginApplicationVersionStatusTooHigh = 3,
};

class KAFDeviceLogin : public KAFContextComponent, public KAlertControllerDelegate {
    K_CLASS(KAFDeviceLogin, KAFContextComponent)

    static Ref<NSString> componentName() { return ns("deviceLogin"); }
    // "state" and the request's callbacks ("requestFinished:", "requestFailed:") in the class's method
    // table.
    static void registerMethods();

    void initWithContext(const Ref<KAFContext>& context) override;
    ~KAFDeviceLogin() override;

    const Ref<NSString>& state() const { return state_; }
    void setState(const Ref<NSString>& state);
    // The parsed answer; nil before it and after an unusable one.
    const Ref<NSDictionary>& requestResponse() const { return requestResponse_; }
    // Worked out once from the answer's "application.version" range.
    int applicationVersionStatus();

    Ref<KAlertController> requestFailedAlertController();
    Ref<KAlertController> applicationStatusAlertController();
    // Raises KLogicException when the version status is neither 2 nor 3.
    Ref<KAlertController> applicationVersionStatusAlertController();

    void appLifecycleApplicationDidFinishLaunchingWithOptions(const Ref<NSNotification>& notification);
    void loginDevice();
    void handleDeviceLoginRequestResponse(const Id& response);
    void deviceLoginSucceeded();
    void deviceLoginFailed();
    void requestFinished(const Ref<HTTPRequest>& request);
    void requestFailed(const Ref<HTTPRequest>& request);

    void alertControllerWillPresent(const Ref<KAlertController>& controller) override;
    void alertControllerDidPresent(const Ref<KAlertController>& controller) override;
    void alertControllerWillDismissWithAction(const Ref<KAlertController>& controller,
                                              const Ref<KAlertAction>& action) override;
    void alertControllerDidDismissWithAction(const Ref<KAlertController>& controller,
                                             const Ref<KAlertAction>& action) override;
    // NO: each button runs its own action.
    bool alertControllerCanHandleAction(const Ref<KAlertController>& controller,
                                        const Ref<KAlertAction>& action) override;
    void alertControllerHandleAction(const Ref<KAlertController>& controller, const Ref<KAlertAction>& action) override;

protected:
    KAFDeviceLogin() = default;

private:
    // Presents the alert over the user interface's root view controller; NO when there is none.
    bool presentOverRootViewController(const Ref<KAlertController>& alert);
    void post(const Ref<NSString>& name);
    // The answer with what it holds of the server's answers' memory, charged as it was read; an answer
    // given without its charge (empty) is charged what the JSON reader counts for it.
    void handleDeviceLoginRequestResponse(const Id& response, ResourceBudget::Charge charge);
    // The log line of an answer that does not fit in the server's answers' memory.
    void logAnswerDoesNotFit();

    Ref<NSString> state_;
    Ref<NSDictionary> requestResponse_;
    // What the answer takes of the server's answers' memory while it is held.
    ResourceBudget::Charge requestResponseCharge_;
    int applicationVersionStatus_ = KAFDeviceLoginApplicationVersionStatusUnknown;
    Ref<KAlertController> requestFailedAlertController_;
    Ref<KAlertController> applicationStatusAlertController_;
    Ref<KAlertController> applicationVersionStatusAlertController_;
};
