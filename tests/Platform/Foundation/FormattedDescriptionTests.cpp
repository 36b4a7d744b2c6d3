// Descriptions in formatted texts and log lines are bounded while they are built, whatever formats them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDescription.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSString.h"

namespace {

// A value 500 levels deep and wide: each level holds the level below, a dictionary and a list beside it,
// and the deepest a list of 5,000 texts. Its whole description, each level indented four spaces more, is
// about 15 MB.
Id deepWideValue() {
    auto side = NSMutableArray::array();
    for (int i = 0; i < 10; ++i) side->addObject(ns("s\u00e9de \"words\""));
    auto wide = NSMutableArray::array();
    for (int i = 0; i < 5000; ++i) wide->addObject(ns("w\u00e9de \"words\""));
    Id level = wide;
    for (int i = 0; i < 500; ++i) level = nsarray({level, nsdict({{"key", "a value"}}), side});
    return level;
}

size_t count(const std::string& text, const std::string& part) {
    size_t found = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++found;
    return found;
}

class FormattedDescriptionTest : public ::testing::Test {
protected:
    void SetUp() override {
        NSLogSetOutput([lines = console](const std::string& text) { lines->push_back(text); });
    }
    void TearDown() override { NSLogSetOutput(nullptr); }

    std::shared_ptr<std::vector<std::string>> console = std::make_shared<std::vector<std::string>>();
};

TEST_F(FormattedDescriptionTest, EachDescriptionIsBoundedWhileItIsWritten) {
    const size_t bound = NSLogDescriptionMaximumLength + 3;
    Id value = deepWideValue();

    std::string text = NSString::stringWithFormat("%@", value)->utf8();
    EXPECT_LE(text.size(), bound);
    EXPECT_GE(text.size(), NSLogDescriptionMaximumLength - 4 * (NSLogDescriptionMaximumDepth + 1));
    EXPECT_TRUE(text.ends_with("..."));
    EXPECT_NE(NSString::stringWithUTF8String(text), nullptr);  // no character cut in two

    // Each argument within its own bound, and the format goes on after a cut one.
    text = NSString::stringWithFormat("<%@> <%@> end", value, value)->utf8();
    EXPECT_LE(text.size(), 2 * bound + 8);
    EXPECT_EQ(count(text, "...>"), 2u);
    EXPECT_TRUE(text.ends_with("> end"));
    auto mutableText = NSMutableString::string();
    mutableText->appendFormat("%@", value);
    EXPECT_LE(mutableText->utf8().size(), bound);

    // Objects that hold values from outside write them into the same bounded text.
    Ref<NSError> error = NSError::errorWithDomain(ns("answer"), 1, nsdict({{"answer", value}}));
    EXPECT_LE(NSString::stringWithFormat("%@", error)->utf8().size(), bound);
    EXPECT_LE(error->description()->utf8().size(), 3 * bound);
    Ref<NSNotification> notification = NSNotification::notificationWithName(ns("n"), value, nsdict({{"v", value}}));
    EXPECT_LE(NSString::stringWithFormat("%@", notification)->utf8().size(), bound);
    EXPECT_LE(NSLogDescription(nsarray({error, notification}))->utf8().size(), bound);

    // Long text given to %@ is cut so too; C text given to %s is the program's own and stays whole.
    std::string letters(100000, 'a');
    EXPECT_EQ(NSString::stringWithFormat("%@", ns(letters))->utf8(), letters.substr(0, NSLogDescriptionMaximumLength) + "...");
    EXPECT_EQ(NSString::stringWithFormat("%@", letters)->utf8().size(), bound);
    EXPECT_EQ(NSString::stringWithFormat("%s", letters.c_str())->utf8(), letters);
    // Padded, the cut text is padded as a whole.
    EXPECT_EQ(NSString::stringWithFormat("%-6@|%6@|", ns("ab"), ns("cd"))->utf8(), "ab    |    cd|");
}

TEST_F(FormattedDescriptionTest, ALogLineIsBoundedWhateverItHolds) {
    Id value = deepWideValue();
    NSLog("%@", value);
    NSLog("%@ %@ %@ %@ %@ %@ %@ %@ %@ %@", value, value, value, value, value, value, value, value, value, value);
    NSLogWrite(std::string(1 << 20, 'x'));
    ASSERT_EQ(console->size(), 3u);
    EXPECT_LE((*console)[0].size(), NSLogDescriptionMaximumLength + 3);
    for (const std::string& line : *console) {
        EXPECT_LE(line.size(), NSLogLineMaximumLength + 3);
        EXPECT_TRUE(line.ends_with("...")) << line.substr(0, 80);
    }
    EXPECT_GT((*console)[1].size(), 3 * (NSLogDescriptionMaximumLength + 3));  // cut by the line's bound
}

}  // namespace
