// The page renderer's look at a page's shape before the engine builds it. The engine's own parser
// (gumbo) builds the page's tree here once, on memory of this check's own, and the tree is measured as
// the engine will build it: how deep its elements nest and how many parts (elements, words and the
// spaces between them) the engine would make of it. The parser's own work grows faster than the page in
// places (an end tag walks the open elements; misnested formatting elements are copied again and
// again), so the parse itself has a budget of memory and of time, and a page past it is refused.
#include <gumbo.h>

#include <algorithm>
#include <chrono>
#include <csetjmp>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Platform/UIKit/WebPageRendererPrivate.h"

namespace {

// The parser's memory: handed out from blocks and freed all at once when the check ends, so that a deep
// tree is never freed node by node (the parser frees its tree recursively). Each piece of memory the
// parser asks for is a step of its work: it asks for one with every node, attribute, text and error it
// makes. Past its limit of memory or of steps (or the last resort of time) the parse is abandoned: the
// allocation jumps back to the check, over the parser's own frames only (C code that holds nothing but
// this memory).
class ParseArena {
public:
    enum class Passed { nothing, memory, steps, time };

    ParseArena(size_t limit, size_t steps)
        : limit_(limit), steps_(steps), deadline_(std::chrono::steady_clock::now() + kWebPageLastResortTime) {}
    ParseArena(const ParseArena&) = delete;
    ParseArena& operator=(const ParseArena&) = delete;

    static void* allocate(void* arena, size_t size) { return static_cast<ParseArena*>(arena)->take(size); }
    static void release(void*, void*) {}

    std::jmp_buf exceeded;
    Passed passed = Passed::nothing;
    size_t used() const { return used_; }

private:
    static constexpr size_t kBlock = 64 * 1024;

    void* take(size_t size) {
        size = (size + 15) & ~size_t(15);
        if (++allocations_ > steps_) stop(Passed::steps);
        // The clock is read once every so many steps.
        if ((allocations_ & 255) == 0 && std::chrono::steady_clock::now() > deadline_) stop(Passed::time);
        if (used_ + size > limit_) stop(Passed::memory);
        used_ += size;
        if (size > kBlock / 4) return blocks_.emplace_back(new char[size]).get();
        if (size > left_) {
            next_ = blocks_.emplace_back(new char[kBlock]).get();
            left_ = kBlock;
        }
        void* piece = next_;
        next_ += size;
        left_ -= size;
        return piece;
    }

    [[noreturn]] void stop(Passed what) {
        passed = what;
        std::longjmp(exceeded, 1);
    }

