#pragma once
// A web view: it loads pages, tells its delegate of every load, and draws the page it loaded last over
// its background (laid out at the view's width by the HTML page renderer, with the page's images, which
// arrive after the load has finished: the view is drawn again as each one arrives).
// Pages come from file: URLs (read from disk) and from http: and https: URLs (through the HTTP client,
// on the run loop); other schemes fail to load, as does an http answer whose status is not 2xx, a body
// longer than a page may be (kWebPageMaximumBytes, where its reading stops), and a page that the renderer
// refuses: past the bounds of a page, or not fitting in what the other pages leave of the web pages'
// memory (WebPageRenderer::memoryBudget). HTML text loads with its base URL. The view keeps what it loaded
// last (the bytes, charged to the web pages' memory while they are kept, and the URL they came from). A tap on a link of the page, through the window or by the
// link's text or href with tapLinkWithTextOrHref, asks the delegate as a clicked link; followLink makes
// any navigation of the page.
//
// The delegate is asked before every request loads (loadRequest asks with the navigation type Other),
// told at once that the load started, and told on a later pass of the run loop that it finished or
// failed. A new load ends the one in progress without telling anybody.

#include <memory>

#include "Platform/Foundation/FoundationFwd.h"
#include "Platform/Network/NetworkFwd.h"
#include "Platform/System/ResourceBudget.h"
// UIDataDetectorTypes
#include "Platform/UIKit/UITextView.h"
#include "Platform/UIKit/UIView.h"

class UIWebView;
class WebPageRenderer;

enum UIWebViewNavigationType : NSInteger {
    UIWebViewNavigationTypeLinkClicked = 0,
    UIWebViewNavigationTypeFormSubmitted = 1,
    UIWebViewNavigationTypeBackForward = 2,
    UIWebViewNavigationTypeReload = 3,
    UIWebViewNavigationTypeFormResubmitted = 4,
    UIWebViewNavigationTypeOther = 5,
};

class UIWebViewDelegate {
public:
    virtual ~UIWebViewDelegate() = default;
    // YES: the request loads.
    virtual bool webViewShouldStartLoadWithRequestNavigationType(const Ref<UIWebView>& webView,
                                                                 const Ref<NSURLRequest>& request,
                                                                 UIWebViewNavigationType navigationType);
    virtual void webViewDidStartLoad(const Ref<UIWebView>& webView);
    virtual void webViewDidFinishLoad(const Ref<UIWebView>& webView);
    virtual void webViewDidFailLoadWithError(const Ref<UIWebView>& webView, const Ref<NSError>& error);
};

class UIWebView : public UIView {
    K_CLASS(UIWebView, UIView)
    static Ref<UIWebView> webViewWithFrame(CGRect frame);
    ~UIWebView() override;

    Ref<UIWebViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const Weak<UIWebViewDelegate>& delegate) { delegate_ = delegate; }

    void loadRequest(const Ref<NSURLRequest>& request);
    void loadHTMLStringBaseURL(const Ref<NSString>& string, const Ref<NSURL>& baseURL);
    // The request of the load in progress, or of the last one.
    const Ref<NSURLRequest>& request() const { return request_; }
    bool isLoading() const { return loading_; }
    // Ends the load in progress without telling the delegate.
    void stopLoading();

    // What the last finished load showed, and the URL it came from (the base URL of HTML text); nil
    // before any load has finished.
    const Ref<NSData>& loadedData() const { return loadedData_; }
    const Ref<NSURL>& loadedURL() const { return loadedURL_; }

    // A navigation of the page (a tap on a link to the URL, relative to the page's, by default): the
    // delegate is asked with the navigation type, and the request loads when it says YES.
    void followLink(const Ref<NSString>& link, UIWebViewNavigationType type = UIWebViewNavigationTypeLinkClicked);
    // A person's tap on the first link of the page shown whose text (white space trimmed) or href (as
    // written or resolved) is the text; NO when the page has no such link.
    bool tapLinkWithTextOrHref(const Ref<NSString>& text);

    // The page is laid out at the view's width: a new width draws it again.
    void setFrame(CGRect frame) override;
    void setBounds(CGRect bounds) override;
    void drawRect(CGRect rect) override;
    void touchesBegan(const Ref<NSSet>&, const Ref<UIEvent>&) override {}
    // A touch that ends on a link taps it.
    void touchesEnded(const Ref<NSSet>& touches, const Ref<UIEvent>& event) override;

    bool scalesPageToFit() const { return scalesPageToFit_; }
    void setScalesPageToFit(bool scales) { scalesPageToFit_ = scales; }
    NSUInteger dataDetectorTypes() const { return dataDetectorTypes_; }
    void setDataDetectorTypes(NSUInteger types) { dataDetectorTypes_ = types; }
    bool allowsInlineMediaPlayback() const { return allowsInlineMediaPlayback_; }
    void setAllowsInlineMediaPlayback(bool allows) { allowsInlineMediaPlayback_ = allows; }
    bool mediaPlaybackRequiresUserAction() const { return mediaPlaybackRequiresUserAction_; }
    void setMediaPlaybackRequiresUserAction(bool required) { mediaPlaybackRequiresUserAction_ = required; }

protected:
    UIWebView() = default;

private:
    // Asks the delegate with the navigation type, then loads when it says YES.
    void navigate(const Ref<NSURL>& url, UIWebViewNavigationType type);
    // Loads without asking the delegate.
    void startLoad(const Ref<NSURLRequest>& request);
    void requestEnded(const Ref<HTTPRequest>& request);
    void finishLoad(unsigned load, const Ref<NSData>& data, const Ref<NSURL>& url);
    void failLoad(unsigned load, const Ref<NSError>& error);

    Weak<UIWebViewDelegate> delegate_;
    Ref<NSURLRequest> request_;
    Ref<HTTPRequest> transfer_;
    // Counts loads, so that what an ended load would still report is dropped.
    unsigned load_ = 0;
    bool loading_ = false;
    Ref<NSData> loadedData_;
    // What loadedData_ takes of the web pages' memory.
    ResourceBudget::Charge loadedCharge_;
    Ref<NSURL> loadedURL_;
    // The page shown, laid out at laidOutWidth_ (negative: not laid out since it was loaded).
    std::unique_ptr<WebPageRenderer> page_;
    CGFloat laidOutWidth_ = -1;
    bool scalesPageToFit_ = false;
    NSUInteger dataDetectorTypes_ = UIDataDetectorTypePhoneNumber;
    bool allowsInlineMediaPlayback_ = false;
    bool mediaPlaybackRequiresUserAction_ = true;
};
