#pragma once
// The model of one row of a buildable table: whether it can be edited and moved, its height, editing
// style, delete button title, indentation and edit menu, and the cell view it makes once (of the class
// and style set before) and keeps; there is no reuse. The row's events start here and climb to its
// section and the controller (see KBuildableTableViewEventChain.h): at each level the delegate, then the
// observers of that level's own notification centre, hear them.

#include <optional>

#include "Kestrel/Misc/KNotificationCenterOwner.h"
#include "Kestrel/View/Table/Buildable/KBuildableTableViewEventChain.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/System/GeometryTypes.h"

class NSIndexPath;
class UITableViewCell;
class KBuildableTableViewCell;
class KBuildableTableViewSection;

// The cell level's listener; every method is optional. A question's default (nullopt) means "not
// implemented": the event goes on to the cell's observers. An answer, nil included, ends the question.
class KBuildableTableViewCellDelegate {
public:
    virtual ~KBuildableTableViewCellDelegate() = default;
    virtual void buildableTableViewCellWillDisplay(const Ref<KBuildableTableViewCell>&) {}
    virtual void buildableTableViewCellAccessoryButtonTapped(const Ref<KBuildableTableViewCell>&) {}
    virtual std::optional<Ref<KBuildableTableViewCell>> buildableTableViewCellWillSelect(
        const Ref<KBuildableTableViewCell>&) {
        return std::nullopt;
    }
    virtual std::optional<Ref<KBuildableTableViewCell>> buildableTableViewCellWillDeselect(
        const Ref<KBuildableTableViewCell>&) {
        return std::nullopt;
    }
    virtual void buildableTableViewCellDidSelect(const Ref<KBuildableTableViewCell>&) {}
    virtual void buildableTableViewCellDidDeselect(const Ref<KBuildableTableViewCell>&) {}
    virtual void buildableTableViewCellWillBeginEditing(const Ref<KBuildableTableViewCell>&) {}
    virtual void buildableTableViewCellDidEndEditing(const Ref<KBuildableTableViewCell>&) {}
    virtual void buildableTableViewCellCommitEditingStyle(const Ref<KBuildableTableViewCell>&, int) {}
    virtual void buildableTableViewCellMoveToCell(const Ref<KBuildableTableViewCell>&,
                                                  const Ref<KBuildableTableViewCell>&) {}
    virtual std::optional<Ref<KBuildableTableViewCell>> buildableTableViewCellTargetCellForMoveToProposedCell(
        const Ref<KBuildableTableViewCell>&, const Ref<KBuildableTableViewCell>&) {
        return std::nullopt;
    }
    virtual std::optional<bool> buildableTableViewCellCanPerformActionWithSender(const Ref<KBuildableTableViewCell>&,
                                                                                 const SEL&, const Id&) {
        return std::nullopt;
    }
    virtual std::optional<bool> buildableTableViewCellPerformActionWithSender(const Ref<KBuildableTableViewCell>&,
                                                                              const SEL&, const Id&) {
        return std::nullopt;
    }
};

extern const Ref<NSString> KBuildableTableViewCellWillDisplayNotification;
extern const Ref<NSString> KBuildableTableViewCellAccessoryButtonTappedNotification;
extern const Ref<NSString> KBuildableTableViewCellWillSelectNotification;
extern const Ref<NSString> KBuildableTableViewCellWillDeselectNotification;
extern const Ref<NSString> KBuildableTableViewCellDidSelectNotification;
extern const Ref<NSString> KBuildableTableViewCellDidDeselectNotification;
extern const Ref<NSString> KBuildableTableViewCellWillBeginEditingNotification;
extern const Ref<NSString> KBuildableTableViewCellDidEndEditingNotification;
extern const Ref<NSString> KBuildableTableViewCellCommitEditingStyleNotification;
extern const Ref<NSString> KBuildableTableViewCellMoveToCellNotification;
extern const Ref<NSString> KBuildableTableViewCellTargetCellForMoveToProposedCellNotification;
extern const Ref<NSString> KBuildableTableViewCellCanPerformActionWithSenderNotification;
extern const Ref<NSString> KBuildableTableViewCellPerformActionWithSenderNotification;

