// The controls a table cell draws itself: the accessory of a type, the editing control and the reorder grip.

#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIControl.h"
#include "Platform/UIKit/UIGraphics.h"
#include "Platform/UIKit/UITableView.h"
#include "Platform/UIKit/UITableViewCellPrivate.h"

// Builds the views a table cell draws beside its content and hands them out as plain UIView
// references through three factory functions. Each control keeps only a weak reference to its
// cell. On a tap it locks that reference and looks up the cell's table, so a control that outlives
// its cell, or a cell outside any table, does nothing. Taps reach the table through
// accessoryButtonTappedInCell, editingControlTappedInCell or commitEditingOfCell. The reorder grip
// only draws and has no action. Every control draws into the current graphics context in drawRect
// over a clear background.
Ref<UIColor> UITableViewCellDetailGray() {
    return UIColor::colorWithWhite(0.56f, 1);
}
Ref<UIColor> UITableViewCellTintBlue() {
    return UIColor::colorWithRed(0, 0.478f, 1, 1);
}
Ref<UIColor> UITableViewCellDeleteRed() {
    return UIColor::colorWithRed(1, 0.23f, 0.19f, 1);
}

// The drawn accessory of a type: the chevron, the check mark, or the detail button (a circled "i"),
// with the chevron after it for the detail disclosure button. The detail types are buttons.
class UITableViewCellAccessory : public UIControl {
    K_CLASS(UITableViewCellAccessory, UIControl)
    static Ref<UITableViewCellAccessory> accessoryOfType(UITableViewCellAccessoryType type,
                                                         const Weak<UITableViewCell>& cell) {
        auto view = make<UITableViewCellAccessory>();
        view->type_ = type;
        view->cell_ = cell;
        // The size comes from sizeOf, so a type with nothing to draw gives a zero-sized view. The
        // origin stays at zero until the cell's layoutSubviews places it.
        CGSize size = sizeOf(type);
        view->initWithFrame(CGRectMake(0, 0, size.width, size.height));
        view->setBackgroundColor(UIColor::clearColor());
        // Only the two detail types accept touches, so the tap action added below only fires for
        // them; the chevron and the check mark are decoration.
        view->setUserInteractionEnabled(isButton(type));
        view->addAction(
            [cell](const Id&) {
                auto c = cell.lock();
                if (!c) return;
                if (auto table = c->tableView()) table->accessoryButtonTappedInCell(c);
            },
            UIControlEventTouchUpInside);
        return view;
    }
    static bool isButton(UITableViewCellAccessoryType type) {
        return type == UITableViewCellAccessoryDetailDisclosureButton || type == UITableViewCellAccessoryDetailButton;
    }
    static CGSize sizeOf(UITableViewCellAccessoryType type) {
        switch (type) {
            case UITableViewCellAccessoryDisclosureIndicator:
                return {8, 13};
            case UITableViewCellAccessoryCheckmark:
                return {14, 11};
            case UITableViewCellAccessoryDetailButton:
                return {22, 22};
            case UITableViewCellAccessoryDetailDisclosureButton:
                // Room for the 22-point button, one cell margin and the 8-point chevron: 22 + 15 +
                // 8 = 45 points wide.
                return {22 + kUITableViewCellMargin + 8, 22};
            default:
                return {0, 0};
        }
    }
    UITableViewCellAccessoryType type() const { return type_; }

    void drawRect(CGRect rect) override {
        auto c = UIGraphicsGetCurrentContext();
        if (!c) return;
        CGRect b = bounds();
        CGContextSetLineWidth(c, 2);
        CGContextSetLineCap(c, kCGLineCapRound);
        CGContextSetLineJoin(c, kCGLineJoinRound);
        // An open arrow 6 wide and 11 tall with its tip centred vertically. For the 13-point
        // disclosure indicator mid is 6.5, so the points are (x+1, 1), (x+7, 6.5) and (x+1, 12).
        auto chevron = [&](CGFloat x) {
            CGContextSetStrokeColorWithColor(c, UIColor::colorWithWhite(0.78f, 1)->CGColor());
            CGFloat mid = b.size.height / 2;
            CGContextMoveToPoint(c, x + 1, mid - 5.5f);
            CGContextAddLineToPoint(c, x + 7, mid);
            CGContextAddLineToPoint(c, x + 1, mid + 5.5f);
            CGContextStrokePath(c);
        };
        switch (type_) {
            case UITableViewCellAccessoryDisclosureIndicator:
                chevron(0);
                break;
            case UITableViewCellAccessoryCheckmark:
                // The points stay inside the 14 by 11 frame from sizeOf.
                CGContextSetStrokeColorWithColor(c, tintColor()->CGColor());
                CGContextMoveToPoint(c, 1, 6);
                CGContextAddLineToPoint(c, 5, 10);
                CGContextAddLineToPoint(c, 13, 1);
                CGContextStrokePath(c);
                break;
            case UITableViewCellAccessoryDetailDisclosureButton:
            case UITableViewCellAccessoryDetailButton: {
                CGContextSetStrokeColorWithColor(c, tintColor()->CGColor());
                CGContextSetFillColorWithColor(c, tintColor()->CGColor());
                // The half-point inset keeps the 1-point stroke of the 21-point circle inside the
                // 22-point bounds; the dot and the bar below form the i.
                CGContextSetLineWidth(c, 1);
                CGContextStrokeEllipseInRect(c, CGRectMake(0.5f, 0.5f, 21, 21));
                CGContextFillEllipseInRect(c, CGRectMake(10, 5, 2, 2));
                CGContextFillRect(c, CGRectMake(10, 9, 2, 8));
                // The chevron starts after the button and one margin, at x = 37, and its tip at 44
                // stays inside the 45-point width.
                if (type_ == UITableViewCellAccessoryDetailDisclosureButton) chevron(22 + kUITableViewCellMargin);
                break;
            }
            default:
                break;
        }
        (void)rect;
    }

protected:
    UITableViewCellAccessory() = default;

private:
    UITableViewCellAccessoryType type_ = UITableViewCellAccessoryNone;
    Weak<UITableViewCell> cell_;
};
K_DEFINE_CLASS(UITableViewCellAccessory)

