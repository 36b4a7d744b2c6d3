/*
 * Keeps a process-wide stack of open transactions and a list of committed transactions still
 * waiting on animations. begin pushes a Transaction with default settings, and the setting
 * accessors act on the innermost one, or on a shared static Transaction when none is open. commit
 * pops the innermost transaction. If animations recorded in it are still pending, it is parked in
 * the waiting list; otherwise its completion block is queued on the main run loop. animationAdded
 * records an animation in every open transaction, and animationStopped removes it everywhere and
 * runs the completions of waiting transactions that become empty. reset clears both lists and
 * bumps a generation counter, so completions already queued are dropped.
 */
#include "Platform/QuartzCore/CATransaction.h"

#include <memory>
#include <set>
#include <vector>

#include "Platform/Foundation/NSRunLoop.h"

namespace {
struct Transaction {
    // The default duration of a new transaction is 0.25 seconds.
    NSTimeInterval duration = 0.25;
    Ref<CAMediaTimingFunction> timingFunction;
    bool disableActions = false;
    std::function<void()> completion;
    // Animations are tracked by address in a set, so adding the same animation twice needs only
    // one stop to clear it.
    std::set<const CAAnimation*> pending;
    bool committed = false;
};

struct Transactions {
    std::vector<std::shared_ptr<Transaction>> open;
    // Committed transactions whose animations are still running.
    std::vector<std::shared_ptr<Transaction>> waiting;
    // Each queued completion captures this value and runs only if it still matches, so reset
    // cancels completions already on the run loop.
    uint64_t generation = 0;
};

Transactions& transactions() {
    // Allocated once and never freed, so the state stays usable even during static destruction.
    static Transactions* all = new Transactions();
    return *all;
}

Transaction& top() {
    auto& all = transactions();
    if (all.open.empty()) {
        // Writes made outside any transaction land here and persist across calls; reset does not
        // clear them.
        static Transaction implicit;  // settings read outside any transaction
        return implicit;
    }
    return *all.open.back();
}

void complete(const std::shared_ptr<Transaction>& transaction) {
    // The block is moved out and the field nulled before the call, so the block runs at most once
    // even if complete is reached again, including from inside the block.
    auto block = std::move(transaction->completion);
    transaction->completion = nullptr;
    if (block) block();
}
}  // namespace

void CATransaction::begin() { transactions().open.push_back(std::make_shared<Transaction>()); }

void CATransaction::commit() {
    auto& all = transactions();
    // A commit with no matching begin does nothing.
    if (all.open.empty()) return;
    auto transaction = all.open.back();
    all.open.pop_back();
    transaction->committed = true;
    // While animations are pending, the completion is deferred until animationStopped empties the
    // set.
    if (!transaction->pending.empty()) {
        all.waiting.push_back(transaction);
        return;
    }
    // With no completion there is nothing to schedule, and the popped transaction is released
    // here.
    if (!transaction->completion) return;
    uint64_t generation = all.generation;
    // The lambda's shared_ptr keeps the transaction alive until the run loop's next pass, even
    // after it has left both lists.
    NSRunLoop::mainRunLoop()->performBlock([transaction, generation] {
        if (transactions().generation == generation) complete(transaction);
    });
}

NSTimeInterval CATransaction::animationDuration() { return top().duration; }
void CATransaction::setAnimationDuration(NSTimeInterval duration) { top().duration = duration; }
Ref<CAMediaTimingFunction> CATransaction::animationTimingFunction() { return top().timingFunction; }
void CATransaction::setAnimationTimingFunction(const Ref<CAMediaTimingFunction>& function) {
    top().timingFunction = function;
}
bool CATransaction::disableActions() { return top().disableActions; }
void CATransaction::setDisableActions(bool disable) { top().disableActions = disable; }
std::function<void()> CATransaction::completionBlock() { return top().completion; }
void CATransaction::setCompletionBlock(std::function<void()> block) {
    // Outside a transaction this is ignored, unlike the other setters, which write to the implicit
    // transaction.
    if (!transactions().open.empty()) top().completion = std::move(block);
}
size_t CATransaction::depth() { return transactions().open.size(); }

void CATransaction::animationAdded(const CAAnimation* animation) {
    // Each open level records the animation, so an outer transaction also waits for animations
    // added inside nested ones. Transactions that are already committed do not gain new
    // animations.
    for (auto& transaction : transactions().open) transaction->pending.insert(animation);
}

void CATransaction::animationStopped(const CAAnimation* animation) {
    auto& all = transactions();
    for (auto& transaction : all.open) transaction->pending.erase(animation);
    std::vector<std::shared_ptr<Transaction>> done;
    // Finished transactions are collected and completed after erase_if returns, so a completion
    // that calls back into CATransaction never touches the vector while it is being modified.
    // These completions run synchronously here, not on the run loop.
    std::erase_if(all.waiting, [&](const std::shared_ptr<Transaction>& transaction) {
        transaction->pending.erase(animation);
        if (!transaction->pending.empty()) return false;
        done.push_back(transaction);
        return true;
    });
    for (auto& transaction : done) complete(transaction);
}

// The implicit transaction's settings survive a reset.
void CATransaction::reset() {
    auto& all = transactions();
    all.open.clear();
    all.waiting.clear();
    ++all.generation;
}
