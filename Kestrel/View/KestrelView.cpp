/*
 * Registers the view library's classes with the runtime layer in several registerClasses batches,
 * so that configuration and calls by name can find them, then adds the selector tables of the
 * classes that have registerMethods. Each registerMethods call here comes after the batch that
 * registered its class, so a class's table is never added before the class itself; keep that order
 * when moving a class between batches.
 */
#include "Kestrel/View/KestrelView.h"

#include "Kestrel/View/AlertController/KAlertAction.h"
#include "Kestrel/View/AlertController/KAlertController.h"
#include "Kestrel/View/Misc/KAudioLevelsGraphView.h"
#include "Kestrel/View/Misc/ColorSampler/KColorSamplerSampleView.h"
#include "Kestrel/View/Misc/ColorSampler/KColorSamplerView.h"
#include "Kestrel/View/Misc/ColorSampler/KColorSelectionView.h"
#include "Kestrel/View/Misc/KBorderedView.h"
#include "Kestrel/View/Misc/KEnhancedButton.h"
#include "Kestrel/View/Misc/KEnhancedUIActivityIndicatorView.h"
#include "Kestrel/View/Misc/KEnhancedUINavigationController.h"
#include "Kestrel/View/Misc/KEnhancedUITabBarController.h"
#include "Kestrel/View/Misc/KEnhancedUITextField.h"
#include "Kestrel/View/Misc/KEnhancedUITextView.h"
#include "Kestrel/View/Misc/KEnhancedUIViewController.h"
#include "Kestrel/View/Misc/KEnhancedWindow.h"
#include "Kestrel/View/Misc/KRemoveViewCrossView.h"
#include "Kestrel/View/Misc/KRotatableView.h"
#include "Kestrel/View/Misc/KRoundedCornersView.h"
#include "Kestrel/View/Misc/KSegmentedControlButton.h"
#include "Kestrel/View/Misc/KTerminalOutputTextView.h"
#include "Kestrel/View/Table/Buildable/Cell/KBuildableTableViewMultiValueCell.h"
#include "Kestrel/View/Table/Buildable/Cell/KBuildableTableViewSwitchCell.h"
#include "Kestrel/View/Table/Buildable/Cell/KBuildableTableViewTextFieldCell.h"
#include "Kestrel/View/Table/Buildable/Cell/KTableViewSwitchCell.h"
#include "Kestrel/View/Table/Buildable/KBuildableTableView.h"
#include "Kestrel/View/Table/Buildable/KBuildableTableViewCell.h"
#include "Kestrel/View/Table/Buildable/KBuildableTableViewController.h"
#include "Kestrel/View/Table/Buildable/KBuildableTableViewSection.h"
#include "Kestrel/View/Table/Buildable/KBuildableTableViewSectionIndex.h"
#include "Kestrel/View/Table/Buildable/KLoadingTableViewController.h"
#include "Kestrel/View/Misc/KDatePickerModalView.h"
#include "Kestrel/View/Misc/KInformationModalView.h"
#include "Kestrel/View/Misc/KPickerViewModalViewController.h"
#include "Kestrel/View/Misc/KProgressBarModalView.h"
#include "Kestrel/View/Misc/KSavingPictureModalView.h"
#include "Kestrel/View/Misc/KSavingVideoModalView.h"
#include "Kestrel/View/Misc/KTimeGraphView.h"
#include "Kestrel/View/Misc/KTimedProgressView.h"
#include "Kestrel/View/Misc/KTypingAnimatedTextView.h"
#include "Platform/Foundation/NSObject.h"

// Has no guard of its own: a second call runs every registration again. registerKestrelUIKit is
// the entry point that runs it only once.
void registerKestrelViewClasses() {
    // The alert classes, the enhanced UIKit subclasses and the buildable table classes go in one
    // batch, KEnhancedUITextField among them.
    registerClasses<KAlertAction, KAlertController, KEnhancedUIViewController, KEnhancedUINavigationController,
                    KEnhancedUITabBarController, KEnhancedWindow, KEnhancedUITextView, KEnhancedUITextField,
                    KEnhancedButton, KEnhancedUIActivityIndicatorView, KRemoveViewCrossView, KBorderedView,
                    KRoundedCornersView, KSegmentedControlButton, KBuildableTableViewController,
                    KBuildableTableViewSection, KBuildableTableViewCell, KBuildableTableViewSectionIndex,
                    KBuildableTableView, KBuildableTableViewMultiValueCell, KBuildableTableViewSwitchCell,
                    KTableViewSwitchCell, KBuildableTableViewTextFieldCell, KLoadingTableViewController>();
    // The batches from here on each hold one view family and register classes only; the selector
    // tables sit between them.
    registerClasses<KAudioLevelsGraphView>();
    // KEnhancedUITextField's selector table is added after its class, which the first batch
    // registered.
    KEnhancedUITextField::registerMethods();
    registerClasses<KTerminalOutputTextView>();
    registerClasses<KTypingAnimatedTextView>();
    registerClasses<KRotatableView>();
    registerClasses<KColorSamplerView, KColorSamplerSampleView, KColorSelectionView>();
    registerClasses<KInformationModalView, KProgressBarModalView, KSavingPictureModalView, KSavingVideoModalView>();
    // The two saving views' selector tables follow the batch just above that registered their
    // classes.
    KSavingPictureModalView::registerMethods();
    KSavingVideoModalView::registerMethods();
    registerClasses<KPickerViewModalViewController, KDatePickerModalView>();
    // The same order holds for the picker controller and the date picker, registered in the batch
    // just above.
    KPickerViewModalViewController::registerMethods();
    KDatePickerModalView::registerMethods();
    // The timed-progress and time-graph views get no selector table here.
    registerClasses<KTimedProgressView, KTimeGraphView>();
}
