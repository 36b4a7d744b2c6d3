/*
 * Loads pages into a web view and tells the delegate that each load started, finished or failed.
 * loadRequest and navigate ask the delegate first; startLoad then ends any earlier load. It
 * fetches http and https URLs through an HTTPRequest whose end comes back through requestEnded,
 * and it reads file URLs on a later run-loop pass. Every path ends in finishLoad or failLoad,
 * which act only for the load whose number they carry while it is still loading; stopLoading
 * advances that shared number, load_. finishLoad feeds the bytes to one reused WebPageRenderer,
 * which drawRect lays out again whenever the view's width differs from laidOutWidth_.
 */
#include "Platform/UIKit/UIWebView.h"

#include <string>
#include <utility>

#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/BoundedFileRead.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/Foundation/NSURLRequest.h"
#include "Platform/Foundation/URLFetch.h"
#include "Platform/System/ResourceBudget.h"
#include "Platform/Network/HTTPRequest.h"
#include "Platform/CoreGraphics/CGContext.h"
#include "Platform/Foundation/NSSet.h"
#include "Platform/UIKit/UIEvent.h"
#include "Platform/UIKit/UIGraphics.h"
#include "Platform/UIKit/WebPageRenderer.h"

K_DEFINE_CLASS(UIWebView)

bool UIWebViewDelegate::webViewShouldStartLoadWithRequestNavigationType(const Ref<UIWebView>&, const Ref<NSURLRequest>&,
                                                                        UIWebViewNavigationType) {
    // By default every request may load and the other callbacks do nothing, so a delegate
    // overrides only what it needs.
    return true;
}
void UIWebViewDelegate::webViewDidStartLoad(const Ref<UIWebView>&) {}
void UIWebViewDelegate::webViewDidFinishLoad(const Ref<UIWebView>&) {}
void UIWebViewDelegate::webViewDidFailLoadWithError(const Ref<UIWebView>&, const Ref<NSError>&) {}

namespace {
Ref<NSError> loadError(NSInteger code, const Ref<NSString>& description) {
    return NSError::errorWithDomain(NSURLErrorDomain, code, NSError::userInfoWithDescription(description));
}

bool hasScheme(const Ref<NSURL>& url, const char* scheme) {
    return url && url->scheme() && url->scheme()->lowercaseString()->isEqualToString(scheme);
}
}  // namespace

Ref<UIWebView> UIWebView::webViewWithFrame(CGRect frame) {
    // The end method is registered for the class once, the first time this factory runs; static
    // local initialization runs exactly once.
    static const bool registered = [] {
        HTTPRequestAddEndMethods<&UIWebView::requestEnded>(classObject());
        return true;
    }();
    (void)registered;
    auto view = make<UIWebView>();
    view->initWithFrame(frame);
    return view;
}

UIWebView::~UIWebView() {
    if (transfer_) transfer_->clearDelegatesAndCancel();
}

void UIWebView::loadRequest(const Ref<NSURLRequest>& request) {
    if (!request) return;
    if (auto d = delegate()) {
        if (!d->webViewShouldStartLoadWithRequestNavigationType(self<UIWebView>(), request, UIWebViewNavigationTypeOther)) {
            return;
        }
    }
    startLoad(request);
}

void UIWebView::followLink(const Ref<NSString>& link, UIWebViewNavigationType type) {
    // The link resolves against the URL of the last finished load, not against the load in
    // progress.
    navigate(NSURL::URLWithStringRelativeToURL(link, loadedURL_), type);
}

bool UIWebView::tapLinkWithTextOrHref(const Ref<NSString>& text) {
    if (!page_ || !text) return false;
    std::optional<WebPageRenderer::Link> link = page_->linkWithTextOrHref(text->utf8());
    if (!link) return false;
    navigate(link->url, UIWebViewNavigationTypeLinkClicked);
    return true;
}

