#pragma once
// The waterfall: a view advert standing for an ordered list of other view adverts. Its view is a
// container that holds the current entry's advert view; it shows the first entry's advert, tolerates
// the entry's "retryCount" failures of it in a row (a finished load starts the count again), and at the
// next failure replaces it by the next entry's advert, until one keeps loading or the list is used up.
// Its owner sees one banner with one stream of loading events.
//
// Settings, in the dictionary stored in "advert" under "KAdvertTypeMultipleAdvertView":
//   "adverts"      array of entries {"advert": a view advert's description, "retryCount": integer}; the
//                  first KMultipleAdvertViewAdvertMaximumEntries are kept (a log line tells of the rest)
//   "loadTimeout"  seconds (default 10, at most KAdvertMaximumDelay) that an entry's advert has to finish
//                  loading, from its making and again after each tolerated failure; when it runs out the
//                  waterfall moves on as at a failure that is not tolerated, so an advert that never
//                  answers holds nothing up.
// An entry that makes no view advert (not a description, an unknown "type", a modal kind, settings its
// kind refuses) is skipped with a log line. When no entry is left, the waterfall reports its own failure,
// without an error.

#include "Kestrel/Advert/KViewAdvert.h"
#include "Platform/Foundation/FoundationFwd.h"

// The most entries a waterfall tries.
inline constexpr unsigned KMultipleAdvertViewAdvertMaximumEntries = 32;

class KMultipleAdvertViewAdvert : public KViewAdvert {
    K_CLASS(KMultipleAdvertViewAdvert, KViewAdvert)

    static Ref<NSString> type();
    // Asserts "You must specify some adverts" when "adverts" is missing or empty.
    void initWithDictionary(const Ref<NSDictionary>& dictionary) override;
    ~KMultipleAdvertViewAdvert() override;
    // The container, then the first entry's advert.
    void loadView() override;

    // The entry and the advert at the current index; nil before the first.
    Ref<NSDictionary> currentAdvertDictionary() const;
    Ref<KViewAdvert> currentAdvert() const;
    int currentAdvertIndex() const { return currentAdvertIndex_; }
    int currentAdvertRetryCount() const { return currentAdvertRetryCount_; }
    // One element per entry tried, at the entry's index: its advert, or NSNull for a skipped entry.
    const Ref<NSMutableArray>& adverts() const { return adverts_; }
    double loadTimeout() const { return loadTimeout_; }

    // Takes the next entry that makes an advert; NO (and no change) when none is left.
    bool loadNextAdvert();

    void currentAdvertDidStartLoading(const Ref<NSNotification>& notification);
    void currentAdvertDidFinishLoading(const Ref<NSNotification>& notification);
    void currentAdvertDidFailToLoad(const Ref<NSNotification>& notification);
    void currentAdvertWillLeaveApplication(const Ref<NSNotification>& notification);

  protected:
    KMultipleAdvertViewAdvert() = default;

  private:
    Ref<KViewAdvert> newAdvertOfEntry(NSUInteger index) const;
    void stopObserving(const Ref<KAdvert>& advert);
    // The current advert is given up: the next entry, or the waterfall's failure when none is left.
    void moveOn();
    void startLoadTimer();
    void cancelLoadTimer();

    Ref<NSArray> advertsDictionaries_;
    int currentAdvertIndex_ = -1;
    int currentAdvertRetryCount_ = 0;
    Ref<NSMutableArray> adverts_;
    double loadTimeout_ = 10;
    Ref<NSTimer> loadTimer_;
};
