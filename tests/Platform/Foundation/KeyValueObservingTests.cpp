/*
 * Tests key-value observing on a small model whose title setter announces each change to
 * observers. Model is the observed side: its setter wraps the assignment in will/did-change calls
 * for the key "title", and it registers a getter under that key. KeyValueWatcher is the observer
 * and only records what it is told. The tests cover four things: the values an observer receives,
 * the context pointer it gets back, silence after removal, and that an observer which has died is
 * never called.
 */
#include <gtest/gtest.h>

#include "Platform/Foundation/Foundation.h"

namespace {

class Model : public NSObject {
    K_CLASS(Model, NSObject)
    const Ref<NSString>& title() const { return title_; }
    // One setter call makes one notification; the first test expects old "first" and new "second"
    // from a single call.
    void setTitle(const Ref<NSString>& title) {
        willChangeValueForKey(ns("title"));
        title_ = title;
        didChangeValueForKey(ns("title"));
    }
    static void registerMethods() {
        // The first test calls this before making any model.
        classObject()->addMethod("title", [](NSObject& self, const Id&) -> Id { return static_cast<Model&>(self).title(); });
    }

protected:
    Model() = default;

private:
    Ref<NSString> title_;
};
K_DEFINE_CLASS(Model)

class KeyValueWatcher : public NSObject {
    K_CLASS(KeyValueWatcher, NSObject)
    std::vector<Ref<NSDictionary>> changes;
    std::vector<void*> contexts;
    // Both vectors grow together, so the same index in each belongs to one notification.
    void observeValueForKeyPathOfObjectChangeContext(const Ref<NSString>&, const Id&, const Ref<NSDictionary>& change,
                                                     void* context) override {
        changes.push_back(change);
        contexts.push_back(context);
    }

protected:
    KeyValueWatcher() = default;
};
K_DEFINE_CLASS(KeyValueWatcher)

}  // namespace

TEST(KeyValueObserving, ObserversHearChangesWithTheValuesTheyAskFor) {
    Model::registerMethods();
    auto model = make<Model>();
    model->setTitle(ns("first"));
    auto watcher = make<KeyValueWatcher>();
    int context = 0;
    model->addObserverForKeyPath(watcher, ns("title"),
                                 NSKeyValueObservingOptionNew | NSKeyValueObservingOptionOld |
                                     NSKeyValueObservingOptionInitial,
                                 &context);
    // The Initial option delivers the current value during the call to add the observer, before
    // any change.
    ASSERT_EQ(watcher->changes.size(), 1u);  // the initial value at once
    EXPECT_TRUE(watcher->changes[0]->objectForKey("new")->isEqual(ns("first")));

    model->setTitle(ns("second"));
    ASSERT_EQ(watcher->changes.size(), 2u);
    EXPECT_TRUE(watcher->changes[1]->isEqual(nsdict({{"kind", 1}, {"new", "second"}, {"old", "first"}})));
    EXPECT_EQ(watcher->contexts[1], &context);

    model->removeObserverForKeyPath(watcher.get(), ns("title"));
    model->setTitle(ns("third"));
    EXPECT_EQ(watcher->changes.size(), 2u);
}

TEST(KeyValueObserving, ObserversAreNotOwned) {
    auto model = make<Model>();
    {
        auto watcher = make<KeyValueWatcher>();
        model->addObserverForKeyPath(watcher, ns("title"), NSKeyValueObservingOptionNew, nullptr);
    }
    // The watcher died when its block ended and was never removed, so this change must reach no
    // one.
    model->setTitle(ns("nobody hears this"));  // no call on a dead observer
    SUCCEED();
}
