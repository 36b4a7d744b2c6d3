#pragma once
// A request for the resource at a URL, as web views load it and tell their delegates of it.

#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSURL.h"

class NSURLRequest : public NSObject {
    K_CLASS(NSURLRequest, NSObject)
    static Ref<NSURLRequest> requestWithURL(const Ref<NSURL>& url);
    void initWithURL(const Ref<NSURL>& url) { URL_ = url; }

    const Ref<NSURL>& URL() const { return URL_; }
    Ref<NSString> description() const override;
    NSUInteger hash() const override { return URL_ ? URL_->hash() : 0; }

protected:
    NSURLRequest() = default;
    // Requests for equal URLs are equal.
    bool isEqualToObject(const NSObject& other) const override;

private:
    Ref<NSURL> URL_;
};
