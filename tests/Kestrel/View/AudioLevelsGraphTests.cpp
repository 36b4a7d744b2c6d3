#include <gtest/gtest.h>
#include <sndfile.h>

#include <filesystem>

#include "Kestrel/Misc/KException.h"
#include "Kestrel/View/Misc/KAudioLevelsGraphView.h"
#include "Platform/AVFoundation/AVAudioPlayer.h"
#include "Platform/AVFoundation/AVAudioRecorder.h"
#include "Platform/AVFoundation/AVAudioSession.h"
#include "Platform/CoreGraphics/CGImage.h"
#include "Platform/UIKit/UIKit.h"
#include "tests/support/SoundFixtures.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/UITestCase.h"

namespace {

class GraphDelegate : public NSObject, public KAudioLevelsGraphViewDelegate {
public:
    void audioLevelsGraphViewDidStartGraphing(const Ref<KAudioLevelsGraphView>&) override { events.push_back("start"); }
    void audioLevelsGraphViewDidStopGraphing(const Ref<KAudioLevelsGraphView>&) override { events.push_back("stop"); }
    void audioLevelsGraphViewDidGraphLevel(const Ref<KAudioLevelsGraphView>&, float level) override {
        levels.push_back(level);
    }
    std::vector<std::string> events;
    std::vector<float> levels;
};

class AudioLevelsGraph : public UITestCase {
protected:
    void SetUp() override {
        UITestCase::SetUp();
        UIScreen::configureMainScreen(CGSizeMake(200, 100), 1);
    }
    std::string file(const std::string& name) const { return environment.home().root() + "/" + name; }
    Ref<NSURL> url(const std::string& name) const { return NSURL::fileURLWithPath(ns(file(name))); }

    // The path of the one stroke of a drawing of the levels.
    static std::string stroke(CGSize size, const std::vector<double>& samples, CGFloat xOffset = 1) {
        auto levels = NSMutableArray::array();
        for (double s : samples) levels->addObject(ns(s));
        auto context = CGContext::recordingContext(size);
        KDrawAudioLevels(context, CGRectMake(0, 0, size.width, size.height), levels, xOffset, 1, 4);
        const auto& ops = context->operations();
        if (ops.empty()) return "(nothing)";
        return ops.size() == 1 && ops[0].name == "strokePath" ? ops[0].path : "(not one stroke)";
    }

    Ref<AVAudioRecorder> toneRecorder() {
        AVAudioInput input;
        input.kind = AVAudioInput::Tone;
        AVAudioSession::sharedInstance()->setInput(input);
        auto recorder = AVAudioRecorder::recorderWithURLSettings(url("take.caf"), nullptr);
        recorder->record();
        return recorder;
    }