// The control on the left of an editing row: a red circle with a bar (delete), whose tap shows the
// delete button, or a green circle with a cross (insert), whose tap commits the insertion.
class UITableViewCellEditingControl : public UIControl {
    K_CLASS(UITableViewCellEditingControl, UIControl)
    static Ref<UITableViewCellEditingControl> controlForCell(const Weak<UITableViewCell>& cell) {
        auto control = make<UITableViewCellEditingControl>();
        // Starts at the default row height; the cell's layoutSubviews later stretches it to the
        // row's height.
        control->initWithFrame(CGRectMake(0, 0, kUITableViewCellEditingControlWidth, UITableViewCellDefaultHeight));
        control->setBackgroundColor(UIColor::clearColor());
        control->addAction(
            [cell](const Id&) {
                auto c = cell.lock();
                auto table = c ? c->tableView() : nullptr;
                if (!table) return;
                // An insert control commits at once. Any other style only asks the table to show
                // the delete confirmation button.
                if (c->editingStyle() == UITableViewCellEditingStyleInsert) {
                    table->commitEditingOfCell(c, UITableViewCellEditingStyleInsert);
                } else {
                    table->editingControlTappedInCell(c);
                }
            },
            UIControlEventTouchUpInside);
        control->cell_ = cell;
        return control;
    }
    void drawRect(CGRect) override {
        auto c = UIGraphicsGetCurrentContext();
        auto cell = cell_.lock();
        // Nothing is drawn once the cell is gone, because the style is read from the cell on every
        // draw.
        if (!c || !cell) return;
        bool insert = cell->editingStyle() == UITableViewCellEditingStyleInsert;
        CGFloat mid = bounds().size.height / 2;
        // A 22-point circle at x = 10 (5 inside the margin), centred on mid. The white bar runs 12
        // points from x = 15, and the insert's upright runs from x = 20 to 22, so both are centred
        // on x = 21.
        CGRect circle = CGRectMake(kUITableViewCellMargin - 5, mid - 11, 22, 22);
        CGContextSetFillColorWithColor(
            c, (insert ? UIColor::colorWithRed(0.3f, 0.85f, 0.39f, 1) : UITableViewCellDeleteRed())->CGColor());
        CGContextFillEllipseInRect(c, circle);
        CGContextSetFillColorWithColor(c, UIColor::whiteColor()->CGColor());
        CGContextFillRect(c, CGRectMake(circle.origin.x + 5, mid - 1, 12, 2));
        if (insert) CGContextFillRect(c, CGRectMake(circle.origin.x + 10, mid - 6, 2, 12));
    }

protected:
    UITableViewCellEditingControl() = default;

private:
    Weak<UITableViewCell> cell_;
};
K_DEFINE_CLASS(UITableViewCellEditingControl)

// The grip on the right of a row that can move: three grey lines.
class UITableViewCellReorderControl : public UIView {
    K_CLASS(UITableViewCellReorderControl, UIView)
    static Ref<UITableViewCellReorderControl> control() {
        auto view = make<UITableViewCellReorderControl>();
        // Same default-height frame as the editing control; layoutSubviews resizes it to the row.
        view->initWithFrame(CGRectMake(0, 0, kUITableViewCellReorderControlWidth, UITableViewCellDefaultHeight));
        view->setBackgroundColor(UIColor::clearColor());
        return view;
    }
    void drawRect(CGRect) override {
        auto c = UIGraphicsGetCurrentContext();
        if (!c) return;
        CGFloat mid = bounds().size.height / 2;
        CGContextSetFillColorWithColor(c, UIColor::colorWithWhite(0.73f, 1)->CGColor());
        // Three 22-point lines from x = 8 to 30 across the 38-point width, 1.5 points thick, at
        // mid - 5, mid and mid + 5, each raised half a point.
        for (int i = -1; i <= 1; ++i) CGContextFillRect(c, CGRectMake(8, mid + CGFloat(i) * 5 - 0.5f, 22, 1.5f));
    }

protected:
    UITableViewCellReorderControl() = default;
};
K_DEFINE_CLASS(UITableViewCellReorderControl)

Ref<UIView> UITableViewCellMakeAccessory(UITableViewCellAccessoryType type, const Weak<UITableViewCell>& cell) {
    return UITableViewCellAccessory::accessoryOfType(type, cell);
}
Ref<UIView> UITableViewCellMakeEditingControl(const Weak<UITableViewCell>& cell) {
    return UITableViewCellEditingControl::controlForCell(cell);
}
Ref<UIView> UITableViewCellMakeReorderControl() {
    return UITableViewCellReorderControl::control();
}
