// A table of 10,000 rows in 100 sections, reloaded and scrolled from top to bottom one screenful at a
// time with its cells reused, beside laying out the same number of plain views: as many as a screenful
// has rows, placed once per screenful. Goal: a screenful of the table costs at most 2x the plain views'.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "Platform/Foundation/NSIndexPath.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Kit/PlatformClasses.h"
#include "Platform/System/GeometryTypes.h"
#include "Platform/System/PlatformClock.h"
#include "Platform/UIKit/UILabel.h"
#include "Platform/UIKit/UITableView.h"
#include "Platform/UIKit/UITableViewCell.h"
#include "Platform/UIKit/UIView.h"
#include "Platform/UIKit/UIWindow.h"
#include "support/RatioReporter.h"

namespace {
constexpr NSInteger kSections = 100;
constexpr NSInteger kRowsPerSection = 100;
constexpr CGFloat kRowHeight = 44;
constexpr CGSize kScreen{320, 568};
constexpr double kGoal = 2.0;

// How many screenfuls a pass from top to bottom shows, and how many rows a screenful holds at most.
const size_t kScreenfuls = size_t(std::ceil(kSections * kRowsPerSection * kRowHeight / kScreen.height));
const size_t kRowsPerScreen = size_t(std::ceil(kScreen.height / kRowHeight)) + 1;

// Rows whose cells come from the reuse queue and show a prepared text.
class BenchRows : public NSObject, public UITableViewDataSource, public UITableViewDelegate {
    K_CLASS(BenchRows, NSObject)
    std::vector<Ref<NSString>> texts;
    Ref<NSString> identifier = ns("row");
    NSInteger numberOfSectionsInTableView(const Ref<UITableView>&) override { return kSections; }
    NSInteger tableViewNumberOfRowsInSection(const Ref<UITableView>&, NSInteger) override { return kRowsPerSection; }
    Ref<UITableViewCell> tableViewCellForRowAtIndexPath(const Ref<UITableView>& table,
                                                        const Ref<NSIndexPath>& p) override {
        auto cell = table->dequeueReusableCellWithIdentifier(identifier);
        if (!cell) cell = UITableViewCell::cellWithStyle(UITableViewCellStyleDefault, identifier);
        cell->textLabel()->setText(texts[size_t(p->section() * kRowsPerSection + p->row())]);
        return cell;
    }

protected:
    BenchRows() = default;
};
K_DEFINE_CLASS(BenchRows)

void BM_TableReloadAndScroll(benchmark::State& state) {
    auto window = UIWindow::windowWithFrame(CGRectMake(0, 0, kScreen.width, kScreen.height));
    window->makeKeyAndVisible();
    auto table = UITableView::tableViewWithFrame(window->bounds(), UITableViewStylePlain);
    window->addSubview(table);
    auto rows = make<BenchRows>();
    for (NSInteger i = 0; i < kSections * kRowsPerSection; ++i)
        rows->texts.push_back(NSString::stringWithFormat("Row %ld", i));
    table->setDataSource(rows);
    table->setDelegate(rows);
    for (auto _ : state) {
        table->reloadData();
        table->setContentOffset(CGPointMake(0, 0));
        table->layoutIfNeeded();
        CGFloat end = table->contentSize().height - kScreen.height;
        for (CGFloat y = kScreen.height; y < end + kScreen.height; y += kScreen.height) {
            table->setContentOffset(CGPointMake(0, std::min(y, end)));
        }
    }
    state.counters["screenfuls"] = double(kScreenfuls);
}
BENCHMARK(BM_TableReloadAndScroll)->Unit(benchmark::kMillisecond);

// The reference: a screenful of plain views placed by their container's layout, once per screenful.
class PlainRows : public UIView {
    K_CLASS(PlainRows, UIView)
    CGFloat top = 0;
    void layoutSubviews() override {
        CGFloat first = std::floor(top / kRowHeight) * kRowHeight;
        for (size_t i = 0; i < subviews().size(); ++i) {
            subviews()[i]->setFrame(CGRectMake(0, first + CGFloat(i) * kRowHeight - top, kScreen.width, kRowHeight));
        }
    }

protected:
    PlainRows() = default;
};
K_DEFINE_CLASS(PlainRows)

void BM_PlainViewsLayout(benchmark::State& state) {
    auto window = UIWindow::windowWithFrame(CGRectMake(0, 0, kScreen.width, kScreen.height));
    window->makeKeyAndVisible();
    auto container = make<PlainRows>();
    container->initWithFrame(window->bounds());
    window->addSubview(container);
    for (size_t i = 0; i < kRowsPerScreen; ++i) container->addSubview(UIView::viewWithFrame(CGRectZero));
    for (auto _ : state) {
        for (size_t screen = 0; screen < kScreenfuls; ++screen) {
            container->top = CGFloat(screen) * kScreen.height;
            container->setNeedsLayout();
            container->layoutIfNeeded();
        }
    }
    state.counters["screenfuls"] = double(kScreenfuls);
}
BENCHMARK(BM_PlainViewsLayout)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv) {
    registerPlatformClasses();
    registerClasses<BenchRows, PlainRows>();
    PlatformClock::useRealClock();
    initializeBenchmarks(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double table = reporter.minimumSeconds("BM_TableReloadAndScroll");
    double plain = reporter.minimumSeconds("BM_PlainViewsLayout");
    bool measured = table > 0 && plain > 0;
    if (measured) {
        // A pass shows kScreenfuls screenfuls.
        std::printf("\nper screenful (%zu rows), smallest CPU time among the repetitions: table %.2f us, "
                    "plain views %.2f us\n",
                    kRowsPerScreen, 1e6 * table / double(kScreenfuls), 1e6 * plain / double(kScreenfuls));
    }
    bool met = reporter.printRatios({RatioGoal{"BM_TableReloadAndScroll", "BM_PlainViewsLayout", kGoal}});
    std::printf("goal: a screenful of the table at most %.0fx the plain views': %s\n", kGoal,
                !measured ? "not measured"
                : met     ? "met"
                          : "NOT met");
    benchmark::Shutdown();
    return 0;
}
