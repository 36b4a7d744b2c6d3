/*
 * Gives the context's address-book component. addressBook() makes the book on its first call and
 * keeps it in addressBook_, so later calls return that same object, and both methods log their
 * calls.
 */
#include "Kestrel/AppFramework/AddressBookManager/KAFAddressBookManager.h"

#include "Kestrel/AddressBook/KABAddressBook.h"
#include "Kestrel/AppFramework/Log/KAFLog.h"

K_DEFINE_CLASS(KAFAddressBookManager)

void KAFAddressBookManager::initWithContext(const Ref<KAFContext>& context) {
    KAFContextComponent::initWithContext(context);
    KAFLogMethodCall(this, "initWithContext:");
}

const Ref<KABAddressBook>& KAFAddressBookManager::addressBook() {
    KAFLogMethodCall(this, "addressBook");
    if (!addressBook_) addressBook_ = KABAddressBook::addressBook();
    return addressBook_;
}