    size_t limit_;
    size_t steps_;
    std::chrono::steady_clock::time_point deadline_;
    size_t used_ = 0;
    size_t allocations_ = 0;
    std::vector<std::unique_ptr<char[]>> blocks_;
    char* next_ = nullptr;
    size_t left_ = 0;
};

const GumboVector* childrenOf(const GumboNode* node) {
    if (node->type == GUMBO_NODE_DOCUMENT) return &node->v.document.children;
    if (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE) return &node->v.element.children;
    return nullptr;
}

// The parts the engine makes of a text: a word for each run of letters, a space for each run of white space.
size_t textParts(const char* text) {
    size_t parts = 0;
    bool space = false, first = true;
    for (const char* c = text; *c; ++c) {
        bool isSpace = *c == ' ' || *c == '\t' || *c == '\n' || *c == '\r' || *c == '\f';
        if (first || isSpace != space) ++parts;
        space = isSpace;
        first = false;
    }
    return parts;
}

// Tags in the text: a '<' before a letter, '/' or '!'.
size_t tagCount(std::string_view html) {
    size_t tags = 0;
    for (size_t i = html.find('<'); i != std::string_view::npos && i + 1 < html.size(); i = html.find('<', i + 1)) {
        char next = html[i + 1];
        tags += (next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z') || next == '/' || next == '!';
    }
    return tags;
}

// The longest selector of a style sheet: the text before each '{' (from the '}', '{' or ';' before it),
// split at its commas, as the engine reads its rules.
size_t longestSelector(const char* css) {
    // The longest part of the text since the last '}', '{' or ';', and the part after its last comma.
    size_t longest = 0, segment = 0, part = 0;
    for (const char* c = css; *c; ++c) {
        if (*c == ',') {
            segment = std::max(segment, part);
            part = 0;
        } else if (*c == '{' || *c == '}' || *c == ';') {
            if (*c == '{') longest = std::max({longest, segment, part});
            segment = part = 0;
        } else {
            ++part;
        }
    }
    return longest;
}

// The parser's tree, on the arena's memory; nil when the parse passed the arena's limits. The jump back
// from the arena lands here, where nothing is live but what the parser holds in the arena.
GumboOutput* parseWithin(ParseArena& arena, const GumboOptions& options, std::string_view html) {
    if (setjmp(arena.exceeded)) return nullptr;
    return gumbo_parse_with_options(&options, html.data(), html.size());
}

}  // namespace

std::optional<std::string> WebPageShapeRefusal(std::string_view html, const WebPageShapeLimits& limits,
                                               WebPageShape* shape) {
    if (html.size() > limits.bytes) return "it is longer than " + std::to_string(limits.bytes) + " bytes";
    if (tagCount(html) > limits.tags) return "it has more than " + std::to_string(limits.tags) + " tags";
    ParseArena arena(limits.parseMemory, limits.parseSteps);
    GumboOptions options = kGumboDefaultOptions;  // which keep every error, as the engine's parse does
    options.allocator = &ParseArena::allocate;
    options.deallocator = &ParseArena::release;
    options.userdata = &arena;
    GumboOutput* output = parseWithin(arena, options, html);
    if (!output) {
        switch (arena.passed) {
            case ParseArena::Passed::steps:
                return "parsing it takes more than " + std::to_string(limits.parseSteps) + " steps";
            case ParseArena::Passed::time:
                return "parsing it takes longer than " + std::to_string(kWebPageLastResortTime.count()) + " s";
            default:
                return "parsing it takes more than " + std::to_string(limits.parseMemory >> 20) + " MiB";
        }
    }
    // The tree is walked without recursion: it may be far deeper than the stack allows.
    size_t parts = 0, styleBytes = 0;
    std::vector<std::pair<const GumboNode*, size_t>> open{{output->document, 0}};
    while (!open.empty()) {
        auto [node, depth] = open.back();
        open.pop_back();
        if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE || node->type == GUMBO_NODE_CDATA) {
            parts += textParts(node->v.text.text);
        } else {
            ++parts;
        }
        if (depth > limits.nesting) return "its elements nest more than " + std::to_string(limits.nesting) + " deep";
        if (parts > limits.parts) return "it has more than " + std::to_string(limits.parts) + " elements and words";
        const GumboVector* children = childrenOf(node);
        if (children && node->type == GUMBO_NODE_ELEMENT && node->v.element.tag == GUMBO_TAG_STYLE) {
            for (unsigned i = 0; i < children->length; ++i) {
                auto* text = static_cast<const GumboNode*>(children->data[i]);
                bool isText = text->type == GUMBO_NODE_TEXT || text->type == GUMBO_NODE_WHITESPACE || text->type == GUMBO_NODE_CDATA;
                if (!isText) continue;
                if (longestSelector(text->v.text.text) > limits.selectorBytes)
                    return "a selector of its styles is longer than " + std::to_string(limits.selectorBytes) + " bytes";
                styleBytes += std::strlen(text->v.text.text);
            }
        }
        if (children) {
            for (unsigned i = 0; i < children->length; ++i) {
                open.emplace_back(static_cast<const GumboNode*>(children->data[i]), depth + 1);
            }
        }
    }
    if (shape) *shape = {styleBytes, arena.used(), parts};
    return std::nullopt;
}
