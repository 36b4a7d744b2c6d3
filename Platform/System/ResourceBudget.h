#pragma once
// A named budget of bytes that covers every item of one kind alive or kept at once: web pages, payloads,
// decoded images and sounds, events, caches on disk. One item's own bound keeps a single item small; a
// budget keeps many items, each within its bound, from adding up past what the process may hold. Each
// consumer charges the budget for what an item takes before it keeps the item and releases the charge
// when the item goes; what does not fit in what is left is refused (or the oldest kept is dropped) by the
// consumer, with a log line. The budgets are process-wide objects that live as long as the program.
// Any thread.

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>

class ResourceBudget {
public:
    class Charge;

    // A budget called name (used in log lines: "the web pages' memory") of defaultLimit bytes.
    ResourceBudget(std::string name, size_t defaultLimit);
    ResourceBudget(const ResourceBudget&) = delete;
    ResourceBudget& operator=(const ResourceBudget&) = delete;

    const std::string& name() const { return name_; }
    size_t defaultLimit() const { return defaultLimit_; }
    // The limit; setting 0 restores the default. A lower limit does not release what is charged: the
    // items already kept stay, and nothing more fits until enough of them go.
    size_t limit() const { return limit_.load(std::memory_order_relaxed); }
    void setLimit(size_t bytes);
    // What the items alive or kept take now, and what is left (0 when the limit was lowered below it).
    size_t inUse() const { return inUse_.load(std::memory_order_relaxed); }
    size_t available() const;
    // "<what> does not fit in what is left of <name> (<available> of <limit> bytes)": the one wording of the
    // log lines and errors of an item refused.
    std::string doesNotFit(std::string_view what) const;

    // Takes the bytes when they fit in what is left, and answers whether they were taken.
    bool tryCharge(size_t bytes);
    // Gives back bytes taken before (never more than is in use).
    void release(size_t bytes);
    // A charge of the bytes that releases itself when it goes; an empty charge when they do not fit.
    Charge charge(size_t bytes);
    // Makes the charge hold the bytes, starting it on this budget when it is empty, as an item is charged
    // again for what it holds now: false, and the charge as it was, when they do not fit in what is left.
    bool chargeTo(Charge& charge, size_t bytes);
    // Adds bytes to what the charge holds, starting it on this budget when it is empty, as an item's parts
    // are counted while it is made: false, and the charge as it was, when they do not fit in what is left.
    bool chargeMore(Charge& charge, size_t bytes);
    // Makes the charge cover the room of a buffer that holds room bytes and must hold needed (more): grown
    // by doubling as a vector grows, from least bytes at first and never past most (unless needed is more),
    // charged before the buffer grows; near the end of what is left, by as much of that as is left (at least
    // what it needs), so that a buffer grows a number of times logarithmic in its size however close to the
    // end it comes. False, and the charge as it was, when even what it needs does not fit. The buffer is
    // then made to hold the charge's bytes.
    bool chargeRoom(Charge& charge, size_t room, size_t needed, size_t least, size_t most);

private:
    std::string name_;
    size_t defaultLimit_;
    std::atomic<size_t> limit_;
    std::atomic<size_t> inUse_{0};
};

// What one item takes of a budget, given back when the charge is reset, replaced or destroyed. Moves,
// never copies.
class ResourceBudget::Charge {
public:
    Charge() = default;
    Charge(Charge&& other) noexcept;
    Charge& operator=(Charge&& other) noexcept;
    Charge(const Charge&) = delete;
    Charge& operator=(const Charge&) = delete;
    ~Charge() { reset(); }

    // Whether the charge holds its bytes (a charge of 0 bytes that fitted counts).
    explicit operator bool() const { return budget_ != nullptr; }
    size_t bytes() const { return bytes_; }
    ResourceBudget* budget() const { return budget_; }
    // Changes the bytes held to the new count: a larger count only when the difference fits (false, and the
    // charge unchanged, when not); a smaller one always. An empty charge answers false.
    bool resize(size_t bytes);
    // Gives the bytes back; the charge is empty after.
    void reset();

private:
    friend class ResourceBudget;
    Charge(ResourceBudget* budget, size_t bytes) : budget_(budget), bytes_(bytes) {}

    ResourceBudget* budget_ = nullptr;
    size_t bytes_ = 0;
};
