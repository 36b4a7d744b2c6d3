#pragma once
// The address-book component ("addressBookManager"): holds the application's one address book.

#include "Kestrel/AppFramework/KAFContextComponent.h"
#include "Platform/Foundation/NSString.h"

class KABAddressBook;

class KAFAddressBookManager : public KAFContextComponent {
    K_CLASS(KAFAddressBookManager, KAFContextComponent)

    static Ref<NSString> componentName() { return ns("addressBookManager"); }
    void initWithContext(const Ref<KAFContext>& context) override;

    // Made on first request.
    const Ref<KABAddressBook>& addressBook();

protected:
    KAFAddressBookManager() = default;

private:
    Ref<KABAddressBook> addressBook_;
};