void UIWebView::touchesEnded(const Ref<NSSet>& touches, const Ref<UIEvent>&) {
    // Only one touch of the set is considered. Its location is taken in this view's coordinates to
    // find the link under it.
    auto touch = touches ? as<UITouch>(touches->anyObject()) : nullptr;
    if (!touch || !page_) return;
    std::optional<WebPageRenderer::Link> link = page_->linkAtPoint(touch->locationInView(self<UIView>()));
    if (link) navigate(link->url, UIWebViewNavigationTypeLinkClicked);
}

void UIWebView::setFrame(CGRect frame) {
    UIView::setFrame(frame);
    // Layout depends only on width, so a change of height alone does not lay the page out again.
    if (page_ && bounds().size.width != laidOutWidth_) setNeedsDisplay();
}

void UIWebView::setBounds(CGRect bounds) {
    UIView::setBounds(bounds);
    if (page_ && this->bounds().size.width != laidOutWidth_) setNeedsDisplay();
}

void UIWebView::drawRect(CGRect rect) {
    Ref<CGContext> context = UIGraphicsGetCurrentContext();
    if (!page_ || !context || !context->cairo()) return;
    CGFloat width = bounds().size.width;
    // For example, the first draw at width 320 lays the page out and records 320. Later draws at
    // 320 skip layout until the width changes or a new load resets laidOutWidth_ to -1.
    if (width != laidOutWidth_) {
        page_->layoutAtWidth(width);
        laidOutWidth_ = width;
    }
    page_->drawInContext(context->cairo(), CGPointMake(0, 0), rect);
}

void UIWebView::navigate(const Ref<NSURL>& url, UIWebViewNavigationType type) {
    if (!url) return;
    auto request = NSURLRequest::requestWithURL(url);
    if (auto d = delegate()) {
        if (!d->webViewShouldStartLoadWithRequestNavigationType(self<UIWebView>(), request, type)) return;
    }
    startLoad(request);
}

void UIWebView::stopLoading() {
    // Advancing load_ makes every pending block and callback that carries the older number return
    // without reporting.
    ++load_;
    loading_ = false;
    if (transfer_) transfer_->clearDelegatesAndCancel();
    transfer_ = nullptr;
}

void UIWebView::startLoad(const Ref<NSURLRequest>& request) {
    stopLoading();
    request_ = request;
    loading_ = true;
    unsigned load = load_;
    if (auto d = delegate()) d->webViewDidStartLoad(self<UIWebView>());
    // If webViewDidStartLoad started or stopped a load, load_ has moved past the number taken
    // above, and this load is abandoned.
    if (load != load_) return;  // the delegate began another load
    Ref<NSURL> url = request->URL();
    if (hasScheme(url, "http") || hasScheme(url, "https")) {
        transfer_ = HTTPRequest::requestWithURL(url);
        // A longer body could only be refused: it is read no further than a page may be.
        transfer_->setMaximumResponseDataSize(kWebPageMaximumBytes);
        transfer_->setDelegate(self());
        transfer_->startAsynchronous();
        return;
    }
    // Files are read, and other schemes refused, on the next pass of the run loop, as a load ends.
    Weak<UIWebView> weak = weakSelf<UIWebView>();
    // The block holds only a weak reference, so a queued read does not keep the view alive. It
    // drops out when the view is gone or a newer load has begun.
    NSRunLoop::mainRunLoop()->performBlock([weak, load, url] {
        auto me = weak.lock();
        if (!me || load != me->load_) return;
        // A nil URL also fails here, as an unsupported URL.
        if (!url || !url->isFileURL()) {
            return me->failLoad(load, loadError(NSURLErrorUnsupportedURL,
                                                NSString::stringWithFormat("The URL %@ is not one this view loads", url)));
        }
        Ref<NSError> error;
        Ref<NSData> data = readBoundedRegularFile(url->path(), kWebPageMaximumBytes, &error);
        if (!data) return me->failLoad(load, error);
        me->finishLoad(load, data, url);
    });
}

