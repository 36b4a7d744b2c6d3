/*
 * Exercises the UIKit category helpers inside a UITestCase fixture. The tests cover rendering a
 * view to an image and emptying its subviews, copying one navigation item onto another, making
 * space bar items, editing a controller's toolbar items by index or by item, finding a popover
 * ancestor, fitting a text view to its text, and using one object as both table delegate and data
 * source. UIPopoverView is a bare UIView subclass declared with K_CLASS, which gives the popover
 * test a view of that class to place above a controller. The fixture's helpers build plain titled
 * bar items and read a toolbar back as one string of titles, so item orders compare as text.
 */
#include <gtest/gtest.h>

#include "Kestrel/Categories/UIBarButtonItem+KUIBarButtonItemEnhancements.h"
#include "Kestrel/Categories/UINavigationItem+KUINavigationItemEnhancements.h"
#include "Kestrel/Categories/UITableView+KUITableViewEnhancements.h"
#include "Kestrel/Categories/UITextView+KUITextViewEnhancements.h"
#include "Kestrel/Categories/UIView+KUIViewEnhancements.h"
#include "Kestrel/Categories/UIViewController+KUIViewControllerEnhancements.h"
#include "Platform/UIKit/UIColor.h"
#include "tests/support/UITestCase.h"

namespace {

// Adds nothing to UIView; only its class matters to the popover test.
class UIPopoverView : public UIView {
    K_CLASS(UIPopoverView, UIView)

protected:
    // The constructor is protected, so the test creates the view with make<UIPopoverView>()
    // followed by initWithFrame.
    UIPopoverView() = default;
};
K_DEFINE_CLASS(UIPopoverView)

class ViewEnhancements : public UITestCase {
protected:
    // A plain item with no target and an empty selector, enough for tests that only read titles.
    static Ref<UIBarButtonItem> item(const char* title) {
        return UIBarButtonItem::itemWithTitle(ns(title), UIBarButtonItemStylePlain, nullptr, SEL());
    }
    // Joins the titles in order, so "xacy" means the items x, a, c and y in that order. Each
    // toolbar item is cast to UIBarButtonItem and must have a title.
    static std::string titles(const Ref<UIViewController>& controller) {
        std::string text;
        for (const Id& object : *controller->toolbarItems()) text += as<UIBarButtonItem>(object)->title()->utf8();
        return text;
    }
};

TEST_F(ViewEnhancements, SnapshotsAndEmptying) {
    auto view = UIView::viewWithFrame(CGRectMake(50, 50, 20, 10));
    view->setBackgroundColor(UIColor::redColor());
    auto inner = UIView::viewWithFrame(CGRectMake(10, 0, 10, 10));
    inner->setBackgroundColor(UIColor::blueColor());
    view->addSubview(inner);
    view->addSubview(UIView::viewWithFrame(CGRectMake(0, 0, 1, 1)));

    // The view is 20 by 10 with a red background, and a blue subview covers x from 10 to 20. The
    // image must have scale 1 and the view's size.
    Ref<UIImage> image = imageRepresentation(view);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->scale(), 1);
    EXPECT_EQ(image->size(), CGSizeMake(20, 10));
    // Point (5,5) lies left of the blue subview and reads the red background, while (15,5) falls
    // inside the subview and reads blue.
    EXPECT_EQ(image->CGImage()->pixelAt(5, 5), 0xFF0000FFu);
    EXPECT_EQ(image->CGImage()->pixelAt(15, 5), 0x0000FFFFu);
    // A zero-sized view has nothing to render and gives nullptr.
    EXPECT_EQ(imageRepresentation(UIView::viewWithFrame(CGRectZero)), nullptr);

    // Each subview must be detached, not just removed from the array, so the inner view's
    // superview becomes nullptr.
    removeAllSubviews(view);
    EXPECT_TRUE(view->subviews().empty());
    EXPECT_EQ(inner->superview(), nullptr);
}

