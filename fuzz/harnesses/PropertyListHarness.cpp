// Property lists, XML and binary: whatever reads writes back, and reads back equal; where the direct XML
// reader takes a list, libplist reads the same list from it.
#include <cmath>

#include "fuzz/FuzzHarnesses.h"
#include "fuzz/harnesses/FuzzValues.h"
#include "Platform/Foundation/Foundation.h"
#include "Platform/Foundation/XMLPropertyListReader.h"

namespace {
constexpr const char* kPropertyListName = "property_list";

Id read(const Ref<NSData>& data, NSPropertyListMutabilityOptions options = NSPropertyListImmutable) {
    return NSPropertyListSerialization::propertyListWithData(data, options, nullptr, nullptr);
}

// The binary form shows the kinds of numbers, the exact seconds of dates and the order of entries.
Ref<NSData> binaryForm(const Id& plist) {
    return NSPropertyListSerialization::dataWithPropertyList(plist, NSPropertyListBinaryFormat_v1_0, nullptr);
}

// Where the direct XML reader takes the input, the general path (libplist) reads the same list from it.
void compareReaders(const Ref<NSData>& input, NSPropertyListMutabilityOptions options) {
    Id direct = readXMLPropertyListDirectly(input->view(), options);
    if (!direct) return;
    Ref<NSError> error;
    Id general = readPropertyListThroughLibplist(input, options, nullptr, &error);
    FUZZ_CHECK(general, kPropertyListName, "the direct XML reader took a list that libplist refuses: " + fuzzText(error));
    FUZZ_CHECK(direct->getClass() == general->getClass(), kPropertyListName,
               "the direct XML reader made a " + direct->className()->utf8() + " where libplist gives a " +
                   general->className()->utf8());
    Ref<NSData> directForm = binaryForm(direct), generalForm = binaryForm(general);
    FUZZ_CHECK(directForm && generalForm && directForm->isEqual(generalForm), kPropertyListName,
               "the direct XML reader read " + fuzzText(direct) + " where libplist reads " + fuzzText(general));
}
}  // namespace

int fuzzPropertyList(const uint8_t* data, size_t size) {
    Ref<NSData> input = NSData::dataWithBytes(data, size);
    compareReaders(input, static_cast<NSPropertyListMutabilityOptions>(size % 3));
    Ref<NSError> error;
    NSPropertyListFormat format{};
    Id plist = NSPropertyListSerialization::propertyListWithData(input, NSPropertyListImmutable, &format, &error);
    if (!plist) {
        FUZZ_CHECK(error && error->code() == NSPropertyListReadCorruptError, kPropertyListName, "nil without a read error");
        return 0;
    }
    FUZZ_CHECK(format == NSPropertyListBinaryFormat_v1_0 || format == NSPropertyListXMLFormat_v1_0, kPropertyListName,
               "no format");
    Id mutableList = read(input, NSPropertyListMutableContainersAndLeaves);
    FUZZ_CHECK(mutableList && fuzzEqualValues(mutableList, plist, 0), kPropertyListName, "the mutable reading differs");

    // Binary keeps everything: what was read writes and reads back equal (dates to the microsecond),
    // and from then on exactly equal. (libplist may lay out equal lists differently, so the bytes are
    // not compared.)
    Ref<NSData> binary = NSPropertyListSerialization::dataWithPropertyList(plist, NSPropertyListBinaryFormat_v1_0, &error);
    FUZZ_CHECK(binary, kPropertyListName, "what was read does not write in binary: " + fuzzText(error));
    Id back = read(binary);
    FUZZ_CHECK(back, kPropertyListName, "the binary form written does not read");
    FUZZ_CHECK(fuzzEqualValues(back, plist, 1e-6), kPropertyListName,
               "the binary round trip changed the list: " + fuzzText(plist) + " became " + fuzzText(back));
    Ref<NSData> again = NSPropertyListSerialization::dataWithPropertyList(back, NSPropertyListBinaryFormat_v1_0, nullptr);
    Id backAgain = again ? read(again) : nullptr;
    FUZZ_CHECK(backAgain && fuzzEqualValues(backAgain, back, 0), kPropertyListName,
               "a second binary round trip changed the list: " + fuzzText(back) + " became " + fuzzText(backAgain));

    // XML writes dates to the second and refuses those outside the years 0000 to 9999; what it writes
    // reads back and writes the same text again.
    Ref<NSData> xml = NSPropertyListSerialization::dataWithPropertyList(plist, NSPropertyListXMLFormat_v1_0, nullptr);
    FUZZ_CHECK((xml != nullptr) == NSPropertyListSerialization::propertyListIsValidForFormat(plist, NSPropertyListXMLFormat_v1_0),
               kPropertyListName, "writing XML and checking it disagree");
    if (xml) {
        Id fromXML = read(xml);
        FUZZ_CHECK(fromXML, kPropertyListName, "the XML written does not read: " + fuzzText(plist));
        FUZZ_CHECK(fuzzEqualValues(fromXML, plist, 1.0), kPropertyListName,
                   "the XML round trip changed the list: " + fuzzText(plist) + " became " + fuzzText(fromXML));
        Ref<NSData> xmlAgain = NSPropertyListSerialization::dataWithPropertyList(fromXML, NSPropertyListXMLFormat_v1_0, nullptr);
        FUZZ_CHECK(xmlAgain && xmlAgain->isEqual(xml), kPropertyListName, "a second XML round trip changed the text");
    }
    return 0;
}
