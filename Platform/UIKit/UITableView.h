#pragma once
// A table view as far as the library uses one yet: a scroll view with a background view, its delegate
// and data source (not owned) and the selection of one row.

#include "Platform/Foundation/NSIndexPath.h"
#include "Platform/UIKit/UIScrollView.h"

class UITableView;

// The protocols of a table's delegate and data source.
class UITableViewDelegate {
public:
    virtual ~UITableViewDelegate() = default;
};

class UITableViewDataSource {
public:
    virtual ~UITableViewDataSource() = default;
};

enum UITableViewStyle : NSInteger { UITableViewStylePlain = 0, UITableViewStyleGrouped = 1 };

enum UITableViewScrollPosition : NSInteger {
    UITableViewScrollPositionNone = 0,
    UITableViewScrollPositionTop = 1,
    UITableViewScrollPositionMiddle = 2,
    UITableViewScrollPositionBottom = 3,
};

class UITableView : public UIScrollView {
    K_CLASS(UITableView, UIScrollView)
    static Ref<UITableView> tableViewWithFrame(CGRect frame, UITableViewStyle style);
    void initWithFrameStyle(CGRect frame, UITableViewStyle style);

    UITableViewStyle style() const { return style_; }
    Ref<UITableViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const Weak<UITableViewDelegate>& delegate) { delegate_ = delegate; }
    Ref<UITableViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(const Weak<UITableViewDataSource>& dataSource) { dataSource_ = dataSource; }

    // Shown behind the rows, over the background colour; nil for none.
    const Ref<UIView>& backgroundView() const { return backgroundView_; }
    void setBackgroundView(const Ref<UIView>& view);

    // The selected row; nil when none is.
    const Ref<NSIndexPath>& indexPathForSelectedRow() const { return selectedRow_; }
    void selectRowAtIndexPath(const Ref<NSIndexPath>& indexPath, bool animated, UITableViewScrollPosition position);
    // Deselects the row when it is the selected one.
    void deselectRowAtIndexPath(const Ref<NSIndexPath>& indexPath, bool animated);

protected:
    UITableView() = default;

private:
    UITableViewStyle style_ = UITableViewStylePlain;
    Weak<UITableViewDelegate> delegate_;
    Weak<UITableViewDataSource> dataSource_;
    Ref<NSIndexPath> selectedRow_;
    Ref<UIView> backgroundView_;
};
