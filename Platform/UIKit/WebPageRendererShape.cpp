// The page renderer's look at a page's shape before the engine builds it. The engine's own parser
// (gumbo) builds the page's tree here once, on memory of this check's own, and the tree is measured as
// the engine will build it: how deep its elements nest and how many parts (elements, words and the
// spaces between them) the engine would make of it. The parser's own work grows faster than the page in
// places (an end tag walks the open elements; misnested formatting elements are copied again and
// again), so the parse itself has a budget of memory and of time, and a page past it is refused.
#include <gumbo.h>

#include <chrono>
#include <csetjmp>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Platform/UIKit/WebPageRendererPrivate.h"

namespace {

// The parser's memory: handed out from blocks and freed all at once when the check ends, so that a deep
// tree is never freed node by node (the parser frees its tree recursively). Past its limit of memory or
// of time the parse is abandoned: the allocation jumps back to the check, over the parser's own frames
// only (C code that holds nothing but this memory).
class ParseArena {
public:
    ParseArena(size_t limit, std::chrono::steady_clock::duration time)
        : limit_(limit), deadline_(std::chrono::steady_clock::now() + time) {}
    ParseArena(const ParseArena&) = delete;
    ParseArena& operator=(const ParseArena&) = delete;

    static void* allocate(void* arena, size_t size) { return static_cast<ParseArena*>(arena)->take(size); }
    static void release(void*, void*) {}

    std::jmp_buf exceeded;
    bool tooLong = false;
    size_t used() const { return used_; }

private:
    static constexpr size_t kBlock = 64 * 1024;

    void* take(size_t size) {
        size = (size + 15) & ~size_t(15);
        // The clock is read once every so many allocations: the parser allocates for every node it makes.
        if ((++allocations_ & 255) == 0 && std::chrono::steady_clock::now() > deadline_) {
            tooLong = true;
            std::longjmp(exceeded, 1);
        }
        if (used_ + size > limit_) std::longjmp(exceeded, 1);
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

    size_t limit_;
    std::chrono::steady_clock::time_point deadline_;
    size_t used_ = 0;
    unsigned allocations_ = 0;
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
    ParseArena arena(limits.parseMemory, std::chrono::milliseconds(limits.parseMilliseconds));
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = &ParseArena::allocate;
    options.deallocator = &ParseArena::release;
    options.userdata = &arena;
    options.max_errors = 0;  // parse errors are not kept
    GumboOutput* output = parseWithin(arena, options, html);
    if (!output) {
        return arena.tooLong ? "parsing it takes longer than " + std::to_string(limits.parseMilliseconds) + " ms"
                             : "parsing it takes more than " + std::to_string(limits.parseMemory >> 20) + " MiB";
    }
    // The tree is walked without recursion: it may be far deeper than the stack allows.
    size_t parts = 0;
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
        if (const GumboVector* children = childrenOf(node)) {
            for (unsigned i = 0; i < children->length; ++i) {
                open.emplace_back(static_cast<const GumboNode*>(children->data[i]), depth + 1);
            }
        }
    }
    if (shape) *shape = {arena.used(), parts};
    return std::nullopt;
}
