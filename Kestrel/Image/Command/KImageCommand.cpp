/*
 * Holds an image command's before image, its lazily computed after image and its options store.
 * afterImage() computes on demand through loadAfterImage, which validates the options, tells the
 * delegate and observers, and runs the subclass's applyCommand. Changing the before image or any
 * option drops the kept result. copy() rebuilds a command of the same class through init and gives
 * it the images and a copy of the store.
 */
#include "Kestrel/Image/Command/KImageCommand.h"

#include "Kestrel/Misc/KException.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSValue.h"
#include "Platform/UIKit/UIImage.h"

const Ref<NSString> KImageCommandWillApplyCommandNotification = ns("KImageCommandWillApplyCommandNotification");
const Ref<NSString> KImageCommandDidApplyCommandNotification = ns("KImageCommandDidApplyCommandNotification");

K_DEFINE_IMAGE_COMMAND_CLASS(KImageCommand)

void KImageCommand::registerMethods() {
    // Registered by name so that invocation operations such as KImageCommandOperation can call it.
    classObject()->addMethod("afterImage", [](NSObject& receiver, const Id&) -> Id {
        return static_cast<KImageCommand&>(receiver).afterImage();
    });
}

void KImageCommand::init() {
    optionsStore_ = KOptionsStore::store();
    // The command is the store's delegate so that option changes reach
    // optionsStoreDidChangeOptionFromValueToValue and drop the after image.
    optionsStore_->setDelegate(weakSelf<KImageCommand>());
}

void KImageCommand::setBeforeImage(const Ref<UIImage>& image) {
    // An equal image keeps the kept after image, so no recomputation follows.
    if (image == beforeImage_ || (image && image->isEqual(beforeImage_))) return;
    beforeImage_ = image;
    afterImage_ = nullptr;
}

Ref<UIImage> KImageCommand::afterImage() {
    // An applyCommand that leaves nil is computed again on every call.
    if (!afterImage_) loadAfterImage();
    return afterImage_;
}

void KImageCommand::setAfterImage(const Ref<UIImage>& image) {
    if (image == afterImage_ || (image && image->isEqual(afterImage_))) return;
    afterImage_ = image;
}

// The delegate is not set here; copy() sets it on the new store first.
void KImageCommand::setOptionsStore(const Ref<KOptionsStore>& store) {
    if (store == optionsStore_ || (store && store->isEqual(optionsStore_))) return;
    optionsStore_ = store;
}

void KImageCommand::post(const Ref<NSString>& name) {
    // Only observers who asked for the centre can hear; it is not made for this.
    if (const auto& center = existingNotificationCenter()) center->postNotificationName(name, self());
}

void KImageCommand::loadAfterImage() {
    // Without a before image nothing is validated or told, and the after image stays nil.
    if (!beforeImage_) return;
    // A strong reference to hand to the delegate.
    Ref<KImageCommand> me = self<KImageCommand>();
    // Validation comes first, so invalid options raise before the delegate or observers hear
    // anything.
    optionsStore_->validate();
    if (auto d = delegate()) d->imageCommandWillApplyCommand(me);
    post(KImageCommandWillApplyCommandNotification);
    applyCommand();
    if (auto d = delegate()) d->imageCommandDidApplyCommand(me);
    post(KImageCommandDidApplyCommandNotification);
}

void KImageCommand::applyCommand() {
    KAbstractMethodException::exceptionWithMethod("applyCommand", KImageCommand::classObject(), this, nullptr).raise();
}

void KImageCommand::optionsStoreDidChangeOptionFromValueToValue(const Ref<KOptionsStore>&, const Ref<NSString>&,
                                                                const Id&, const Id&) {
    afterImage_ = nullptr;
}

Id KImageCommand::copy() const {
    auto copy = as<KImageCommand>(getClass()->alloc());
    // init() declares the subclass's options, which the store copy then replaces.
    copy->init();
    Ref<KImageCommand> me = self<KImageCommand>();
    // The before image is set before the after image, since setting it drops the after image.
    copy->setBeforeImage(beforeImage_);
    copy->setAfterImage(me->afterImage());
    auto store = as<KOptionsStore>(optionsStore_->copy());
    // The copied store reports to the copy, so option changes on the copy drop the copy's after
    // image.
    store->setDelegate(copy);
    copy->setOptionsStore(store);
    return copy;
}

void KImageCommand::addOption(const Ref<NSString>& name, const Class& optionClass, bool required,
                              const Id& defaultValue) {
    // A nil default registers no default; the option is only required when the flag says so.
    optionsStore_->addSupportedOptionNames(NSArray::arrayWithObject(name));
    optionsStore_->addOptionClasses(NSDictionary::dictionaryWithObjectForKey(optionClass, name));
    if (required) optionsStore_->addRequiredOptionNames(NSArray::arrayWithObject(name));
    if (defaultValue) optionsStore_->addDefaultOptions(NSDictionary::dictionaryWithObjectForKey(defaultValue, name));
}

double KImageCommand::doubleOption(const Ref<NSString>& name) {
    // Missing values and values of another class read as zero.
    auto number = as<NSNumber>(valueForOption(name));
    return number ? number->doubleValue() : 0;
}

CGSize KImageCommand::sizeOption(const Ref<NSString>& name) {
    auto value = as<NSValue>(valueForOption(name));
    return value ? value->CGSizeValue() : CGSizeZero;
}

CGRect KImageCommand::rectOption(const Ref<NSString>& name) {
    auto value = as<NSValue>(valueForOption(name));
    return value ? value->CGRectValue() : CGRectZero;
}

CGPoint KImageCommand::pointOption(const Ref<NSString>& name) {
    auto value = as<NSValue>(valueForOption(name));
    return value ? value->CGPointValue() : CGPointZero;
}

Ref<UIImage> KImageCommand::afterImageOfCommand(const Ref<KImageCommand>& command, const Ref<UIImage>& image) {
    // The command's image is replaced and the result computed at once.
    command->setBeforeImage(image);
    return command->afterImage();
}
