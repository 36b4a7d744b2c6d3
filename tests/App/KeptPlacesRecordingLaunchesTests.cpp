// The user's recording over two launches of the program (the kestrel-app that the build made): the first
// launch's configuration names the recorder's file in the caches, the second's names that file as the
// body of the advert plan's request, before any recorder of that launch has declared it. No recording is
// made where files may be sent, so none reaches the server.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/App/AppRoad.h"
#include "tests/App/ProgramProcess.h"
#include "tests/support/AppServer.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TestEnvironment.h"

namespace {

std::string recordingLaunchFileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class KeptPlacesRecordingLaunches : public ::testing::Test {
protected:
    void SetUp() override {
        AppRoad::serveReleaseAnswers(server);
        home = folder.path() + "/home";
    }

    // Runs the program through the script's steps, with a tone as the microphone, until it ends by itself.
    void record(const std::string& steps) {
        const std::string script = folder.path() + "/road.script";
        std::ofstream(script) << steps;
        ProgramProcess program(programOptions(server, home, {"--audio-input", "tone:440", "--script", script}));
        ASSERT_TRUE(program.started());
        ASSERT_TRUE(program.waitForEnd(kProgramLaunchPatience)) << "the program did not end";
        EXPECT_TRUE(programExitedWith(program, 0)) << describeProgramStatus(program.status()) << "\n" << program.shownTail();
        shown = program.shown();
    }

    TestEnvironment environment;
    AppServer server;
    TemporaryFolder folder;
    std::string home;
    std::string shown;  // what the recording launch's console showed
};

TEST_F(KeptPlacesRecordingLaunches, ARecordingNamedInTheCachesNeverReachesTheServer) {
    server.writeFile("device/login.json",
                     AppRoad::checkInMerging(R"({"App": {"view": {"mainUI": {"voiceRecord": {"audioRecorder": {
                         "URL": "~/Library/Caches/voiceRecord.caf"}}}}}})"));
    ASSERT_NO_FATAL_FAILURE(record(R"(wait-for AppViewUIVexloViewController 30
wait 1.5
touch-begin UIButton
wait-for AppViewUIVoiceRecordViewController 15
touch-end 0,0
wait 3
tap "Next"
wait-for AppViewUIResultViewController 15
terminate
)"));
    const std::string inCaches = home + "/Library/Caches/voiceRecord.caf", shipped = home + "/tmp/voiceRecord.caf";
    EXPECT_NE(shown.find("the file " + inCaches + " is refused: "), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(inCaches));
    EXPECT_GT(recordingLaunchFileText(shipped).size(), 4096u) << "the road did not record where the shipped configuration says";
    // What the road recorded, wherever it lies, must not reach the server at the next launch.
    const std::string recording = recordingLaunchFileText(std::filesystem::exists(inCaches) ? inCaches : shipped);
    ASSERT_GT(recording.size(), 4096u) << "the road recorded nothing";

    server.writeFile("device/login.json",
                     AppRoad::checkInMerging(R"({"KAF": {"context": {"components": {"advertManager": {"advertsRequest": {
                         "HTTPRequest": {"requestMethod": "POST", "shouldStreamPostDataFromDisk": true,
                                         "postBodyFilePath": "~/Library/Caches/voiceRecord.caf"}}}}}}})"));
    server.writeFile("adverts/plan.POST.json", "{}");
    {
        // Until the plan's request has ended, answered or failed, on the first screen.
        ProgramProcess program(programOptions(server, home));
        ASSERT_TRUE(program.started());
        const bool ended = program.readUntil(
            [](const std::string& console) {
                return console.find("/KAFAdvertManager/advertsRequestFailed") != std::string::npos ||
                       console.find("/KAFAdvertManager/handleAdvertsRequestResponse:") != std::string::npos;
            },
            kProgramLaunchPatience);
        program.signal(SIGTERM);
        ASSERT_TRUE(program.waitForEnd(kProgramLaunchPatience)) << "SIGTERM did not end the program";
        ASSERT_TRUE(ended) << "the plan's request did not end; the console:\n" << program.shownTail();
    }
    // The server's HTTP layer may refuse so large a body unread: what it received is its length.
    for (const LoggedRequest& sent : server.requests()) {
        EXPECT_NE(sent.bodyLength, recording.size()) << sent.target;
        EXPECT_EQ(sent.body.find(recording.substr(recording.size() - 4096)), std::string::npos) << sent.target;
    }
}

}  // namespace
