/*
 * Checks the shared behaviour of image commands using HalvingCommand, a subclass that multiplies
 * the before image's scale by its "HalvingStep" option and counts its runs. Counting runs lets a
 * test tell a recomputation from a stored answer. ImageCommandListener records the delegate's
 * will/did callbacks in order. The tests cover when the after image is kept or recomputed, chains
 * and repeats built from sub-commands, the bound on repeat counts, notifications, copying and
 * running on an operation queue. Each test starts from the fixture's 8 × 4 red image at scale 1.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Kestrel/Image/Command/KImageCommandOperation.h"
#include "Kestrel/Image/Command/KMultipleImageCommand.h"
#include "Kestrel/Image/Command/KNullImageCommand.h"
#include "Kestrel/Image/Command/KRepetitiveImageCommand.h"
#include "Kestrel/Misc/KException.h"
#include "Platform/Foundation/Foundation.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/VirtualTime.h"

namespace {
// Halves the image's point size (doubles its scale) and counts its runs; one option, "HalvingStep".
class HalvingCommand : public KImageCommand {
    K_IMAGE_COMMAND_CLASS(HalvingCommand, KImageCommand)
    void init() override {
        // The base init runs first, then the option is added with a default of 2. By default the
        // point size is halved: an 8 × 4 image becomes 4 × 2.
        KImageCommand::init();
        addOption(ns("HalvingStep"), NSNumber::classObject(), false, ns(2));
    }
    // Runs only when the command recomputes, so runs tells the tests how many times the after
    // image was really computed.
    void applyCommand() override {
        ++runs;
        // The same bitmap is wrapped with its scale multiplied by the step. At scale 1 with step
        // 2, the 8 × 4 pixels report 4 × 2 points.
        setAfterImage(UIImage::imageWithCGImage(beforeImage()->CGImage(),
                                                beforeImage()->scale() * CGFloat(doubleOption(ns("HalvingStep")))));
    }
    int runs = 0;

protected:
    HalvingCommand() = default;
};
K_DEFINE_IMAGE_COMMAND_CLASS(HalvingCommand)

class ImageCommandListener : public NSObject, public KImageCommandDelegate {
    K_CLASS(ImageCommandListener, NSObject)
    void imageCommandWillApplyCommand(const Ref<KImageCommand>&) override { calls.push_back("will"); }
    void imageCommandDidApplyCommand(const Ref<KImageCommand>&) override { calls.push_back("did"); }
    std::vector<std::string> calls;

protected:
    ImageCommandListener() = default;
};
K_DEFINE_CLASS(ImageCommandListener)

using Calls = std::vector<std::string>;
}  // namespace

class ImageCommand : public VirtualTimeTest {
protected:
    // A fresh 8 × 4 opaque red picture at scale 1 for each test.
    Ref<UIImage> image = plainImage(8, 4, 1, 0xFF0000FF);
};

TEST_F(ImageCommand, KeepsItsAfterImageUntilTheBeforeImageOrAnOptionChanges) {
    auto command = HalvingCommand::command();
    auto listener = make<ImageCommandListener>();
    command->setDelegate(listener);
    // Without a before image, nothing is computed, the result is null and the delegate is not
    // called.
    EXPECT_FALSE(command->afterImage());  // no before image: nothing computed, nobody told
    EXPECT_TRUE(listener->calls.empty());

    command->setBeforeImage(image);
    Ref<UIImage> first = command->afterImage();
    EXPECT_EQ(first->size(), CGSizeMake(4, 2));
    // A second read returns the same object and adds no further will/did pair.
    EXPECT_EQ(command->afterImage(), first);
    EXPECT_EQ(listener->calls, (Calls{"will", "did"}));

    // Each step makes one change and reads the result once. The step's run count must rise by one
    // exactly when recomputes is true.
    struct Step {
        const char* what;
        std::function<void()> change;
        bool recomputes;
    } steps[] = {
        {"the same image", [&] { command->setBeforeImage(image); }, false},
        {"an option set to its value", [&] { command->setValueForOption(ns(2), ns("HalvingStep")); }, true},
        {"another image", [&] { command->setBeforeImage(plainImage(8, 4, 1, 0xFF0000FF)); }, true},
        {"the after image set", [&] { command->setAfterImage(image); }, false},
        {"the options store replaced", [&] { command->setOptionsStore(KOptionsStore::store()); }, false},
    };
    for (const Step& step : steps) {
        int runs = command->runs;
        step.change();
        command->afterImage();
        EXPECT_EQ(command->runs, runs + (step.recomputes ? 1 : 0)) << step.what;
    }
    // Clearing the before image also clears the after image.
    command->setBeforeImage(nullptr);
    EXPECT_FALSE(command->afterImage());
}

TEST_F(ImageCommand, ChainsAndRepeatsLeaveTheirSubCommandsEmpty) {
    auto a = HalvingCommand::command(), b = HalvingCommand::command();
    // The chain feeds each result into the next command, so the scale ends at 1 × 2 × 3 = 6.
    b->setValueForOption(ns(3), ns("HalvingStep"));
    auto chain = KMultipleImageCommand::command();
    chain->setSubCommands(nsarray({a, b}));
    chain->setBeforeImage(image);
    EXPECT_EQ(chain->afterImage()->scale(), 6);
    // After the chain runs, its sub-commands hold neither a before nor an after image.
    for (const auto& sub : {a, b}) {
        EXPECT_FALSE(sub->beforeImage());
        EXPECT_FALSE(sub->afterImage());
    }
    // An empty chain hands back the before image object itself.
    auto empty = KMultipleImageCommand::command();
    empty->setBeforeImage(image);
    EXPECT_EQ(empty->afterImage(), image);

    auto repeat = KRepetitiveImageCommand::command();
    repeat->setSubCommand(a);
    repeat->setBeforeImage(image);
    EXPECT_THROW(repeat->afterImage(), KInvalidArgumentException);  // the count is required
    // Each change of the count makes the repeat recompute. A count below 1 gives the very same
    // image at scale 1, and count 2 runs the step twice: 1 × 2 × 2 = 4.
    for (auto [count, scale] : {std::pair{0, 1}, {-3, 1}, {1, 2}, {2, 4}}) {
        repeat->setValueForOption(ns(count), KRepetitiveImageCommandRepeatCountOption);
        Ref<UIImage> result = repeat->afterImage();
        EXPECT_EQ(result->scale(), scale) << count;
        if (count < 1) {
            EXPECT_EQ(result, image);
        }
        // The sub-command is left empty after every run of the repeat.
        EXPECT_FALSE(a->beforeImage());
    }
    auto identity = KNullImageCommand::command();
    identity->setBeforeImage(image);
    EXPECT_EQ(identity->afterImage(), image);
    // The base class has no applyCommand of its own, so asking it for a result throws.
    auto abstract = KImageCommand::command();
    abstract->setBeforeImage(image);
    EXPECT_THROW(abstract->afterImage(), KAbstractMethodException);
}

TEST_F(ImageCommand, ARepeatCountPastTheBoundIsRefusedBeforeAnythingRuns) {
    auto step = HalvingCommand::command();
    auto repeat = KRepetitiveImageCommand::command();
    auto listener = make<ImageCommandListener>();
    repeat->setDelegate(listener);
    repeat->setSubCommand(step);
    repeat->setBeforeImage(image);
    // One past the maximum, far larger values and NaN are all refused. The checks below show this
    // happens before the step runs or the delegate hears anything.
    for (double count : {KRepetitiveImageCommandMaximumRepeatCount + 1.0, 2e8, 1e10, std::nan("")}) {
        repeat->setValueForOption(ns(count), KRepetitiveImageCommandRepeatCountOption);
        EXPECT_THROW(repeat->afterImage(), KInvalidArgumentException) << count;
    }
    EXPECT_EQ(step->runs, 0);
    EXPECT_TRUE(listener->calls.empty());

    // Far below 1 is still "none": the before image is handed on. The bound itself runs.
    repeat->setValueForOption(ns(-1e10), KRepetitiveImageCommandRepeatCountOption);
    // Counts below 1 hand the before image on unchanged, however far below.
    EXPECT_EQ(repeat->afterImage(), image);
    // The null command returns its input, so a run at exactly the maximum count must still end
    // with the same image object.
    repeat->setSubCommand(KNullImageCommand::command());
    repeat->setValueForOption(ns(KRepetitiveImageCommandMaximumRepeatCount), KRepetitiveImageCommandRepeatCountOption);
    EXPECT_EQ(repeat->afterImage(), image);
}

TEST_F(ImageCommand, NotificationsReachOnlyThoseWhoAskedForTheCentre) {
    auto command = HalvingCommand::command();
    command->setBeforeImage(image);
    command->afterImage();  // nobody has asked: nothing is posted, and no centre is made for it
    std::vector<std::string> heard;
    // A null name with the command as object catches every notification this command posts.
    Id token = command->notificationCenter()->addObserverForName(nullptr, command, [&](const Ref<NSNotification>& n) {
        heard.push_back(n->name()->utf8());
    });
    // Changing the option forces a recomputation, and that recomputation is what posts the pair.
    command->setValueForOption(ns(4), ns("HalvingStep"));
    command->afterImage();
    EXPECT_EQ(heard, (std::vector<std::string>{"KImageCommandWillApplyCommandNotification",
                                               "KImageCommandDidApplyCommandNotification"}));
    // heard is captured by reference, so the observer is removed before it goes out of scope.
    command->notificationCenter()->removeObserver(token);
}

TEST_F(ImageCommand, CopiesKeepImagesOptionsAndSubCommands) {
    auto command = HalvingCommand::command();
    auto listener = make<ImageCommandListener>();
    command->setDelegate(listener);
    command->setValueForOption(ns(4), ns("HalvingStep"));
    command->setBeforeImage(image);
    // Copying computes the receiver's after image first (one run and one will/did pair), and the
    // copy takes that result over.
    auto copy = as<HalvingCommand>(command->copy());
    // The receiver computed its result for the copy, which answers it without computing.
    EXPECT_EQ(command->runs, 1);
    EXPECT_EQ(listener->calls, (Calls{"will", "did"}));
    // Both commands return the same image object and the copy has never run. The delegate is not
    // carried over to the copy.
    EXPECT_EQ(copy->afterImage(), command->afterImage());
    EXPECT_EQ(copy->runs, 0);
    EXPECT_FALSE(copy->delegate());
    // The copy's options are its own.
    copy->setValueForOption(ns(2), ns("HalvingStep"));
    EXPECT_EQ(copy->afterImage()->scale(), 2);
    EXPECT_EQ(command->afterImage()->scale(), 4);
    EXPECT_EQ(command->runs, 1);

    // Copies of chains and repeats go on working once their before image changes.
    auto chain = KMultipleImageCommand::command();
    chain->setSubCommands(nsarray({HalvingCommand::command()}));
    auto repeat = KRepetitiveImageCommand::command();
    repeat->setSubCommand(HalvingCommand::command());
    repeat->setValueForOption(ns(2), KRepetitiveImageCommandRepeatCountOption);
    // Both copies are made before any before image is set, so they must be able to compute fresh
    // results afterwards.
    auto chainCopy = as<KMultipleImageCommand>(chain->copy());
    auto repeatCopy = as<KRepetitiveImageCommand>(repeat->copy());
    // The chain's sub-commands are copied, not shared with the original chain.
    EXPECT_NE(chainCopy->subCommands()->objectAtIndex(0), chain->subCommands()->objectAtIndex(0));
    chainCopy->setBeforeImage(image);
    repeatCopy->setBeforeImage(image);
    // One default halving step gives scale 2. A repeat count of 2 gives 2 × 2 = 4.
    EXPECT_EQ(chainCopy->afterImage()->scale(), 2);
    EXPECT_EQ(repeatCopy->afterImage()->scale(), 4);
}

TEST_F(ImageCommand, AnOperationComputesTheAfterImageOnAQueue) {
    auto command = HalvingCommand::command();
    command->setBeforeImage(image);
    // The operation wraps the command. Waiting on the queue makes sure its result is ready before
    // it is compared.
    auto operation = KImageCommandOperation::operationWithImageCommand(command);
    auto queue = NSOperationQueue::queue();
    queue->addOperation(operation);
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(operation->result(), command->afterImage());
    // The operation's result and the later direct read come from a single computation.
    EXPECT_EQ(command->runs, 1);
}
