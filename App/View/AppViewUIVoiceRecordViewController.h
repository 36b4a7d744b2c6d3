#pragma once
// The voice-record screen: asks for the microphone, records with the configured recorder while the
// upper half shows the recorder's live levels, and reveals in the lower half an instruction and a text
// picked at random for the user to read aloud. When the reveal has ended, "Next" in the toolbar leads to
// the result screen. A refused microphone, or a recorder that cannot be made or cannot start, leads
// there at once.
//
// Configuration: "App.model.voiceRecord.read.text" (the texts), "App.view.mainUI.voiceRecord.
// audioLevelsGraph.lineColorSetting", "App.view.mainUI.voiceRecord.audioRecorder" and
// "App.view.mainUI.voiceRecord.readViewAnimation".

#include "Kestrel/AppFramework/AdvertManager/KAFViewTopAndBottomAdvertsViewController.h"
#include "Platform/AVFoundation/AVFoundationFwd.h"

class KAnimation;
class KAudioLevelsGraphView;

class AppViewUIVoiceRecordViewController : public KAFViewTopAndBottomAdvertsViewController {
    K_CLASS(AppViewUIVoiceRecordViewController, KAFViewTopAndBottomAdvertsViewController)

    void initWithNibName(const Ref<NSString>& nibName, const Id& bundle) override;
    ~AppViewUIVoiceRecordViewController() override;

    void loadView() override;
    // Takes the space between the bars, then the base behaviour.
    void viewWillAppear(bool animated) override;
    void viewWillAppearFirstTime(bool animated) override;
    // Asks the audio manager's session for the microphone; without a session, records at once.
    void viewDidAppearFirstTime(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void startRecording();
    void cannotRecord();

    // The recorder of the configuration, made on first use; nil when it cannot be made.
    const Ref<AVAudioRecorder>& audioRecorder();
    // The reveal of the read view, made on first use; nil when the configuration has none.
    const Ref<KAnimation>& readViewAnimation();
    void readViewAnimationWillStart(const Ref<NSNotification>& notification);
    void readViewAnimationDidStop(const Ref<NSNotification>& notification);
    void nextButtonItemAction();

    Ref<NSString> advertLocation() override;

    const Ref<UIView>& audioLevelsView() const { return audioLevelsView_; }
    const Ref<UIImageView>& audioLevelsScreenView() const { return audioLevelsScreenView_; }
    const Ref<KAudioLevelsGraphView>& audioLevelsGraphView() const { return audioLevelsGraphView_; }
    const Ref<UIView>& readView() const { return readView_; }
    const Ref<UILabel>& instructionsLabel() const { return instructionsLabel_; }
    const Ref<UITextView>& readTextView() const { return readTextView_; }

  protected:
    AppViewUIVoiceRecordViewController() = default;

  private:
    void pushNext();

    Ref<UIView> audioLevelsView_;
    Ref<UIImageView> audioLevelsScreenView_;
    Ref<KAudioLevelsGraphView> audioLevelsGraphView_;
    Ref<UIView> readView_;
    Ref<UILabel> instructionsLabel_;
    Ref<UITextView> readTextView_;
    Ref<AVAudioRecorder> audioRecorder_;
    bool audioRecorderMade_ = false;
    Ref<KAnimation> readViewAnimation_;
    // The screen leaves once: "Next" and a recording that cannot start both lead on.
    bool left_ = false;
};
