// The memory of the web pages alive: what the engine holds of a page, estimated from its shape, and the
// two budgets that every page charges while it lives (its memory, images included, and its decoded images).
#include "Platform/System/ResourceBudget.h"
#include "Platform/UIKit/WebPageRenderer.h"
#include "Platform/UIKit/WebPageRendererPrivate.h"

namespace {

// What the engine holds for a page while it lives, drawn and recorded, as measured on pages of each kind
// within the bounds of one page (text, blocks, tables, long attributes, inline styles, style sheets): its
// objects for each part (elements, words and spaces), its copies of the text, attributes and styles, which
// grow with the parser's tree, and what any page takes. The measure is about what each kind took where
// styles weigh most, and more where they weigh least (three times a page of plain text, ten times one of
// long attributes): a page whose measure alone passes the budget is never built.
constexpr size_t kCostPerPart = 1024;
constexpr size_t kCostPerParsedByte = 8;
constexpr size_t kCostOfAPage = 64 << 10;

}  // namespace

size_t WebPageMemoryCost(const WebPageShape& shape, size_t htmlBytes) {
    return kCostOfAPage + shape.parts * kCostPerPart + shape.parseBytes * kCostPerParsedByte + htmlBytes;
}

ResourceBudget& WebPageRenderer::memoryBudget() {
    // Never destroyed: pages that outlive the program's static objects still give their charges back.
    static auto* budget = new ResourceBudget("the web pages' memory", kWebPageMemoryBudget);
    return *budget;
}

ResourceBudget& WebPageRenderer::imageBudget() {
    static auto* budget = new ResourceBudget("the web pages' images", kWebPageImageMemoryBudget);
    return *budget;
}

void WebPageRenderer::setImageMemoryBudget(size_t bytes) { imageBudget().setLimit(bytes); }

size_t WebPageRenderer::imageMemoryInUse() { return imageBudget().inUse(); }
