#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <exception>
#include <stdexcept>

#include "Platform/AVFoundation/AVAudioSession.h"
#include "Platform/AVFoundation/AVCaptureDevice.h"
#include "Platform/AdNetworks/AdNetwork.h"
#include "Platform/Analytics/AnalyticsEventQueue.h"
#include "Platform/Analytics/FIRApp.h"
#include "Platform/Analytics/Flurry.h"
#include "Platform/CoreGraphics/CGContext.h"
#include "Platform/CoreLocation/CLLocationManager.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSLocale.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Foundation/NSTimeZone.h"
#include "Platform/Foundation/URLFetch.h"
#include "Platform/MessageUI/MFMailComposeViewController.h"
#include "Platform/Network/Bonjour/NetServiceBackend.h"
#include "Platform/Network/HTTPDownloadCache.h"
#include "Platform/Network/HTTPRequest.h"
#include "Platform/Network/HTTPTransferEngine.h"
#include "Platform/Network/NetworkClasses.h"
#include "Platform/Network/ServiceServer.h"
#include "Platform/QuartzCore/CAAnimationEngine.h"
#include "Platform/QuartzCore/CATransaction.h"
#include "Platform/SystemConfiguration/SystemConfigurationDefaults.h"
#include "Platform/System/PlatformClock.h"
#include "Platform/System/PlatformRandom.h"
#include "Platform/System/SystemInformation.h"
#include "Platform/System/SystemLog.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIBarButtonItem.h"
#include "Platform/UIKit/UIDevice.h"
#include "Platform/UIKit/UIImagePickerController.h"
#include "Platform/UIKit/UINavigationBar.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIToolbar.h"
#include "Platform/UIKit/UIView.h"
#include "tests/support/TemporaryHome.h"

namespace {
bool active = false;

// The process's own handler of uncaught exceptions, taken before any test can replace it.
const std::terminate_handler initialTerminateHandler = std::get_terminate();

// The platform objects a test may have changed, back to what a new process has.
void restorePlatformDefaults() {
    // Transfers left running end before the run loop that watches them is reset.
    HTTPTransferEngine::main().reset();
    CAAnimationEngine::shared().reset();
    CATransaction::reset();
    UIView::resetAnimationBlocks();
    UIApplication::resetSharedApplication();
    UIScreen::resetMainScreen();
    UIDevice::resetCurrentDevice();
    UINavigationBar::appearance() = {};
    UIToolbar::appearance() = {};
    UIBarButtonItem::appearance() = {};
    NSRunLoop::mainRunLoop()->reset();
    NSBundle::setMainBundle(nullptr);
    NSLocale::setCurrentLocale(nullptr);
    NSTimeZone::setDefaultTimeZone(nullptr);
    NSLogSetOutput({});
    SystemLogSetSink(nullptr);
    NSClassRestoreRegistered();
    std::set_terminate(initialTerminateHandler);
    // The HTTP client reads http and https URLs, as the test programs' main installed it, with no
    // credentials kept from earlier requests and the shared download cache as it starts.
    installHTTPURLFetchHandler();
    HTTPRequest::clearSession();
    HTTPDownloadCache::resetSharedCache();
    // No service server: the store sheet, the advertising networks and the configuration's server
    // address ask no address that the test did not give.
    ServiceServer::setURL(nullptr);
    // The network stand-ins (reachability, NAT gateway, interfaces) and the Bonjour backend the setting
    // chooses.
    restoreSystemConfigurationDefaults();
    NetServiceSetBackend(nullptr);
    // The advertising networks: no set-ups or sessions; the analytics clients: no session,
    // configuration or server.
    AdNetworks::reset();
    Flurry::resetSession();
    FIRApp::resetConfiguration();
    AnalyticsEventQueue::setServerURL(nullptr);
    // What the device offers: an audio input, no location services, no mail account, no camera or
    // photo library, the host's hardware name.
    AVAudioSession::resetSharedInstance();
    AVCaptureDevice::useNoCamera();
    CLLocationManager::resetSystem();
    MFMailComposeViewController::setCanSendMail(false);
    UIImagePickerController::resetAvailability();
    SystemSetHardwareMachine("");
    CGContext::setCreationObserver(nullptr);
    PlatformRandom::seed(PlatformRandom::kInitialSeed);
}
}  // namespace

TestEnvironment::TestEnvironment() {
    // A second one would restore the first's state under it.
    if (active) throw std::logic_error("a test environment exists already");
    active = true;
    PlatformClock::useVirtualClock(kStartDate, kStartMediaTime);
    restorePlatformDefaults();
    NSNotificationCenter::resetDefaultCenter();
    home_ = std::make_unique<TemporaryHome>();
}

TestEnvironment::~TestEnvironment() {
    restorePlatformDefaults();
    // Last, once every object the others held is gone, the default centre loses its registrations. The
    // test's own observers are gone with the test; one that still lives belongs to a shared object this
    // environment does not reset, or to an object the test leaked.
    if (size_t living = NSNotificationCenter::resetDefaultCenter()) {
        ADD_FAILURE() << living << " observer(s) of the default notification centre outlived the test";
    }
    home_.reset();
    PlatformClock::useRealClock();
    active = false;
}

void TestEnvironment::advance(NSTimeInterval seconds) { NSRunLoop::mainRunLoop()->advanceBy(seconds); }
