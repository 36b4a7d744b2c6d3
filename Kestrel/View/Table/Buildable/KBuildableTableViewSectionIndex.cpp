/*
 * Keeps two lookups from title to section, both rebuilt from the titles: an array whose slot i
 * holds the section for title index i, and a dictionary from each title to its section. setTitles
 * fills both so that title i leads to section i, and the correspond methods then overwrite single
 * entries. sectionForTitleAtIndex asks the index array first and the dictionary second, each only
 * while its flag is on.
 */
#include "Kestrel/View/Table/Buildable/KBuildableTableViewSectionIndex.h"

#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSNumber.h"

K_DEFINE_CLASS(KBuildableTableViewSectionIndex)

Ref<KBuildableTableViewSectionIndex> KBuildableTableViewSectionIndex::sectionIndex() {
    auto index = make<KBuildableTableViewSectionIndex>();
    index->init();
    return index;
}

void KBuildableTableViewSectionIndex::init() {
    titleIndexMap_ = NSMutableArray::array();
    titleMap_ = NSMutableDictionary::dictionary();
    titleIndexEnabled_ = true;
    titleEnabled_ = true;
}

void KBuildableTableViewSectionIndex::setTitles(const Ref<NSArray>& titles) {
    // An identical or equal array returns early, so setting equal titles again keeps any entries
    // changed by the correspond methods.
    if (titles_ == titles || (titles_ && titles_->isEqual(titles))) return;
    titles_ = titles;
    titleIndexMap_->removeAllObjects();
    titleMap_->removeAllObjects();
    if (!titles) return;
    for (NSUInteger i = 0; i < titles->count(); ++i) {
        titleIndexMap_->addObject(NSNumber::numberWithInteger(NSInteger(i)));
        titleMap_->setObjectForKey(NSNumber::numberWithInteger(NSInteger(i)), titles->objectAtIndex(i));
    }
}

NSInteger KBuildableTableViewSectionIndex::sectionForTitleAtIndex(const Ref<NSString>& title, NSInteger index) const {
    if (titleIndexEnabled_) {
        // The index is used as an unsigned slot of the index array, so it must be one of the
        // current titles' indices.
        NSInteger section = as<NSNumber>(titleIndexMap_->objectAtIndex(NSUInteger(index)))->integerValue();
        if (section != -1) return section;
    }
    if (titleEnabled_) {
        auto entry = title ? as<NSNumber>(titleMap_->objectForKey(title)) : nullptr;
        // A title with no entry counts as section 0, so this map gives -1 only where a title was
        // set to -1. Example: with titles {A, B} and index 1 set to -1, asking for (B, 1) falls
        // through to here and gives 1.
        NSInteger section = entry ? entry->integerValue() : 0;
        if (section != -1) return section;
    }
    return -1;
}

void KBuildableTableViewSectionIndex::correspondTitleIndexToSection(NSInteger index, NSInteger section) {
    titleIndexMap_->replaceObjectAtIndexWithObject(NSUInteger(index), NSNumber::numberWithInteger(section));
}

void KBuildableTableViewSectionIndex::correspondTitleToSection(const Ref<NSString>& title, NSInteger section) {
    titleMap_->setObjectForKey(NSNumber::numberWithInteger(section), title);
}
