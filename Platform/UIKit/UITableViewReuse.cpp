// The reuse queues: cells that left the screen wait, by identifier, for the data source to take them
// back for other rows; those still waiting when a layout ends are hidden.

#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UITableView.h"

namespace {
constexpr size_t kMaximumQueuedCells = 64;
}  // namespace

void UITableView::recycle(Ref<UITableViewCell> cell) {
    // A cell that still shows another row (a data source that handed one cell out twice) stays.
    if (isShown(cell)) return;
    enqueue(std::move(cell));
}

void UITableView::enqueue(Ref<UITableViewCell> cell) {
    if (cell->isHighlighted()) cell->setHighlighted(false);
    ReuseQueue* queue = queueFor(cell->reuseIdentifier(), true);
    if (!queue || queue->cells.size() >= kMaximumQueuedCells) {
        if (cell->superview().get() == this) cell->removeFromSuperview();
        return;
    }
    // Queued cells stay in the table until they are handed out again; those still queued when a layout
    // ends are hidden (hideQueuedCells), so a cell taken back at once is never hidden and shown again.
    queue->cells.push_back(std::move(cell));
}

void UITableView::hideQueuedCells() {
    for (auto& queue : reuse_) {
        for (auto& cell : queue.cells) {
            if (!cell->isHidden()) cell->setHidden(true);
        }
    }
}

UITableView::ReuseQueue* UITableView::queueFor(const Ref<NSString>& identifier, bool create) {
    // The queue found last is asked first: most tables give all their rows one identifier object.
    if (lastQueue_ < reuse_.size() && reuse_[lastQueue_].identifier == identifier) return &reuse_[lastQueue_];
    return findQueue(identifier, create);
}

UITableView::ReuseQueue* UITableView::findQueue(const Ref<NSString>& identifier, bool create) {
    if (!identifier) return nullptr;
    auto remember = [this](ReuseQueue& queue) {
        lastQueue_ = size_t(&queue - reuse_.data());
        return &queue;
    };
    for (auto& queue : reuse_) {
        if (queue.identifier == identifier) return remember(queue);
    }
    for (auto& queue : reuse_) {
        if (queue.identifier->isEqualToString(identifier)) return remember(queue);
    }
    if (!create) return nullptr;
    reuse_.push_back({identifier, {}});
    return remember(reuse_.back());
}

Ref<UITableViewCell> UITableView::dequeueReusableCellWithIdentifier(const Ref<NSString>& identifier) {
    ReuseQueue* queue = queueFor(identifier, false);
    if (!queue || queue->cells.empty()) return nullptr;
    auto cell = std::move(queue->cells.back());
    queue->cells.pop_back();
    lastDequeued_ = cell.get();
    cell->prepareForReuse();
    return cell;
}
