/*
 * Records every callback heard from services and browsers as a text line in lines, such as
 * "published Kestrel test 42" or "found Kestrel test 42 more", and also keeps each found or
 * removed service in its own vector. A test waits until lines or one of the vectors reaches a
 * size, then calls take() to compare the lines and clear them before the next step. Failure
 * callbacks record the error's code instead of a name, or "?" when no code can be read.
 */
#pragma once
// A delegate of services and browsers for tests: every call it hears, as a line ("found Name more"),
// and the services found.

#include <string>
#include <vector>

#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Network/Bonjour/NSNetService.h"
#include "Platform/Network/Bonjour/NSNetServiceBrowser.h"

class NetServiceRecorder : public NSObject, public NSNetServiceDelegate, public NSNetServiceBrowserDelegate {
  public:
    static Ref<NetServiceRecorder> recorder() { return make<NetServiceRecorder>(); }

    void netServiceWillPublish(const Ref<NSNetService>& s) override {
        add("will publish " + s->name()->utf8());
    }
    void netServiceDidPublish(const Ref<NSNetService>& s) override { add("published " + s->name()->utf8()); }
    void netServiceDidNotPublish(const Ref<NSNetService>&, const Ref<NSDictionary>& error) override {
        // Failure lines carry the error code rather than the service's name.
        add("not published " + code(error));
    }
    void netServiceWillResolve(const Ref<NSNetService>& s) override {
        add("will resolve " + s->name()->utf8());
    }
    void netServiceDidResolveAddress(const Ref<NSNetService>& s) override {
        add("resolved " + s->name()->utf8());
    }
    void netServiceDidNotResolve(const Ref<NSNetService>&, const Ref<NSDictionary>& error) override {
        add("not resolved " + code(error));
    }
    void netServiceDidStop(const Ref<NSNetService>& s) override { add("stopped " + s->name()->utf8()); }

    void netServiceBrowserWillSearch(const Ref<NSNetServiceBrowser>&) override { add("will search"); }
    void netServiceBrowserDidStopSearch(const Ref<NSNetServiceBrowser>&) override { add("stopped search"); }
    void netServiceBrowserDidNotSearch(const Ref<NSNetServiceBrowser>&,
                                       const Ref<NSDictionary>& error) override {
        add("not searched " + code(error));
    }
    void netServiceBrowserDidFindServiceMoreComing(const Ref<NSNetServiceBrowser>&,
                                                   const Ref<NSNetService>& s, bool more) override {
        found.push_back(s);
        // " more" is added when the browser says more results follow at once.
        add("found " + s->name()->utf8() + (more ? " more" : ""));
    }
    void netServiceBrowserDidRemoveServiceMoreComing(const Ref<NSNetServiceBrowser>&,
                                                     const Ref<NSNetService>& s, bool more) override {
        removed.push_back(s);
        add("removed " + s->name()->utf8() + (more ? " more" : ""));
    }

    // The lines heard since the last call.
    std::vector<std::string> take() {
        // The swap leaves lines empty, so the next wait on lines.size() counts only new callbacks.
        // found and removed are not cleared.
        std::vector<std::string> taken;
        taken.swap(lines);
        return taken;
    }

    std::vector<std::string> lines;
    std::vector<Ref<NSNetService>> found;
    std::vector<Ref<NSNetService>> removed;

  protected:
    // Protected, so instances come only through recorder().
    NetServiceRecorder() = default;

  private:
    void add(std::string line) { lines.push_back(std::move(line)); }
    static std::string code(const Ref<NSDictionary>& error) {
        // A null error, or no NSNumber under NSNetServicesErrorCode, gives "?".
        auto number = error ? as<NSNumber>(error->objectForKey(NSNetServicesErrorCode)) : nullptr;
        return number ? std::to_string(number->intValue()) : "?";
    }
};