TEST_F(ViewEnhancements, NavigationItemsAndSpaces) {
    auto source = UINavigationItem::itemWithTitle(ns("Settings"));
    // The back item made here is plain, with no target and no action, as the checks that follow
    // confirm.
    setBackBarButtonItemTitle(source, ns("Back"));
    EXPECT_EQ(backBarButtonItemTitle(source)->utf8(), "Back");
    EXPECT_EQ(source->backBarButtonItem()->style(), UIBarButtonItemStylePlain);
    EXPECT_EQ(source->backBarButtonItem()->target(), nullptr);
    EXPECT_FALSE(source->backBarButtonItem()->action());
    source->setPrompt(ns("Choose"));
    source->setTitleView(UIView::viewWithFrame(CGRectZero));
    source->setHidesBackButton(true);
    source->setLeftBarButtonItems(nsarray({item("a"), item("b")}));
    source->setRightBarButtonItem(item("c"));

    // The copy starts with its own title and right item, so the test shows that fromNavigationItem
    // overwrites existing values.
    auto copy = UINavigationItem::itemWithTitle(ns("old"));
    copy->setRightBarButtonItem(item("x"));
    fromNavigationItem(copy, source);
    EXPECT_EQ(copy->title()->utf8(), "Settings");
    // Items and the title view are compared by identity, so the copy shares the source's objects.
    EXPECT_EQ(copy->backBarButtonItem(), source->backBarButtonItem());
    EXPECT_EQ(copy->titleView(), source->titleView());
    EXPECT_EQ(copy->prompt()->utf8(), "Choose");
    EXPECT_TRUE(copy->hidesBackButton());
    EXPECT_EQ(copy->leftBarButtonItems()->count(), 2u);
    EXPECT_EQ(copy->rightBarButtonItem(), source->rightBarButtonItem());

    // Each space item carries its system item kind, and the fixed one keeps the given width with
    // no target or action.
    auto flexible = flexibleSpaceBarButtonItem();
    EXPECT_EQ(flexible->systemItem(), UIBarButtonSystemItemFlexibleSpace);
    auto fixed = fixedSpaceBarButtonItemWithWidth(12);
    EXPECT_EQ(fixed->systemItem(), UIBarButtonSystemItemFixedSpace);
    EXPECT_EQ(fixed->width(), 12);
    EXPECT_EQ(fixed->target(), nullptr);
    EXPECT_FALSE(fixed->action());
}

TEST_F(ViewEnhancements, ToolbarItemsEditedInPlace) {
    auto controller = UIViewController::controller();
    auto a = item("a"), b = item("b"), c = item("c");
    // A nullptr index list appends the items at the end.
    addToolbarItemsAtIndexesAnimated(controller, nsarray({a, c}), nullptr, false);
    EXPECT_EQ(titles(controller), "ac");
    // Each index counts in the list as the earlier insertions left it.
    addToolbarItemsAtIndexesAnimated(controller, nsarray({item("x"), item("y")}), nsarray({0, 3}), false);
    // Traced: x at index 0 turns a,c into x,a,c, and y at index 3 is the end of that three-item
    // list, giving xacy.
    EXPECT_EQ(titles(controller), "xacy");
    EXPECT_TRUE(hasToolbarItem(controller, a));
    EXPECT_FALSE(hasToolbarItem(controller, b));

    controller->setToolbarItems(nsarray({a, b, c}));
    // Removing index 0 from a,b,c leaves b,c, and index 1 of that list is c, which leaves b.
    removeToolbarItemsAtIndexesAnimated(controller, nsarray({0, 1}), false);
    EXPECT_EQ(titles(controller), "b");  // the second removal counts in the shortened list
    controller->setToolbarItems(nsarray({a, b, c}));
    // Removal by item matches the given objects wherever they stand in the list.
    removeToolbarItemsAnimated(controller, nsarray({a, c}), false);
    EXPECT_EQ(titles(controller), "b");

    // Index 1 is past the single remaining item, and 5 is past the end for an insertion. Both
    // raise NSException, and the check after them shows the list is unchanged.
    EXPECT_THROW(removeToolbarItemsAtIndexesAnimated(controller, nsarray({1}), false), NSException);
    EXPECT_THROW(addToolbarItemsAtIndexesAnimated(controller, nsarray({a}), nsarray({5}), false), NSException);
    EXPECT_EQ(titles(controller), "b");

    setNavigationItemBackBarButtonItemTitle(controller, ns("Done"));
    EXPECT_EQ(navigationItemBackBarButtonItemTitle(controller)->utf8(), "Done");
}