class KBuildableTableViewCell : public NSObject, public KNotificationCenterOwner {
    K_CLASS(KBuildableTableViewCell, NSObject)
    static Ref<KBuildableTableViewCell> cell();
    virtual void init();

    // Set by the section on insertion; kept after removal.
    Ref<KBuildableTableViewSection> section() const { return section_.lock(); }
    void setSection(const Ref<KBuildableTableViewSection>& section) { section_ = section; }

    bool canEdit() const { return canEdit_; }
    void setCanEdit(bool canEdit) { canEdit_ = canEdit; }
    bool canMove() const { return canMove_; }
    void setCanMove(bool canMove) { canMove_ = canMove; }
    // The stored height when it is 0 or more, else the height of the cell view's frame (making the view).
    CGFloat height();
    void setHeight(CGFloat height) { height_ = height; }
    int editingStyle() const { return editingStyle_; }
    void setEditingStyle(int style) { editingStyle_ = style; }
    const Ref<NSString>& deleteConfirmationButtonTitle() const { return deleteConfirmationButtonTitle_; }
    void setDeleteConfirmationButtonTitle(const Ref<NSString>& title) { deleteConfirmationButtonTitle_ = title; }
    int indentationLevel() const { return indentationLevel_; }
    void setIndentationLevel(int level) { indentationLevel_ = level; }
    bool shouldShowMenu() const { return shouldShowMenu_; }
    void setShouldShowMenu(bool shows) { shouldShowMenu_ = shows; }

    // The class and style of the cell view, fixed once the view exists (a different value then raises
    // KLogicException). The class must be UITableViewCell or a subclass (else KInvalidArgumentException).
    const Class& cellViewClass() const { return cellViewClass_; }
    void setCellViewClass(const Class& cls);
    int cellViewStyle() const { return cellViewStyle_; }
    void setCellViewStyle(int style);
    // The row's view, made by loadCellView on first request.
    Ref<UITableViewCell> cellView();
    void setCellView(const Ref<UITableViewCell>& view) { cellView_ = view; }
    // Makes the cell view: the cell view class with the cell view style and no reuse identifier.
    virtual void loadCellView();

    // The row of the section's index of this cell in the section's place in the table; raises
    // KLogicException without a section.
    Ref<NSIndexPath> indexPathInTable() const;
    // A preset from 0 to 10 (see the .cpp); others fail the assertion "%d is not a valid cell style".
    void setupForCellStyle(int preset);

    const Id& userInfo() const { return userInfo_; }
    void setUserInfo(const Id& userInfo) { userInfo_ = userInfo; }
    Ref<KBuildableTableViewCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const Weak<KBuildableTableViewCellDelegate>& delegate) { delegate_ = delegate; }

    // The events (tell: every level hears them; ask: the first answer wins).
    void willDisplay();
    void accessoryButtonTapped();
    Ref<KBuildableTableViewCell> willSelect();
    Ref<KBuildableTableViewCell> willDeselect();
    void didSelect();
    void didDeselect();
    void willBeginEditing();
    void didEndEditing();
    void commitEditingStyle(int editingStyle);
    void moveToCell(const Ref<KBuildableTableViewCell>& destinationCell);
    Ref<KBuildableTableViewCell> targetCellForMoveToProposedCell(const Ref<KBuildableTableViewCell>& proposedCell);
    bool canPerformActionWithSender(const SEL& action, const Id& sender);
    bool performActionWithSender(const SEL& action, const Id& sender);

    // The centre once somebody has asked for it (the event chain posts only then).
    using KNotificationCenterOwner::existingNotificationCenter;

protected:
    KBuildableTableViewCell() = default;

private:
    Id run(KBuildableTableViewEvent event, const KBuildableTableViewEventArguments& arguments = {});

    Weak<KBuildableTableViewSection> section_;
    bool canEdit_ = true;
    bool canMove_ = true;
    CGFloat height_ = -1;
    int editingStyle_ = 1;
    Ref<NSString> deleteConfirmationButtonTitle_;
    int indentationLevel_ = 0;
    bool shouldShowMenu_ = false;
    Class cellViewClass_;
    int cellViewStyle_ = 0;
    Ref<UITableViewCell> cellView_;
    Id userInfo_;
    Weak<KBuildableTableViewCellDelegate> delegate_;
};
