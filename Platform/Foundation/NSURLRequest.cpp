/*
 * Builds requests around a URL and compares and hashes them by that URL alone.
 */
#include "Platform/Foundation/NSURLRequest.h"

#include "Platform/Foundation/NSString.h"

K_DEFINE_CLASS(NSURLRequest)

Ref<NSURLRequest> NSURLRequest::requestWithURL(const Ref<NSURL>& url) {
    auto request = make<NSURLRequest>();
    request->initWithURL(url);
    return request;
}

Ref<NSString> NSURLRequest::description() const {
    return NSString::stringWithFormat("<NSURLRequest: %@>", URL_);
}

bool NSURLRequest::isEqualToObject(const NSObject& other) const {
    auto request = dynamic_cast<const NSURLRequest*>(&other);
    // Two requests whose URLs are both nil are equal by the pointer test, and a nil URL on this
    // side never equals a set one.
    return request && (request->URL_ == URL_ || (URL_ && URL_->isEqual(request->URL_)));
}