void UIWebView::loadHTMLStringBaseURL(const Ref<NSString>& string, const Ref<NSURL>& baseURL) {
    stopLoading();
    // Without a base URL, request_ becomes nil.
    request_ = baseURL ? NSURLRequest::requestWithURL(baseURL) : nullptr;
    loading_ = true;
    unsigned load = load_;
    if (auto d = delegate()) d->webViewDidStartLoad(self<UIWebView>());
    if (load != load_) return;
    // A nil string loads an empty page.
    std::string text = string ? string->utf8() : std::string();
    Ref<NSData> data = NSData::dataWithBytes(text.data(), text.size());
    Weak<UIWebView> weak = weakSelf<UIWebView>();
    // Finishing on a later pass lets the delegate hear of the finish only after
    // webViewDidStartLoad has returned; finishLoad checks the load number itself.
    NSRunLoop::mainRunLoop()->performBlock([weak, load, data, baseURL] {
        if (auto me = weak.lock()) me->finishLoad(load, data, baseURL);
    });
}

void UIWebView::requestEnded(const Ref<HTTPRequest>& request) {
    // A transfer that stopLoading already dropped no longer matches transfer_, so its late end is
    // ignored.
    if (request != transfer_) return;
    transfer_ = nullptr;
    // Matching transfer_ already proves the request belongs to the current load, so load_ serves
    // as its number.
    if (request->error()) return failLoad(load_, request->error());
    int status = request->responseStatusCode();
    // Any status outside 200 to 299, such as 304 or 404, fails the load.
    if (status < 200 || status > 299) {
        return failLoad(load_, loadError(NSURLErrorBadServerResponse,
                                         NSString::stringWithFormat("The server answered with status %d", status)));
    }
    finishLoad(load_, request->responseData(), request->url());
}

void UIWebView::finishLoad(unsigned load, const Ref<NSData>& data, const Ref<NSURL>& url) {
    if (load != load_ || !loading_) return;
    // One renderer is made on the first finish and reused for every later page.
    if (!page_) {
        page_ = std::make_unique<WebPageRenderer>();
        // An image that arrives changes the page's layout and drawing.
        page_->setImageArrivalHandler([weak = weakSelf<UIWebView>()] {
            if (auto me = weak.lock()) me->setNeedsDisplay();
        });
    }
    // A nil body is treated as an empty page.
    Ref<NSData> bytes = data ? data : NSData::data();
    // -1 never equals a real width, so the next drawRect lays out the new page.
    laidOutWidth_ = -1;
    setNeedsDisplay();
    std::string refusal;
    if (page_->loadHTMLString(std::string(bytes->view()), url, &refusal)) {
        // The bytes kept as what the view loaded are charged to the web pages' memory while they are kept,
        // beside the page that the renderer made of them.
        ResourceBudget& pages = WebPageRenderer::memoryBudget();
        // The charge is the vector's capacity rather than its length, since capacity is the memory
        // the kept bytes hold.
        if (ResourceBudget::Charge kept = pages.charge(bytes->vector().capacity())) {
            loading_ = false;
            loadedData_ = bytes;
            loadedCharge_ = std::move(kept);
            loadedURL_ = url;
            if (auto d = delegate()) d->webViewDidFinishLoad(self<UIWebView>());
            return;
        }
        // With the renderer gone, nothing is drawn, and the next load builds a fresh one.
        // loadedData_ and loadedURL_ still describe the previous page.
        page_.reset();
        refusal = pages.doesNotFit("the page of " + std::to_string(bytes->length()) + " bytes");
        NSLog("UIWebView: refused a page: %s", refusal);
    }
    // Both a renderer refusal and an over-budget page report NSURLErrorDataLengthExceedsMaximum,
    // with the reason in the description.
    failLoad(load, loadError(NSURLErrorDataLengthExceedsMaximum, ns("The page is refused: " + refusal)));
}

void UIWebView::failLoad(unsigned load, const Ref<NSError>& error) {
    // Stale or stopped loads fail silently, as they finish silently.
    if (load != load_ || !loading_) return;
    loading_ = false;
    if (auto d = delegate()) d->webViewDidFailLoadWithError(self<UIWebView>(), error);
}
