// The direct XML reader against the general path (libplist): what the direct reader takes, it reads
// exactly as the general path does; what it leaves alone, the general path reads as before.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "Platform/Foundation/Foundation.h"
#include "Platform/Foundation/XMLPropertyListReader.h"

namespace {

Ref<NSData> plistBytes(std::string_view text) { return NSData::dataWithBytes(text.data(), text.size()); }

// The binary form shows the kinds of numbers, the exact seconds of dates and the order of entries.
std::string binaryForm(const Id& plist) {
    auto data = NSPropertyListSerialization::dataWithPropertyList(plist, NSPropertyListBinaryFormat_v1_0, nullptr);
    return data ? std::string(data->view()) : "(not writable)";
}

// The classes of the objects, in the order of a walk, which the binary form does not show.
std::string classes(const Id& object) {
    std::string out = object->className()->utf8();
    if (auto dictionary = as<NSDictionary>(object)) {
        for (const auto& [key, value] : *dictionary) out += " " + classes(key) + ":" + classes(value);
    } else if (auto array = as<NSArray>(object)) {
        for (const Id& element : *array) out += " " + classes(element);
    }
    return "(" + out + ")";
}

constexpr NSPropertyListMutabilityOptions kOptions[] = {
    NSPropertyListImmutable, NSPropertyListMutableContainers, NSPropertyListMutableContainersAndLeaves};

}  // namespace

TEST(XMLPropertyListReader, ReadsWhatTheGeneralPathReads) {
    const std::string deep = [] {
        std::string text = "<plist>";
        for (int i = 0; i < 512; ++i) text += "<array>";
        text += "<true/>";
        for (int i = 0; i < 512; ++i) text += "</array>";
        return text + "</plist>";
    }();
    const std::string_view cases[] = {
        // A whole document with every kind of value.
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n"
        "\t<key>blob</key>\n\t<data>\n\tAAH/\n\t</data>\n"
        "\t<key>count</key>\n\t<integer>-42</integer>\n"
        "\t<key>flag</key>\n\t<true/>\n"
        "\t<key>list</key>\n\t<array>\n\t\t<integer>1</integer>\n\t\t<string>two</string>\n\t\t<dict/>\n\t</array>\n"
        "\t<key>name</key>\n\t<string>K\u00e9strel \u2713 \U0001F600</string>\n"
        "\t<key>ratio</key>\n\t<real>0.25</real>\n"
        "\t<key>when</key>\n\t<date>2014-05-13T10:00:00Z</date>\n"
        "</dict>\n</plist>\n",
        // No <plist> root; leaves as the root.
        "<dict><key>a</key><integer>1</integer></dict>",
        "<string>root</string>",
        "<plist><false/></plist>",
        "  <date>2001-01-01T00:00:00Z</date>",
        // Nesting, and an entry given twice (the later value, in the first place).
        "<array><dict><key>a</key><array><array><dict/></array><false/></array></dict><array/></array>",
        "<dict><key>a</key><integer>1</integer><key>b</key><true/><key>a</key><integer>2</integer></dict>",
        deep,
        // Entities, character references and CDATA; comments inside text and between elements.
        "<dict><key>&lt;k&gt;</key><string>&amp;&lt;&gt;&apos;&quot;&#65;&#x42;&#X43;&#xe9;&#x1F600;&#233;&#0065;</string></dict>",
        "<string>a<![CDATA[<b>&amp;]]>c<!-- no -->d&amp;</string>",
        "<array><string><![CDATA[]]></string><integer><![CDATA[42]]></integer><integer>1<!-- -->2</integer></array>",
        "<?xml version=\"1.0\"?><!-- c --><plist><!-- c --><array><?pi x=\"a ? b\"?><!-- c -->\n<true/></array>"
        "<!-- c --></plist><!-- end -->\n",
        // Empty forms.
        "<array><string/><integer/><real/><data/><date/><true/><false/><dict/><array/><string></string>"
        "<integer> </integer><real></real><data>\n</data><true> </true></array>",
        // Attributes and white space in tags.
        "<plist version=\"1.0\"><array a=\"1\"><string xml:space=\"preserve\"> x </string ><dict b=\"/\"/></array></plist>",
        "<array><true /><dict x='1'/><string>\r\n line\r\n</string></array>",
        // Numbers.
        "<array><integer>-0</integer><integer>+7</integer><integer> 12 \n</integer><integer>0</integer>"
        "<integer>9223372036854775807</integer><integer>-9223372036854775808</integer>"
        "<integer>18446744073709551615</integer><integer>-18446744073709551615</integer>"
        "<integer>9223372036854775808</integer><integer>+9223372036854775808</integer></array>",
        "<array><real>1.5</real><real>-0.25</real><real>1e10</real><real>2.5E-3</real><real>.5</real><real>5.</real>"
        "<real>+3.25</real><real>-0</real><real>7</real><real>1.7976931348623157e308</real><real>0.1</real></array>",
        // Dates, in the fields as they stand (30 February is 2 March).
        "<array><date>1969-12-31T23:59:59Z</date><date>0001-01-01T00:00:00Z</date><date>9999-12-31T23:59:59Z</date>"
        "<date>2016-02-29T12:00:00Z</date><date>2014-02-30T00:00:00Z</date><date> 1600-03-01T00:00:00Z \n</date></array>",
        // Data.
        "<array><data>AA==</data><data>AAA=</data><data>AAAA</data><data> QUJD\nREVG\n R0g= </data><data></data></array>",
    };
    for (std::string_view text : cases) {
        for (NSPropertyListMutabilityOptions options : kOptions) {
            Id direct = readXMLPropertyListDirectly(text, options);
            Ref<NSError> error;
            Id general = readPropertyListThroughLibplist(plistBytes(text), options, nullptr, &error);
            ASSERT_TRUE(direct) << text;
            ASSERT_TRUE(general) << text << ": " << error->description()->utf8();
            EXPECT_EQ(binaryForm(direct), binaryForm(general))
                << text << "\n" << direct->description()->utf8() << "\n" << general->description()->utf8();
            EXPECT_EQ(classes(direct), classes(general)) << text;
            NSPropertyListFormat format{};
            Id read = NSPropertyListSerialization::propertyListWithData(plistBytes(text), options, &format, nullptr);
            EXPECT_TRUE(read && read->isEqual(direct)) << text;
            EXPECT_EQ(format, NSPropertyListXMLFormat_v1_0);
        }
    }
}

