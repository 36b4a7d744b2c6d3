#pragma once
// Image commands: a command turns its before image into its after image, which it computes the first
// time it is asked for and keeps until the before image or an option changes. Options live in the
// command's options store (each subclass declares its own in init()); the delegate and the observers of
// the command's own notification centre hear before and after each computation; a copy is a new command
// of the same class with the same images and a copy of the options.
//
// Rendering conventions of the concrete commands: sizes are the before image's size in points, bitmaps
// have that many whole pixels (8-bit components, 4 bytes per pixel, device RGB), the image is drawn with
// its orientation applied, and every result is an image of scale 1, orientation up.

#include "Kestrel/Misc/KNotificationCenterOwner.h"
#include "Kestrel/Misc/KOptionsStore.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/System/GeometryTypes.h"
#include "Platform/UIKit/UIKitFwd.h"

class KImageCommand;

extern const Ref<NSString> KImageCommandWillApplyCommandNotification;
extern const Ref<NSString> KImageCommandDidApplyCommandNotification;

// Told before and after a command computes its after image; both methods are called unasked.
class KImageCommandDelegate {
public:
    virtual ~KImageCommandDelegate() = default;
    virtual void imageCommandWillApplyCommand(const Ref<KImageCommand>& command) = 0;
    virtual void imageCommandDidApplyCommand(const Ref<KImageCommand>& command) = 0;
};

// Declares an image command class: its record and `static Ref<Name> command()`, which makes an instance
// and runs its init(). K_DEFINE_IMAGE_COMMAND_CLASS(Name) in the class's .cpp defines both.
#define K_IMAGE_COMMAND_CLASS(Name, Super) \
    K_CLASS(Name, Super)                   \
    static Ref<Name> command();

#define K_DEFINE_IMAGE_COMMAND_CLASS(Name) \
    K_DEFINE_CLASS(Name)                   \
    Ref<Name> Name::command() {            \
        auto command = ::make<Name>();     \
        command->init();                   \
        return command;                    \
    }

class KImageCommand : public NSObject,
                      public KOptionsOwner,
                      public KOptionsStoreDelegate,
                      public KNotificationCenterOwner {
    K_IMAGE_COMMAND_CLASS(KImageCommand, NSObject)

    // The options store, with this command as its delegate. Subclasses call their superclass's first,
    // then declare their options.
    virtual void init();

    const Ref<UIImage>& beforeImage() const { return beforeImage_; }
    // An image equal to the current one changes nothing; another (or nil) drops the after image.
    void setBeforeImage(const Ref<UIImage>& image);
    // The kept after image, computed first when there is none (nil without a before image). Raises the
    // options store's exception when the options are not valid.
    Ref<UIImage> afterImage();
    // Stores the image (unless equal to the current one) without computing anything.
    void setAfterImage(const Ref<UIImage>& image);

    const Ref<KOptionsStore>& optionsStore() const override { return optionsStore_; }
    // Stores a store that is not equal to the current one; the after image stays.
    void setOptionsStore(const Ref<KOptionsStore>& store);

    // With a before image: validates the options, tells the delegate and the centre's observers, calls
    // applyCommand() and tells them again.
    virtual void loadAfterImage();
    // Computes the after image from the before image and the options and stores it (setAfterImage).
    // The base raises KAbstractMethodException.
    virtual void applyCommand();

    // Any option change drops the after image.
    void optionsStoreDidChangeOptionFromValueToValue(const Ref<KOptionsStore>& store, const Ref<NSString>& option,
                                                     const Id& fromValue, const Id& toValue) override;

    // A new command of this class (made by init()) with the before image, the after image (computed
    // first when it is due) and a copy of the options store; no delegate, a centre of its own. The
    // multiple and repetitive commands also give it copies of their sub-commands.
    Id copy() const override;

    Ref<KImageCommandDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const Weak<KImageCommandDelegate>& delegate) { delegate_ = delegate; }

    // Enters "afterImage" into the class's method table (for invocation operations).
    static void registerMethods();

protected:
    KImageCommand() = default;

    // Declares an option: supported, of the class, required or not, with a default (nil for none).
    void addOption(const Ref<NSString>& name, const Class& optionClass, bool required, const Id& defaultValue);
    // An option's value read as a number or a boxed geometry value; zero when it has none.
    double doubleOption(const Ref<NSString>& name);
    CGSize sizeOption(const Ref<NSString>& name);
    CGRect rectOption(const Ref<NSString>& name);
    CGPoint pointOption(const Ref<NSString>& name);
    // What the command makes of the image with the options set on it so far; the command is let go
    // afterwards.
    static Ref<UIImage> afterImageOfCommand(const Ref<KImageCommand>& command, const Ref<UIImage>& image);

private:
    void post(const Ref<NSString>& name);

    Ref<KOptionsStore> optionsStore_;
    Ref<UIImage> beforeImage_;
    Ref<UIImage> afterImage_;
    Weak<KImageCommandDelegate> delegate_;
};
