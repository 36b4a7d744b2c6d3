#pragma once
// A view that draws the loudness of an audio player or recorder as a moving line. A repeating timer
// samples the source's average power (10 to the power of dB / 10, a 0 dB reading counting as 10^-12),
// keeps every sample, and each redraw strokes the newest samples that fit the width, 5 points apart,
// oldest on the left. Colour, offsets, scale and the sampling interval are options.
//
// The timer holds the view without owning it, so a screen that goes away takes its graph and the timer
// with it. A view that leaves its window stops sampling but keeps its source; back in a window, it
// samples again.

#include <vector>

#include "Kestrel/Misc/KOptionsStore.h"
#include "Platform/AVFoundation/AVFoundationFwd.h"
#include "Platform/CoreGraphics/CGContext.h"
#include "Platform/UIKit/UIView.h"

class KAudioLevelsGraphView;

extern const Ref<NSString> KAudioLevelsGraphViewLineColorOption;                   // UIColor, opaque black
extern const Ref<NSString> KAudioLevelsGraphViewXOffsetOption;                     // NSNumber, 1.0
extern const Ref<NSString> KAudioLevelsGraphViewYOffsetOption;                     // NSNumber, 1.0
extern const Ref<NSString> KAudioLevelsGraphViewYScaleFactorOption;                // NSNumber, 4.0
extern const Ref<NSString> KAudioLevelsGraphViewLevelsTimerRefreshIntervalOption;  // NSNumber, 0.05 s

// Told of every start and stop of the sampling and of every sample.
class KAudioLevelsGraphViewDelegate {
public:
    virtual ~KAudioLevelsGraphViewDelegate() = default;
    virtual void audioLevelsGraphViewDidStartGraphing(const Ref<KAudioLevelsGraphView>& view) = 0;
    virtual void audioLevelsGraphViewDidStopGraphing(const Ref<KAudioLevelsGraphView>& view) = 0;
    virtual void audioLevelsGraphViewDidGraphLevel(const Ref<KAudioLevelsGraphView>& view, float level) = 0;
};

// Strokes the newest samples of the array that fit the bounds' width, one per 5 points from x offset,
// each at height - (height * sample * y scale factor + y offset).
void KDrawAudioLevels(const CGContextRef& context, CGRect bounds, const Ref<NSArray>& levels, CGFloat xOffset,
                      CGFloat yOffset, CGFloat yScaleFactor);

class KAudioLevelsGraphView : public UIView, public KOptionsOwner, public KOptionsStoreDelegate {
    K_CLASS(KAudioLevelsGraphView, UIView)
    static Ref<KAudioLevelsGraphView> viewWithFrame(CGRect frame);
    void initWithFrame(CGRect frame) override;
    void setupKAudioLevelsGraphView();
    ~KAudioLevelsGraphView() override;

    void drawRect(CGRect rect) override;

    const Ref<AVAudioPlayer>& audioPlayer() const { return audioPlayer_; }
    // Raise KLogicException while a recorder is attached.
    void setAudioPlayer(const Ref<AVAudioPlayer>& player);
    const Ref<AVAudioRecorder>& audioRecorder() const { return audioRecorder_; }
    // Raises KLogicException while a player is attached.
    void setAudioRecorder(const Ref<AVAudioRecorder>& recorder);

    void startLevelsTimer();
    void stopLevelsTimer();
    bool isLevelsTimerRunning() const { return levelsTimer_ != nullptr; }
    void levelsTimerTick();
    // Samples the source (the attached player or recorder) once.
    void addLevel(const Id& source);
    void clearLevels();
    // The samples kept: "audioPlayer" and "audioRecorder", arrays of NSNumber, oldest first.
    const Ref<NSDictionary>& levels() const { return levels_; }

    Ref<KAudioLevelsGraphViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const Weak<KAudioLevelsGraphViewDelegate>& delegate) { delegate_ = delegate; }

    Id optionsStoreWillChangeOptionFromValueToValue(const Ref<KOptionsStore>& store, const Ref<NSString>& option,
                                                    const Id& fromValue, const Id& toValue) override;
    void optionsStoreDidChangeOptionFromValueToValue(const Ref<KOptionsStore>& store, const Ref<NSString>& option,
                                                     const Id& fromValue, const Id& toValue) override;

    // Leaving the window stops the timer; coming back starts the timer that leaving stopped.
    void didMoveToWindow() override;

protected:
    KAudioLevelsGraphView() = default;
    const Ref<KOptionsStore>& optionsStore() const override { return optionsStore_; }

private:
    // Stops the timer, takes the source and, when there is one, starts the timer again.
    template <class Source>
    void attach(Ref<Source>& field, const Ref<Source>& source);
    CGFloat numberOption(const Ref<NSString>& option);

    Ref<KOptionsStore> optionsStore_;
    Ref<NSDictionary> levels_;
    Ref<AVAudioPlayer> audioPlayer_;
    Ref<AVAudioRecorder> audioRecorder_;
    Ref<NSTimer> levelsTimer_;
    // The timer was stopped by leaving the window, and nothing has started or stopped it since.
    bool resumeInWindow_ = false;
    Weak<KAudioLevelsGraphViewDelegate> delegate_;
};
