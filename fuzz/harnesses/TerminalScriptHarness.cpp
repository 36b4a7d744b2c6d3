// Terminal scripts as configuration holds them (an array of piece dictionaries, here from JSON text),
// played by a terminal output view on the virtual clock for ten seconds: whatever the pieces hold, no
// piece crashes or stalls the clock, the start is heard once and the stop at most once.
#include <memory>

#include "fuzz/FuzzHarnesses.h"
#include "Kestrel/View/Misc/KTerminalOutputTextView.h"
#include "Platform/Foundation/Foundation.h"
#include "Platform/System/PlatformClock.h"

namespace {
constexpr const char* kTerminalScriptName = "terminal_script";
constexpr NSUInteger kMaximumPieces = 64;

class Listener : public KTerminalOutputTextViewDelegate {
public:
    void terminalOutputTextViewWillStart(const Ref<KTerminalOutputTextView>&) override { ++starts; }
    void terminalOutputTextViewDidStop(const Ref<KTerminalOutputTextView>&) override { ++stops; }
    int starts = 0;
    int stops = 0;
};
}  // namespace

int fuzzTerminalScript(const uint8_t* data, size_t size) {
    static const bool virtualClock = [] {
        PlatformClock::useVirtualClock();
        return true;
    }();
    (void)virtualClock;
    auto script = as<NSArray>(NSJSONSerialization::JSONObjectWithData(NSData::dataWithBytes(data, size),
                                                                      NSJSONReadingAllowFragments, nullptr));
    if (!script || script->count() > kMaximumPieces) return 0;

    auto listener = std::make_shared<Listener>();
    {
        auto view = KTerminalOutputTextView::viewWithFrame(CGRectMake(0, 0, 200, 100));
        view->setDelegate(listener);
        view->setText(script);
        view->startOutput();
    }
    for (int step = 0; step < 100 && listener->stops == 0; ++step) NSRunLoop::mainRunLoop()->advanceBy(0.1);
    FUZZ_CHECK(listener->starts == 1, kTerminalScriptName, "the start was not heard once");
    FUZZ_CHECK(listener->stops <= 1, kTerminalScriptName, "the stop was heard more than once");
    // Pieces still playing go with their timers.
    NSRunLoop::mainRunLoop()->reset();
    return 0;
}
