// Scripts of the headless driver: the input is the script's text. A script that parses gives steps in
// the order of their lines, each with a name, a finite time of 0 or more, a finite point and the text of
// a title or class target; a script that is refused names the line and gives no steps.
#include <cmath>
#include <string_view>
#include <vector>

#include "Platform/Headless/UIScript.h"
#include "fuzz/FuzzHarnesses.h"

namespace {
constexpr const char* kUIScriptName = "ui_script";
}  // namespace

int fuzzUIScript(const uint8_t* data, size_t size) {
    std::vector<UIScriptStep> steps;
    std::string message;
    if (!UIScriptParse(std::string_view(reinterpret_cast<const char*>(data), size), steps, message)) {
        FUZZ_CHECK(steps.empty() && message.starts_with("line "), kUIScriptName, "a refused script without its line");
        return 0;
    }
    int line = 0;
    for (const UIScriptStep& step : steps) {
        FUZZ_CHECK(step.line > line, kUIScriptName, "steps out of the order of their lines");
        line = step.line;
        FUZZ_CHECK(!step.name.empty(), kUIScriptName, "a step without a name");
        FUZZ_CHECK(std::isfinite(step.seconds) && step.seconds >= 0, kUIScriptName,
                   "a time that is not finite or negative");
        FUZZ_CHECK(std::isfinite(step.target.point.x) && std::isfinite(step.target.point.y), kUIScriptName,
                   "a point that is not finite");
        FUZZ_CHECK(step.target.kind != UIScriptTarget::Kind::ClassName || !step.target.text.empty(), kUIScriptName,
                   "a class target without a name");
        FUZZ_CHECK(step.kind != UIScriptStep::Kind::TapAlert || !step.text.empty(), kUIScriptName,
                   "an alert tap without a title");
    }
    return 0;
}
