/*
 * Registers every UIKit class by name and, in the same call, keeps UIKit's places in the
 * application home. The classes go to registerClasses in several calls: one long list, then
 * popovers, pickers and the web view on their own. After that, a loop calls keep() on each of the
 * four KeptPlace objects. Those objects are defined in the source files that name their files,
 * which are listed beside their declarations in the header. The header states that keeping a place
 * again does nothing, so a second run of this function leaves the home as the first run did.
 */
#include "Platform/UIKit/UIKitClasses.h"

#include "Platform/UIKit/UIActionSheet.h"
#include "Platform/UIKit/UIActivityIndicatorView.h"
#include "Platform/UIKit/UIAlertContentView.h"
#include "Platform/UIKit/UIAlertController.h"
#include "Platform/UIKit/UIAlertView.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIBarButtonItem.h"
#include "Platform/UIKit/UIBezierPath.h"
#include "Platform/UIKit/UIButton.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIControl.h"
#include "Platform/UIKit/UIDevice.h"
#include "Platform/UIKit/UIEvent.h"
#include "Platform/UIKit/UIFont.h"
#include "Platform/UIKit/UIGeometry.h"
#include "Platform/UIKit/UIGraphics.h"
#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UIImagePickerController.h"
#include "Platform/UIKit/UIImageView.h"
#include "Platform/UIKit/UILabel.h"
#include "Platform/UIKit/UINavigationBar.h"
#include "Platform/UIKit/UINavigationController.h"
#include "Platform/UIKit/UINavigationItem.h"
#include "Platform/UIKit/UIPopoverController.h"
#include "Platform/UIKit/UIProgressView.h"
#include "Platform/UIKit/UIResponder.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIScrollView.h"
#include "Platform/UIKit/UISearchBar.h"
#include "Platform/UIKit/UISegmentedControl.h"
#include "Platform/UIKit/UIStringDrawing.h"
#include "Platform/UIKit/UISwitch.h"
#include "Platform/UIKit/UITabBar.h"
#include "Platform/UIKit/UITabBarController.h"
#include "Platform/UIKit/UITableView.h"
#include "Platform/UIKit/UITableViewCell.h"
#include "Platform/UIKit/UITableViewController.h"
#include "Platform/UIKit/UITextField.h"
#include "Platform/UIKit/UITextView.h"
#include "Platform/UIKit/UIToolbar.h"
#include "Platform/UIKit/UIView.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"
#include "Platform/UIKit/UIPickerView.h"
#include "Platform/UIKit/UIDatePicker.h"
#include "Platform/UIKit/UIWebView.h"

void registerUIKitClasses() {
    registerClasses<UIResponder, UIApplication, UIColor, UIFont, UIImage, UIBezierPath, UIScreen, UITouch, UIEvent,
                    UIView, UIWindow, UIViewController, UINavigationController, UINavigationItem, UINavigationBar,
                    UITabBarController, UITabBar, UIPopoverPresentationController, UIControl, UIButton, UILabel,
                    UIImageView, UISegmentedControl, UIBarButtonItem, UIToolbar, UIActivityIndicatorView, UITextView,
                    UITextField, UIAlertContentView, UIAlertView, UIActionSheet, UIAlertController, UIAlertAction,
                    UIDevice, UIScrollView, UITableView, UITableViewCell, UITableViewController, UISwitch,
                    UIProgressView, UISearchBar, UIImagePickerController>();
    // Popovers, pickers and the web view are registered in separate calls after the main list.
    registerClasses<UIPopoverController>();
    registerClasses<UIPickerView, UIDatePicker>();
    registerClasses<UIWebView>();
    // Pointers to the four places sit in one initializer list so that a single loop keeps them
    // all; adding a place means adding its pointer here and its extern in the header.
    for (const ApplicationHome::KeptPlace* place :
         {&kIdentifierForVendorFile, &kDeviceTokenFile, &kLocalNotificationsFile, &kPhotoLibraryFolder}) {
        // keep() is called through a const pointer; the header states that keeping an already kept
        // place does nothing.
        place->keep();
    }
}