    Ref<GraphDelegate> delegate = make<GraphDelegate>();
};

TEST_F(AudioLevelsGraph, DrawsTheNewestSamplesThatFitFivePointsApart) {
    EXPECT_EQ(stroke({100, 60}, std::vector<double>(7, 0.0)), "M 1 59 L 6 59 L 11 59 L 16 59 L 21 59 L 26 59 L 31 59");
    // 30 samples in 100 points: the newest 20, oldest on the left.
    std::vector<double> ramp;
    for (int i = 0; i < 30; ++i) ramp.push_back(i / 240.0);
    std::string path = stroke({100, 60}, ramp);
    EXPECT_EQ(std::count(path.begin(), path.end(), 'L'), 19);
    EXPECT_TRUE(path.starts_with("M 1 49 L 6 48 ")) << path;
    EXPECT_TRUE(path.ends_with(" L 96 30")) << path;
    // The right margin: with an x offset of 10, points stop before x passes 90.
    std::string margin = stroke({100, 60}, std::vector<double>(30, 0.0), 10);
    EXPECT_EQ(std::count(margin.begin(), margin.end(), 'L'), 16);
    // A sample of 0.25 in 60 points is above the top edge; less than 5 points wide leaves nothing to draw.
    EXPECT_EQ(stroke({60, 60}, {0.25}), "M 1 -1");
    EXPECT_EQ(stroke({4, 60}, {0.25}), "(nothing)");

    auto graph = KAudioLevelsGraphView::viewWithFrame(CGRectMake(0, 0, 100, 60));
    graph->setValueForOption(UIColor::redColor(), KAudioLevelsGraphViewLineColorOption);
    for (const char* source : {"audioPlayer", "audioRecorder"}) {
        as<NSMutableArray>(graph->levels()->objectForKey(source))->addObject(ns(0.1));
    }
    auto context = CGContext::recordingContext(CGSizeMake(100, 60));
    UIGraphicsPushContext(context);
    graph->drawRect(graph->bounds());
    UIGraphicsPopContext();
    ASSERT_EQ(context->operations().size(), 2u);  // the player's line, then the recorder's
    for (const auto& op : context->operations()) {
        EXPECT_EQ(op.lineJoin, kCGLineJoinRound);
        EXPECT_EQ(op.lineWidth, 2);
        EXPECT_TRUE(op.strokeColor->isEqual(UIColor::redColor()->CGColor()));
    }
}

TEST_F(AudioLevelsGraph, SamplesTheAttachedSourceOnItsTimer) {
    // Full scale reads 0 dB, which is drawn as silence; a sine at half of full scale reads -9.03 dB.
    AudioFileWriter writer;
    std::string message;
    ASSERT_TRUE(writer.open(file("full.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 8000, 1, message));
    std::vector<float> ones(8000, 1.0f);
    writer.write(ones.data(), ones.size());
    writer.close();
    auto player = AVAudioPlayer::playerWithContentsOfURL(url("full.wav"));
    auto graph = KAudioLevelsGraphView::viewWithFrame(CGRectMake(0, 0, 100, 60));
    graph->setDelegate(delegate);
    graph->setAudioPlayer(player);
    EXPECT_TRUE(player->isMeteringEnabled());
    EXPECT_TRUE(graph->isLevelsTimerRunning());
    player->play();
    advance(0.52);
    ASSERT_EQ(delegate->levels.size(), 10u);
    EXPECT_EQ(delegate->levels.back(), 1e-12f);

    try {
        graph->setAudioRecorder(toneRecorder());
        FAIL() << "no exception";
    } catch (const KLogicException& e) {
        EXPECT_EQ(e.reasonText(), "Cannot set audioRecorder, while audioPlayer is set. Please set audioPlayer to nil first");
    }
    graph->setAudioPlayer(nullptr);
    EXPECT_FALSE(graph->isLevelsTimerRunning());
    graph->setAudioRecorder(toneRecorder());
    advance(0.26);
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"start", "stop", "start"}));
    EXPECT_NEAR(delegate->levels.back(), 0.125, 0.002);
    auto levels = graph->levels();
    EXPECT_EQ(as<NSArray>(levels->objectForKey("audioPlayer"))->count(), 10u);
    EXPECT_EQ(as<NSArray>(levels->objectForKey("audioRecorder"))->count(), 5u);
    EXPECT_THROW(graph->setAudioPlayer(player), KLogicException);

    // A new interval restarts the timer; the samples stay until they are cleared.
    graph->setValueForOption(ns(0.1), KAudioLevelsGraphViewLevelsTimerRefreshIntervalOption);
    advance(0.52);
    EXPECT_EQ(as<NSArray>(levels->objectForKey("audioRecorder"))->count(), 10u);
    graph->clearLevels();
    EXPECT_EQ(as<NSArray>(levels->objectForKey("audioPlayer"))->count(), 0u);

    // Without a source, setting the interval starts a timer that only redraws.
    auto idle = KAudioLevelsGraphView::viewWithFrame(CGRectMake(0, 0, 100, 60));
    idle->setValueForOption(ns(0.2), KAudioLevelsGraphViewLevelsTimerRefreshIntervalOption);
    EXPECT_TRUE(idle->isLevelsTimerRunning());
    advance(1);
    EXPECT_EQ(as<NSArray>(idle->levels()->objectForKey("audioRecorder"))->count(), 0u);
}

TEST_F(AudioLevelsGraph, OffTheWindowTheGraphKeepsItsSourceButSamplesNothing) {
    auto window = UIWindow::windowWithFrame(CGRectMake(0, 0, 200, 100));
    window->makeKeyAndVisible();
    auto count = [](const Ref<KAudioLevelsGraphView>& graph) {
        return as<NSArray>(graph->levels()->objectForKey("audioRecorder"))->count();
    };
    Weak<KAudioLevelsGraphView> gone;
    Weak<AVAudioRecorder> recorderGone;
    {
        auto graph = KAudioLevelsGraphView::viewWithFrame(CGRectMake(0, 0, 200, 100));
        graph->setDelegate(delegate);
        window->addSubview(graph);
        auto recorder = toneRecorder();
        graph->setAudioRecorder(recorder);
        gone = graph;
        recorderGone = recorder;
        advance(0.52);
        EXPECT_EQ(count(graph), 10u);

        graph->removeFromSuperview();
        EXPECT_EQ(graph->audioRecorder(), recorder);
        EXPECT_FALSE(graph->isLevelsTimerRunning());
        advance(1);
        EXPECT_EQ(count(graph), 10u);
        // Back in the window it samples its source again.
        window->addSubview(graph);
        EXPECT_TRUE(graph->isLevelsTimerRunning());
        advance(0.26);
        EXPECT_EQ(count(graph), 15u);
        EXPECT_EQ(delegate->events, (std::vector<std::string>{"start", "stop", "start"}));

        // A source let go of while off screen is not sampled on the way back.
        graph->removeFromSuperview();
        graph->setAudioRecorder(nullptr);
        window->addSubview(graph);
        EXPECT_FALSE(graph->isLevelsTimerRunning());
        graph->setAudioRecorder(recorder);
        graph->removeFromSuperview();
    }
    // Off the window with its source, nothing keeps the graph, and the source goes with it.
    EXPECT_TRUE(gone.expired());
    EXPECT_TRUE(recorderGone.expired());

    // A running timer alone does not keep a graph either; it ends with it.
    {
        auto graph = KAudioLevelsGraphView::viewWithFrame(CGRectMake(0, 0, 200, 100));
        graph->setAudioRecorder(toneRecorder());
        gone = graph;
    }
    EXPECT_TRUE(gone.expired());
    advance(1);
}

TEST_F(AudioLevelsGraph, RendersTheLineInTheWindow) {
    auto window = UIWindow::windowWithFrame(CGRectMake(0, 0, 200, 100));
    window->setBackgroundColor(UIColor::whiteColor());
    window->makeKeyAndVisible();
    auto graph = KAudioLevelsGraphView::viewWithFrame(CGRectMake(0, 0, 200, 100));
    window->addSubview(graph);
    graph->setAudioRecorder(toneRecorder());
    advance(1);
    // A tone at half of full scale samples 0.125: the line runs at 100 - (100 * 0.125 * 4 + 1) = 49.
    auto image = UIViewRenderImage(window, 1)->CGImage();
    uint32_t onTheLine = image->pixelAt(50, 49);
    EXPECT_LT(onTheLine >> 24, 0x20u) << std::hex << onTheLine;  // black, give or take the edge's smoothing
    EXPECT_EQ(image->pixelAt(50, 30), 0xFFFFFFFFu);
    EXPECT_EQ(image->pixelAt(150, 49), 0xFFFFFFFFu);  // 20 samples reach x = 96
    std::string png = file("graph.png");
    ASSERT_TRUE(UIViewRenderToPNGFile(window, ns(png), 1));
    EXPECT_GT(std::filesystem::file_size(png), 0u);
}

}  // namespace