TEST(XMLPropertyListReader, HandsOverWhatItDoesNotTake) {
    std::string tooDeep;
    for (int i = 0; i < 513; ++i) tooDeep += "<array>";
    for (int i = 0; i < 513; ++i) tooDeep += "</array>";
    const std::string_view cases[] = {
        // What libplist reads otherwise than XML does.
        "<string>&ampx;</string>", "<string>a &#x0x41;</string>", "<string>&#+65;</string>", "<string>x&</string>",
        "<integer>0x10</integer>", "<integer>010</integer>", "<integer>--5</integer>", "<integer>5 apples</integer>",
        "<integer>99999999999999999999</integer>", "<real>1e400</real>", "<real>nan</real>", "<real>0x1p3</real>",
        "<real>1.5 </real >x", "<data>AAH</data>", "<data>A=AA</data>", "<data>AA==AA==</data>", "<data>AA<!---->AA</data>",
        "<data>AA*A</data>", "<date>2014-13-01T00:00:00Z</date>", "<date></date>", "<date>2014-05-13T10:00:00.5Z</date>",
        "<date>2014-5-13T10:00:00Z</date>", "<date>2014-05-13T10:00:00Z            </date>", "<true>yes</true>",
        "<dict><key>a</key></dict>", "<dict><key>a</key><key>b</key></dict>", "<array><key>a</key></array>",
        "<dict><key/><string>x</string></dict>", "<dict><string>x</string></dict>", "<key>root</key>",
        "<!-->--><array/>--><true/>",
        // Not well-formed, or not a property list.
        "<string>x</string>trailing", "<plist><string>x</string>", "<plist/>     ", "<plist></plist>",
        "<dict></array>", "<array><set/></array>", "<string>a<b/>c</string>", "<dict a=\"<\"/>     ",
        "<!DOCTYPE plist [<!ENTITY e \"x\">]><string>&e;</string>", "<plist><plist><true/></plist></plist>",
        "\xEF\xBB\xBF<true/>", "<dict/ >   ", "<array><!-- open",
        // What the general path refuses: too short, a NUL, not UTF-8, U+0000 or a surrogate, too deep.
        "<true/>", std::string_view("<string>a\0b</string>", 20), "<string>\xff</string>", "<string>&#0;</string>",
        "<string>&#xD800;</string>", "<dict><key>\xc3</key><true/></dict>", tooDeep,
    };
    for (std::string_view text : cases) {
        for (NSPropertyListMutabilityOptions options : kOptions) {
            EXPECT_FALSE(readXMLPropertyListDirectly(text, options)) << text;
            // The public reading is the general path's.
            Ref<NSError> error, generalError;
            Id read = NSPropertyListSerialization::propertyListWithData(plistBytes(text), options, nullptr, &error);
            Id general = readPropertyListThroughLibplist(plistBytes(text), options, nullptr, &generalError);
            EXPECT_EQ(read != nullptr, general != nullptr) << text;
            if (read && general) {
                EXPECT_EQ(binaryForm(read), binaryForm(general)) << text;
            } else if (!read) {
                EXPECT_TRUE(error && generalError && error->isEqual(generalError)) << text;
            }
        }
    }
}
