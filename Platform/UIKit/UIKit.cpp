/*
 * Registers the core UIKit classes in one registerClasses call, which makes a record of each
 * listed type so that lookup by name, such as NSClassFromString, can find it.
 */
#include "Platform/UIKit/UIKit.h"

void registerUIKitClasses() {
    registerClasses<UIResponder, UIApplication, UIColor, UIFont, UIImage, UIBezierPath, UIScreen, UITouch, UIEvent,
                    UIView, UIWindow, UIViewController, UINavigationController, UINavigationItem, UINavigationBar,
                    UITabBarController, UITabBar, UIPopoverPresentationController, UIControl, UIButton, UILabel,
                    UIImageView, UISegmentedControl, UIBarButtonItem, UIToolbar, UIActivityIndicatorView, UITextView,
                    UITextField, UIAlertContentView, UIAlertView, UIActionSheet, UIAlertController, UIAlertAction,
                    UIDevice, UIScrollView, UITableView, UITableViewCell, UITableViewController, UISwitch>();
}
