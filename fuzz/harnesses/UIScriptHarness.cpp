// Scripts of the headless driver: the input is the script's text. A script that parses gives steps in
// the order of their lines, each with a name, a finite time of 0 or more, a finite point and the text of
// a title or class target; a script that is refused names the line and gives no steps. Read in pieces as
// standard input comes (a bound and a piece size taken from the first bytes), the text gives the same
// lines as when it is cut at its ends of line ("\n" or "\r\n", not counted in the bound), each line past
// the bound given once as too long.
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Headless/UIScript.h"
#include "fuzz/FuzzHarnesses.h"

namespace {
constexpr const char* kUIScriptName = "ui_script";
}  // namespace

// The lines that the reader gives, "\n" standing for a line that is too long (no line holds one).
void checkLinesInPieces(std::string_view text) {
    if (text.size() < 2) return;
    const size_t bound = 1 + static_cast<unsigned char>(text[0]) % 64;
    const size_t piece = 1 + static_cast<unsigned char>(text[1]) % 32;
    UIScriptLineReader reader(bound);
    std::vector<std::string> lines;
    auto take = [&](std::string_view line, bool tooLong) {
        FUZZ_CHECK(tooLong ? line.empty() : line.size() <= bound && line.find('\n') == std::string_view::npos,
                   kUIScriptName, "a line past the bound or holding its end");
        lines.push_back(tooLong ? std::string("\n") : std::string(line));
    };
    for (size_t at = 0; at < text.size(); at += piece) reader.append(text.substr(at, piece), take);
    reader.finish(take);
    std::vector<std::string> expected;
    for (std::string_view rest = text;;) {
        const size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        if (line.size() > bound) {
            expected.push_back("\n");
        } else if (end != std::string_view::npos || !line.empty()) {
            expected.push_back(std::string(line));
        }
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    FUZZ_CHECK(lines == expected, kUIScriptName, "the lines read in pieces differ from the text's lines");
}

int fuzzUIScript(const uint8_t* data, size_t size) {
    checkLinesInPieces(std::string_view(reinterpret_cast<const char*>(data), size));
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
