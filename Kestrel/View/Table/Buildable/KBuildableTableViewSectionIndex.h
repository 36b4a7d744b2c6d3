#pragma once
// The titles down a buildable table's side and the sections they lead to: each title's index maps to a
// section, and each title does; either map can be switched off. A section of -1 means "no section".

#include "Platform/Foundation/NSObject.h"

class NSArray;
class NSMutableArray;
class NSMutableDictionary;

class KBuildableTableViewSectionIndex : public NSObject {
    K_CLASS(KBuildableTableViewSectionIndex, NSObject)
    static Ref<KBuildableTableViewSectionIndex> sectionIndex();
    virtual void init();

    const Ref<NSArray>& titles() const { return titles_; }
    // New titles (not isEqual to the current ones) reset both maps: title i, and index i, lead to section i.
    void setTitles(const Ref<NSArray>& titles);
    // The index's section when that map is on and gives one; else the title's (0 for a title without an
    // entry) when that map is on and gives one; else -1.
    NSInteger sectionForTitleAtIndex(const Ref<NSString>& title, NSInteger index) const;
    // Replaces the entry of an existing title index.
    void correspondTitleIndexToSection(NSInteger index, NSInteger section);
    void correspondTitleToSection(const Ref<NSString>& title, NSInteger section);

    bool titleIndexToSectionCorrespondenceEnabled() const { return titleIndexEnabled_; }
    void setTitleIndexToSectionCorrespondenceEnabled(bool enabled) { titleIndexEnabled_ = enabled; }
    bool titleToSectionCorrespondenceEnabled() const { return titleEnabled_; }
    void setTitleToSectionCorrespondenceEnabled(bool enabled) { titleEnabled_ = enabled; }

protected:
    KBuildableTableViewSectionIndex() = default;

private:
    Ref<NSArray> titles_;
    Ref<NSMutableArray> titleIndexMap_;
    Ref<NSMutableDictionary> titleMap_;
    bool titleIndexEnabled_ = true;
    bool titleEnabled_ = true;
};
