// The page renderer's links: the link under a point of the page, and links found by their text or href.
#include "Platform/UIKit/WebPageRendererContainer.h"

#include <litehtml/document.h>

#include <algorithm>
#include <cmath>

#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"

namespace {

bool isAnchor(const litehtml::element::ptr& element) {
    const char* tag = element->get_tagName();
    return tag && std::string(tag) == "a" && element->get_attr("href");
}

}  // namespace

// Frames the anchor's inline boxes with one rectangle, so that a link wrapped over lines is a
// single target. Example: boxes (0, 0, 50, 10) and (0, 12, 30, 10) give (0, 0, 50, 22). Without
// inline boxes, the element's placement is used.
std::optional<WebPageRenderer::Link> WebPageRenderer::Container::linkOf(const litehtml::element::ptr& anchor) const {
    const char* href = anchor->get_attr("href");
    if (!href) return std::nullopt;
    Ref<NSURL> url = resources_.resolve(href, nullptr);
    if (!url) return std::nullopt;
    litehtml::position::vector boxes;
    anchor->get_inline_boxes(boxes);
    litehtml::position frame = boxes.empty() ? anchor->get_placement() : boxes.front();
    for (const auto& box : boxes) {
        int left = std::min(frame.left(), box.left()), top = std::min(frame.top(), box.top());
        int right = std::max(frame.right(), box.right()), bottom = std::max(frame.bottom(), box.bottom());
        frame = litehtml::position(left, top, right - left, bottom - top);
    }
    return Link{url, CGRectMake(frame.x, frame.y, frame.width, frame.height)};
}

std::optional<WebPageRenderer::Link> WebPageRenderer::Container::linkAt(CGPoint point) {
    // Lays out first, so the point is matched against the current boxes. The job does not throw:
    // when its steps run out, the search stops instead.
    layOut();
    if (!document_ || !document_->root()) return std::nullopt;
    int x = WebPageWhole(std::floor(point.x)), y = WebPageWhole(std::floor(point.y));
    WebPageWork::Job job(work_, kDrawSteps, false);
    // The walk goes up from the deepest element at the point, so text inside an anchor finds it.
    // The nearest anchor decides: if its href does not resolve, no link is returned, even when an
    // outer anchor has one.
    for (litehtml::element::ptr element = document_->root()->get_element_by_point(x, y, x, y); element;
         element = element->parent()) {
        if (isAnchor(element)) return linkOf(element);
    }
    return std::nullopt;
}

std::optional<WebPageRenderer::Link> WebPageRenderer::Container::linkWith(const std::string& text) {
    layOut();
    if (!document_ || !document_->root()) return std::nullopt;
    WebPageWork::Job job(work_, kDrawSteps, false);
    for (const auto& anchor : document_->root()->select_all(std::string("a"))) {
        std::optional<Link> link = linkOf(anchor);
        if (!link) continue;
        std::string label;
        anchor->get_text(label);
        // The first anchor in document order wins. It matches by its trimmed label, by its raw
        // href, or by its resolved absolute URL. Anchors whose href does not resolve are skipped.
        if (WebPageTrimmed(label) == text || text == anchor->get_attr("href") ||
            text == link->url->absoluteString()->utf8())
            return link;
    }
    return std::nullopt;
}