TEST_F(ViewEnhancements, PopoversAreFoundAtAnyDepth) {
    auto controller = UIViewController::controller();
    auto container = UIView::viewWithFrame(CGRectMake(0, 0, 100, 100));
    // The controller's view sits inside a plain container, so at first no ancestor is a popover.
    container->addSubview(controller->view());
    EXPECT_FALSE(isInPopover(controller));
    auto popover = make<UIPopoverView>();
    popover->initWithFrame(CGRectMake(0, 0, 200, 200));
    // The popover ends up two levels above the controller's view, so the search must walk the
    // whole superview chain and not just the direct parent.
    popover->addSubview(container);
    EXPECT_TRUE(isInPopover(controller));
}

TEST_F(ViewEnhancements, TextViewsFitTheirText) {
    auto view = UITextView::textViewWithFrame(CGRectMake(10, 20, 300, 40));
    view->setFont(UIFont::systemFontOfSize(14));
    view->setText(ns("Hi"));
    // The origin is kept, and the width shrinks below the 300-point frame to fit the short text.
    resizeToFit(view);
    CGRect oneLine = view->frame();
    EXPECT_EQ(oneLine.origin, CGPointMake(10, 20));
    EXPECT_LT(oneLine.size.width, 300);
    EXPECT_GT(oneLine.size.height, 21);  // a line, the insets and 5 more points

    // At 120 points the long text must wrap, so the width stays between 60 and 120 while the
    // height grows past a single line.
    view->setFrame(CGRectMake(10, 20, 120, 40));
    view->setText(ns("A longer text that needs several lines at this width"));
    resizeToFit(view);
    EXPECT_LE(view->frame().size.width, 120);  // the widest line and the insets
    EXPECT_GT(view->frame().size.width, 60);
    EXPECT_GT(view->frame().size.height, 2 * oneLine.size.height - 21);
}

}  // namespace

namespace {
// Answers as both delegate and data source: two sections of five rows, with a fresh default-style
// cell for each row.
class TableOwner : public NSObject, public UITableViewDelegate, public UITableViewDataSource {
public:
    NSInteger numberOfSectionsInTableView(const Ref<UITableView>&) override { return 2; }
    NSInteger tableViewNumberOfRowsInSection(const Ref<UITableView>&, NSInteger) override { return 5; }
    Ref<UITableViewCell> tableViewCellForRowAtIndexPath(const Ref<UITableView>&, const Ref<NSIndexPath>&) override {
        return UITableViewCell::cellWithStyle(UITableViewCellStyleDefault, nullptr);
    }

protected:
    TableOwner() = default;
};
// Conforms only to the delegate protocol, so it can never be returned as the shared object.
class DelegateOnly : public NSObject, public UITableViewDelegate {
protected:
    DelegateOnly() = default;
};
}  // namespace

TEST_F(ViewEnhancements, TableDelegateAndDataSourceAsOneObject) {
    auto table = UITableView::tableViewWithFrame(CGRectMake(0, 0, 320, 400), UITableViewStylePlain);
    auto owner = make<TableOwner>();
    // Both roles are set to the same object, and the getter returns it only while both roles point
    // at that object.
    setDelegateAndDataSource(table, owner);
    EXPECT_EQ(delegateAndDataSource(table), owner);
    // A delegate that is not also the data source answers nil.
    auto delegateOnly = make<DelegateOnly>();
    table->setDelegate(delegateOnly);
    EXPECT_EQ(delegateAndDataSource(table), nullptr);
    // Neither is owned by the table.
    setDelegateAndDataSource(table, owner);
    // Once the test's last reference is released, the getter answers nullptr.
    owner.reset();
    EXPECT_EQ(delegateAndDataSource(table), nullptr);

    // A new data source is set because the earlier owner is gone. Row 3 of section 1 exists
    // because each of the two sections has five rows.
    auto rows = make<TableOwner>();
    table->setDataSource(rows);
    table->selectRowAtIndexPath(NSIndexPath::indexPathForRowInSection(3, 1), false, UITableViewScrollPositionNone);
    EXPECT_EQ(table->indexPathForSelectedRow()->row(), 3);
    // The selection is cleared at once, even though animation was requested.
    deselectSelectedRow(table, true);
    EXPECT_EQ(table->indexPathForSelectedRow(), nullptr);
    deselectSelectedRow(table, true);  // nothing selected: nothing happens
}

