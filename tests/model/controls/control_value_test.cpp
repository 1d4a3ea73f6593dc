/*
 * Runs the same checks over a table of ten kinds of control value, then tests by hand the cases
 * that a table cannot express. A row supplies the wire bytes as hex text, the expected property
 * list, XML and debug text, and two payloads; the fixture wraps the bytes in a CONTROL descriptor
 * and takes the parsed value out of it. From there the values go through bytes, property lists,
 * XML, copies and SET payloads, and the results are compared. Later tests cover refused input,
 * cursor movement, size limits, packed bit fields and concurrent use.
 */
#include "kelvane/model/controls/control_value.h"

#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kelvane/model/controls/array_value.h"
#include "kelvane/model/controls/bode_plot_value.h"
#include "kelvane/model/controls/control.h"
#include "kelvane/model/controls/linear_value.h"
#include "kelvane/model/controls/selector_value.h"
#include "kelvane/model/controls/time_values.h"
#include "kelvane/model/controls/utf8_value.h"
#include "kelvane/model/controls/vendor_value.h"
#include "tests/model/controls/descriptor_bytes.h"

namespace kelvane::test {
namespace {

using enum ControlValueType;
using ControlValue = AVB17221AEMControlDescriptorValue;
using Linear = AVB17221AEMControlDescriptorLinearValue;
using LinearSet = AVB17221AEMControlDescriptorLinearSet;
using Reference = AVB17221AEMLocalizedStringReference;
using Numbers = List<ControlNumber>;
using Dictionary = Plist::Dictionary;

// Reads a whole CONTROL and keeps just its value. The result is null both when the control has no
// value and when the value is not a T.
template <class T = ControlValue>
std::shared_ptr<T> valueOf(const std::string& type, const std::string& count, const std::string& details) {
  return std::dynamic_pointer_cast<T>(fromBytes<AVB17221AEMControl>(controlBytes(type, count, details))->value());
}

// Throws, and so fails the test, when the payload is refused or parses into another alternative
// than T.
template <class T>
T parsed(const ControlValue& value, const char* payload) {
  return std::get<T>(value.objectsForSetCommandValuesData(hex(payload)).value());
}

Dictionary point(double frequency, double magnitude, double phase) {
  return {{"frequency", frequency}, {"magnitude", magnitude}, {"phase", phase}};
}

// On the wire both numbers share 16 bits: the offset takes the upper 13 and the index the lower 3.
// 0021 is therefore offset 4, index 1, and ffff is offset 1fff, index 7.
Dictionary reference(int offset, int index) { return {{"offset", offset}, {"index", index}}; }

// The first three strings fill the matching places of controlBytes(). The payload must repeat the
// current part of the details, and the new payload must differ from it, because a copy is later
// expected to be unequal. Where the family has a fixed payload size, both need the same length.
struct Family {
  const char* name;
  std::string type;
  // What is counted depends on the family: linear entries, selector options, array elements or
  // plot points. The others have 1 here.
  std::string count;
  std::string details;
  const char* payload;     // The current one.
  const char* newPayload;  // Another.
  Dictionary dictionary;   // The first in the property list.
  const char* xml;         // The children of the first "value" element.
  // Null skips the comparison.
  const char* debugText;
};

// PayloadsParseIntoWhatEachFamilyHolds picks rows by position, so a new row belongs at the end. To
// read a row, take Linear: fffe, 0010, 0002, 0005 and 0007 are minimum -2, maximum 16, step 2,
// default 5 and current 7, followed by the units 0311 and the string 0009, which is offset 1,
// index 1.
const Family kFamilies[] = {
    {"Linear",
     "0002",
     "0001",
     "fffe 0010 0002 0005 0007 0311 0009",
     "0007",
     "ff00",
     {{"value_type", 2},
      {"minimum", -2},
      {"maximum", 16},
      {"step", 2},
      {"default", 5},
      {"current", 7},
      {"units", 0x0311},
      {"string", reference(1, 1)}},
     "string(localized_string(offset=0001 index=01)) units=0311 minimum=fffe maximum=0010 step=0002 current=0007 "
     "default=0005",
     "Linear Value:\n    Value Type: 0x0002\n    Minimum Value: -2\n    Maximum Value: 16\n    Step: 2\n"
     "    Current Value: 7\n    Default Value: 5\n    Unit: 0x0311\n    String: 1.1\n"},
    {"Selector",
     "0012",
     "0002",
     "3fc00000 c0000000 3fc00000 c0000000 0102",
     "3fc00000",
     "41200000",
     {{"value_type", 18}, {"current", 1.5}, {"default", -2}, {"options", Plist::Array{1.5, -2}}, {"units", 0x0102}},
     "units=0102 current=1.500000 default=-2.000000 options(option=1.500000 option=-2.000000)",
     "Selector Value:\n    Value Type: 0x0012\n    Current Value: 1.5\n    Default Value: -2\n    Unit: 0x0102\n"
     "    Options:\n        1.5\n        -2\n"},
    {"SelectorString",
     "0014",
     "0002",
     "0008 0010 0018 0021 0102",
     "0008",
     "0018",
     {{"value_type", 20},
      {"current", reference(1, 0)},
      {"default", reference(2, 0)},
      {"options", Plist::Array{reference(3, 0), reference(4, 1)}},
      {"units", 0x0102}},
     "units=0102 current(localized_string(offset=0001 index=00)) default(localized_string(offset=0002 index=00)) "
     "options(option(localized_string(offset=0003 index=00)) option(localized_string(offset=0004 index=01)))",
     nullptr},
    {"Array",
     "0015",
     "0003",
     "80 7f 01 00 00b0 ffff ff 02 03",
     "ff0203",
     "0405fa",
     {{"value_type", 21},
      {"minimum", -128},
      {"maximum", 127},
      {"step", 1},
      {"default", 0},
      {"units", 0xb0},
      {"string", reference(0x1fff, 7)},
      {"current_values", Plist::Array{-1, 2, 3}}},
     "units=00b0 minimum=80 maximum=7f step=01 default=00 current_values(current=ff current=02 current=03)",
     "Array Value:\n    Value Type: 0x0015\n    Minimum Value: -128\n    Maximum Value: 127\n    Step: 1\n"
     "    Default Value: 0\n    Unit: 0x00b0\n    String: 8191.7\n    Current Value:\n        -1\n        2\n"
     "        3\n"},
    {"UTF8",
     "001f",
     "0001",
     "61 c3a9 00",
     "61c3a9",
     "78797a7a",
     {{"value_type", 31}, {"current", "aé"}},
     "current=aé",
     "UTF8 String Value:\n    Value Type: 0x001f\n    String: aé\n"},
    {"BodePlot",
     "0020",
     "0002",
     "3f800000 40000000 40400000 40800000 40a00000 40c00000 40e00000 41000000 41100000 41200000 41300000 41400000 "
     "447a2000 c0500000 c2b40000 00*12",
     "447a2000 c0500000 c2b40000 00*12",
     "3f800000*6",
     {{"value_type", 32},
      {"minimum", point(1, 5, 9)},
      {"maximum", point(2, 6, 10)},
      {"step", point(3, 7, 11)},
      {"default", point(4, 8, 12)},
      {"current_values", Plist::Array{point(1000.5, -3.25, -90), point(0, 0, 0)}}},
     "minimum(bode_plot(frequency=1.000000 magnitude=5.000000 phase=9.000000)) "
     "maximum(bode_plot(frequency=2.000000 magnitude=6.000000 phase=10.000000)) "
     "step(bode_plot(frequency=3.000000 magnitude=7.000000 phase=11.000000)) "
     "default(bode_plot(frequency=4.000000 magnitude=8.000000 phase=12.000000)) "
     "current_values(bode_plot(frequency=1000.500000 magnitude=-3.250000 phase=-90.000000) "
     "bode_plot(frequency=0.000000 magnitude=0.000000 phase=0.000000))",
     "Bode Value:\n    Value Type: 0x0020\n    Minimum Value:\n    Maximum Value:\n    Step:\n    Default Value:\n"
     "    Current Value:\n"},
    {"SMPTETime",
     "0021",
     "0001",
     "0017 3b 09 1d 004f 1e 01 00",
     "0017 3b 09 1d 004f 1e 01 00",
     "0102 03 04 05 0607 08 00 02",
     {{"value_type", 33},
      {"hours", 23},
      {"minutes", 59},
      {"seconds", 9},
      {"frames", 29},
      {"subframes", 79},
      {"frames_per_second", 30},
      {"drop_frame", true},
      {"pull", false}},
     "hours=0017 minutes=3b seconds=09 frames=1d subframes=004f frames_per_second=1e drop_frame=01 pull=00",
     "SMPTE Time Value:\n    Value Type: 0x0021\n    Hours: 0023\n    Minutes: 59\n    Seconds: 09\n    Frames: 29\n"
     "    Subframes: 0079\n    Frames per Second: 30\n    Drop frame: 1\n    Pull: 00\n"},
    {"SampleRate",
     "0022",
     "0001",
     "2000bb80",
     "2000bb80",
     "00017700",
     {{"value_type", 34}, {"pull", 1}, {"base_frequency", 48000}},
     "pull=01 base_frequency=0000bb80",
     "Sampling Rate Value:\n    Pull: 0x1\n    Base Frequency: 0x0000bb80\n"},
    {"GPTPTime",
     "0023",
     "0001",
     "000100000002 59682f00",
     "000100000002 59682f00",
     "ffffffffffff 00000001",
     {{"value_type", 35}, {"gptp_seconds", 0x100000002}, {"gptp_nanoseconds", 1500000000}},
     "gptp_seconds=000100000002 gptp_nanoseconds=59682f00",
     "gPTP Value:\n    Value Type: 0x0023\n    Seconds: 4294967298\n    Nanoseconds: 1500000000\n"},
    {"Vendor",
     "3ffe",
     "0001",
     "0011223344556677 00000003 0aff00",
     "0aff00",
     "0102",
     {{"value_type", 0x3ffe}, {"vendor_eui64", 0x0011223344556677}, {"binary_blob", Bytes{0x0a, 0xff, 0x00}}},
     "vendor_eui64=0011223344556677 binary_blob=0aff00",
     "Vednor Defined Value:\n    Vendor EUI64: 0x0011223344556677\n    Binary Blob:  0aff00\n"},
};

// The members are initialised in the order of declaration, and the last two read family_, so it
// has to stay first.
class EveryFamily : public testing::TestWithParam<Family> {
 protected:
  const Family& family_ = GetParam();
  const Bytes descriptor_ = controlBytes(family_.type, family_.count, family_.details);
  const std::shared_ptr<ControlValue> value_ = valueOf(family_.type, family_.count, family_.details);
};

INSTANTIATE_TEST_SUITE_P(ControlValue, EveryFamily, testing::ValuesIn(kFamilies),
                         [](const auto& test) { return test.param.name; });

TEST_P(EveryFamily, ComesBackFromEveryForm) { expectRoundTrips(descriptor_); }

TEST_P(EveryFamily, HasItsStoredFormsAndText) {
  EXPECT_EQ(value_->plistRepresentation(), Plist(Plist::Array{Plist(family_.dictionary)}))
      << value_->plistRepresentation().description();

  XMLElement values = value_->xmlRepresentation();
  EXPECT_EQ(values.name, "values");
  // Linear values are written as a set, one "values" element inside another, so one level is taken
  // off. The temporary matters: the child is part of the element being assigned to and has to be
  // copied out first.
  if (isLinear(value_->controlValueType())) values = XMLElement(values.children.at(0));
  const XMLElement& element = values.children.at(0);
  EXPECT_EQ(element.name, "value");
  EXPECT_THAT(element.attribute("xsi:type"), testing::Pointee("T" + family_.type));
  EXPECT_EQ(outline(element), family_.xml);

  if (family_.debugText) {
    EXPECT_EQ(value_->debugLogStringWithIndentation(""), family_.debugText);
  }
}

// The order of the steps counts. The value goes from the old payload to the new one, must then
// ignore a short one, and finally returns to the old one, which makes it equal to the untouched
// copy again.
TEST_P(EveryFamily, TakesAPayloadThatItsCopyDoesNotSee) {
  const auto copy = value_->copy();
  value_->setCurrentValueData(hex(family_.newPayload));
  EXPECT_EQ(value_->currentValueData(), hex(family_.newPayload));
  EXPECT_EQ(copy->currentValueData(), hex(family_.payload));
  EXPECT_FALSE(*copy == *value_);

  // These two take payloads of varying length, so one byte less is still a valid payload for them.
  if (value_->controlValueType() == UTF8 || value_->controlValueType() == Vendor) return;
  Bytes payload = hex(family_.payload);
  EXPECT_EQ(value_->currentValueSize(), payload.size());
  // One byte short: parsing yields nothing, and setting leaves the new payload in place instead of
  // applying the part that is there.
  const ByteView tooShort = ByteView(payload).first(payload.size() - 1);
  EXPECT_FALSE(value_->objectsForSetCommandValuesData(tooShort));
  value_->setCurrentValueData(tooShort);
  EXPECT_EQ(value_->currentValueData(), hex(family_.newPayload));

  // A surplus byte at the end is ignored, so this restores the old payload.
  payload.push_back(0xee);
  value_->setCurrentValueData(payload);
  EXPECT_TRUE(*copy == *value_);
}

// A value that does not fit is not written in part. With one byte too few the result is 0, the
// cursor stays where it was, and the filler ee shows that not even the first fields were stored.
TEST_P(EveryFamily, WritesNothingWithoutRoomForAll) {
  const std::size_t size = hex(family_.details).size();
  EXPECT_EQ(value_->valuesSize(), size);
  Bytes room(size - 1, 0xee);
  ByteWriter cursor(room);
  EXPECT_EQ(value_->setValuesAtPointer(cursor), 0U);
  EXPECT_EQ(cursor.remaining(), size - 1);
  EXPECT_THAT(room, testing::Each(0xee));
}

TEST_P(EveryFamily, SurvivesDamage) {
  expectDamageIsHarmless(descriptor_);
  // The last byte of the UTF8 row is the terminating zero, and the text can be read without it.
  // The other rows lose a byte that they need, so the value is null while the signal fields in
  // front of it are still read.
  if (value_->controlValueType() == UTF8) return;
  const auto control = fromBytes<AVB17221AEMControl>(ByteView(descriptor_).first(descriptor_.size() - 1));
  EXPECT_EQ(control->value(), nullptr);
  EXPECT_EQ(control->signalOutput(), 6);
}

// The ten kinds follow one another in the same order from type 0 for linear values, from 10 for
// selectors and from 21 for arrays. Type 20, the string selector, lies between them and is not
// covered here.
TEST(ControlValue, EachNumericTypeHasTheWidthOfItsKind) {
  const int widths[] = {1, 1, 2, 2, 4, 4, 8, 8, 4, 8};
  for (int kind = 0; kind < 10; ++kind) {
    SCOPED_TRACE(kind);
    // Gives the bytes of that many numbers, the first beginning with c1, which sets the sign bit
    // in the signed and floating-point kinds. For kind 2, two bytes wide, five numbers are c1 and
    // nine zeros, so a linear entry has 10 + 4 = 14 bytes.
    const auto numbers = [&](int count) { return formatted("c1 00*%d ", count * widths[kind] - 1); };
    expectRoundTrips(
        controlBytes(formatted("%04x", kind), "0002", numbers(5) + " 0001 0002 " + numbers(5) + " 0003 0004"));
    expectRoundTrips(controlBytes(formatted("%04x", 10 + kind), "0001", numbers(3) + " 0001"));
    expectRoundTrips(controlBytes(formatted("%04x", 21 + kind), "0002", numbers(4) + " 0001 ffff " + numbers(2)));
  }
}

// The last byte in the array payload is surplus. In the text the bytes after the zero are not
// looked at, so ff does no harm there, whereas a zero in the vendor blob is ordinary data. The
// reference 0019 is 25 = 3 * 8 + 1, hence offset 3, index 1.
TEST(ControlValue, PayloadsParseIntoWhatEachFamilyHolds) {
  const auto value = [](std::size_t i) { return valueOf(kFamilies[i].type, kFamilies[i].count, kFamilies[i].details); };
  EXPECT_EQ(parsed<Numbers>(*value(0), "ffff"), Numbers{-1});
  EXPECT_EQ(parsed<ControlNumber>(*value(1), "41200000"), 10);
  EXPECT_EQ(parsed<Reference>(*value(2), "0019"), Reference(3, 1));
  EXPECT_EQ(parsed<Numbers>(*value(3), "fe 00 7f 55"), (Numbers{-2, 0, 127}));
  EXPECT_EQ(parsed<std::string>(*value(4), "6869 00 ff"), "hi");
  EXPECT_EQ(parsed<List<AVB17221AEMBodePlotEntry>>(*value(5), "00*12 3f800000 40000000 c0400000")[1],
            AVB17221AEMBodePlotEntry(1, 2, -3));
  EXPECT_EQ(
      parsed<std::shared_ptr<AVB17221AEMControlDescriptorSMPTETimeValue>>(*value(6), "00*5 0102 00*3")->subframes(),
      0x0102);
  EXPECT_EQ(parsed<AVB17221AEMSamplingRate>(*value(7), "2000ac44"), AVB17221AEMSamplingRate(1, 44100));
  EXPECT_EQ(parsed<CNgPTPTime>(*value(8), "800000000001 00000002"), CNgPTPTime(0x800000000001, 2));
  EXPECT_EQ(parsed<Bytes>(*value(9), "00 01"), hex("00 01"));
}

TEST(ControlValue, BuildsAPayloadWithOneNumberReplaced) {
  const auto set = valueOf("0001", "0003", "00*4 01 00*4 00*4 02 00*4 00*4 03 00*4");
  // 300 does not fit into a UINT8 and keeps its low byte, 300 - 256 = 44 = 2c. The second argument
  // is a position, so 3 is past the end of three values. The set itself is not changed, as the
  // last check shows.
  EXPECT_EQ(set->valuesDataWithNewNumberValue(300, 1), hex("01 2c 03"));
  EXPECT_EQ(set->valuesDataWithNewNumberValue(7, 3), std::nullopt);
  EXPECT_EQ(set->currentValueData(), hex("01 02 03"));

  const auto array = valueOf("0017", "0002", "00*12 0001 0002");
  EXPECT_EQ(array->valuesDataWithNewNumberValue(-1, 0), hex("ffff 0002"));
  EXPECT_EQ(array->valuesDataWithNewNumberValue(-1, 2), std::nullopt);

  // A selector has a single current value, so position 0 is the only one accepted, even without
  // options.
  const auto selector = valueOf("000d", "0000", "00*6");
  EXPECT_EQ(selector->valuesDataWithNewNumberValue(0x1234, 0), hex("1234"));
  EXPECT_EQ(selector->valuesDataWithNewNumberValue(0x1234, 1), std::nullopt);
}

TEST(ControlValue, RefusesStoredFormsOfTheWrongShapeOrType) {
  const Plist good = Dictionary{{"value_type", 3}, {"current", 9}};
  Linear value(LinearUInt8);
  // The refused forms are a dictionary outside a list, an empty list, two entries, an entry that
  // is no dictionary, and a selector type. Array(1, x) is a list of one x. After all of them the
  // value must still equal a new one.
  for (const Plist& entry : {good, Plist(Plist::Array{}), Plist(Plist::Array{good, good}), Plist(Plist::Array(1, 5)),
                             Plist(Plist::Array(1, Dictionary{{"value_type", 12}, {"current", 9}}))}) {
    EXPECT_FALSE(value.updateWithPlistEntry(entry)) << entry.description();
  }
  EXPECT_TRUE(value == Linear(LinearUInt8));
  // An entry of another linear type is accepted and changes the type: 3 is two bytes wide, so 9 is
  // written as 0009.
  EXPECT_TRUE(value.updateWithPlistEntry(Plist::Array(1, good)));
  EXPECT_EQ(value.currentValueData(), hex("0009"));

  // The type is hexadecimal in either case, behind one or more T or t in xsi:type, or without a
  // prefix in value_type. Another letter, no digits, the type of another family or another element
  // name is refused.
  const auto reads = [](const char* name, const char* attribute, const char* text) {
    XMLElement values("values");
    values.add({name}).setAttribute(attribute, text);
    return AVB17221AEMControlDescriptorUTF8Value().updateWithXML(values);
  };
  EXPECT_TRUE(reads("value", "xsi:type", "T001F"));
  EXPECT_TRUE(reads("value", "xsi:type", "tT1f"));
  EXPECT_TRUE(reads("value", "value_type", "1f"));
  EXPECT_FALSE(reads("value", "xsi:type", "X1f"));
  EXPECT_FALSE(reads("value", "xsi:type", "T"));
  EXPECT_FALSE(reads("value", "xsi:type", "T0020"));
  EXPECT_FALSE(reads("other", "xsi:type", "T001f"));
}

// All reads share one cursor, so a failed one that moved it would show in the count of 20 bytes
// left.
TEST(ControlValue, ReadingMovesTheCursorOnlyOnSuccess) {
  const Bytes bytes = hex("00*20");
  ByteReader cursor(bytes);
  EXPECT_EQ(Linear::create(cursor, SelectorInt16), nullptr);
  EXPECT_EQ(AVB17221AEMControlDescriptorArrayValue::create(cursor, 0, LinearInt8), nullptr);
  EXPECT_EQ(AVB17221AEMControlDescriptorSelectorStringValue::create(cursor, 0, SelectorUInt16), nullptr);
  // A UINT8 entry takes 5 + 4 = 9 bytes. Three need 27 and fail, two take 18 and leave 2.
  EXPECT_EQ(LinearSet::create(cursor, 3, LinearUInt8), nullptr);
  EXPECT_EQ(AVB17221AEMControlDescriptorUTF8Value::create(cursor, 21), nullptr);
  EXPECT_EQ(cursor.remaining(), 20U);
  EXPECT_EQ(LinearSet::create(cursor, 2, LinearUInt8)->numberOfValues(), 2U);
  EXPECT_EQ(cursor.remaining(), 2U);
}

TEST(LinearSet, ReadsNestedDictionariesButNoValueOfAnotherType) {
  const auto entry = [](int type, int current) {
    return Plist(Dictionary{{"value_type", type}, {"current", current}});
  };
  LinearSet set(LinearUInt8);
  EXPECT_TRUE(set.updateWithPlistEntry(Plist::Array{Plist::Array(1, entry(1, 4)), entry(1, 5)}));
  // The first entry would fit, but the second is of type 7, so the whole list is refused and 4 and
  // 5 remain.
  EXPECT_FALSE(set.updateWithPlistEntry(Plist::Array{entry(1, 6), entry(7, 7)}));
  EXPECT_EQ(set.currentValueData(), hex("04 05"));

  // The setter takes an entry of another type and a null, but neither is written or counted: two
  // entries of 9 bytes make 18.
  const auto wide = std::make_shared<Linear>(LinearUInt64);
  wide->setCurrentValue(9);
  set.setValues(set.values().appending(wide).appending(nullptr));
  EXPECT_EQ(set.currentValueData(), hex("04 05"));
  EXPECT_EQ(set.valuesSize(), 18U);

  // From XML, unlike from a property list, the foreign entry is no failure. It leaves one entry of
  // the set's own type with the current value 0, not 9.
  EXPECT_TRUE(set.updateWithXML({"values", {wide->xmlRepresentation()}}));
  EXPECT_EQ(set.currentValueData(), hex("00"));
}

TEST(LinearSet, AppliesAPayloadAsAWholeAndTellsObservers) {
  const auto set = valueOf<LinearSet>("0001", "0002", "00*18");
  std::vector<Bytes> seen;
  // The observer hangs on the first value but reads the whole set. It must see 07 07 in a single
  // call, so both values have to be stored before anyone is told.
  auto observation =
      set->values()[0]->observe(&Linear::currentValue, [&](const auto&) { seen.push_back(set->currentValueData()); });
  set->setCurrentValueData(hex("07 07"));
  EXPECT_THAT(seen, testing::ElementsAre(hex("07 07")));
  // Ends the observation before the thread starts, since the callback would otherwise append to a
  // vector without a lock.
  observation = {};

  // Writes pairs of equal bytes while the loop below reads. Two different bytes in one read would
  // mean that half a payload was visible. The thread is declared last and therefore joined before
  // the set goes away.
  const std::jthread writer([&] {
    for (std::uint8_t level = 0; level < 255; ++level) set->setCurrentValueData(Bytes(2, level));
  });
  for (int i = 0; i < 1000; ++i) {
    const Bytes payload = set->currentValueData();
    ASSERT_EQ(payload[0], payload[1]);
  }
}

TEST(ControlValue, TextAndBlobPayloadsHaveLimits) {
  AVB17221AEMControlDescriptorUTF8Value text;
  text.setCurrentValueData(hex("61*406"));
  // 406 bytes are the limit; a longer text is ignored and the previous one stays.
  text.setCurrentValueData(hex("62*407"));
  EXPECT_EQ(text.value(), std::string(406, 'a'));
  text.setCurrentValueData(hex("6869 00 78"));
  EXPECT_EQ(text.value(), "hi");
  // Two letters and the terminating zero.
  EXPECT_EQ(text.currentValueSize(), 3U);
  EXPECT_FALSE(text.objectsForSetCommandValuesData(hex("ff")));
  // ff is no valid UTF-8. Unlike a text that is too long, it clears the value.
  text.setCurrentValueData(hex("ff"));
  EXPECT_EQ(text.value(), std::nullopt);

  AVB17221AEMControlDescriptorVendorValue vendor;
  // With the eight bytes of the EUI and the four of the length, 394 bytes of blob come to 406 as
  // well.
  vendor.setCurrentValueData(hex("01*394"));
  vendor.setCurrentValueData(hex("02*395"));
  EXPECT_EQ(vendor.binaryBlob(), hex("01*394"));
  vendor.setCurrentValueData({});
  EXPECT_EQ(outline(vendor.valueXMLElement()), "vendor_eui64=0000000000000000");
}

TEST(ControlValue, StoredFormsLoseOnlyWhatTheyAlwaysHave) {
  // The step is about 0.0000001, which the six decimals in XML turn into zero. XML also has no
  // string for an array, so it comes back as ffff. The property list keeps both.
  const auto array = fromBytes<AVB17221AEMControl>(controlBytes("001d", "0000", "00*8 33d6bf95 00*4 0000 0009"));
  EXPECT_EQ(throughPlist(*array)->descriptorData(), array->descriptorData());
  EXPECT_EQ(throughXML(*array)->descriptorData(), controlBytes("001d", "0000", "00*16 0000 ffff"));

  // The drop-frame byte is 02. XML keeps the number, but the property list holds a boolean, which
  // comes back as 01.
  const auto time = fromBytes<AVB17221AEMControl>(controlBytes("0021", "0001", "00*8 02 00"));
  EXPECT_EQ(throughXML(*time)->descriptorData(), time->descriptorData());
  EXPECT_EQ(throughPlist(*time)->descriptorData(), controlBytes("0021", "0001", "00*8 01 00"));

  // Without options the dictionary names neither the current nor the default value, although the
  // current one was set.
  AVB17221AEMControlDescriptorSelectorValue selector(SelectorUInt8);
  selector.setCurrentValue(3);
  EXPECT_EQ(selector.valueDictionary(), Plist(Dictionary{{"value_type", 11}, {"units", 0}}));
}

// Plain comparison of floats would make a plot with a NaN unequal to its own copy. Here two NaNs
// count as equal, as do 0 and -0, and equal plots must also have equal hashes although their bits
// differ.
TEST(ControlValue, CopiesOfBodePlotsAreEqualWhateverTheyHold) {
  AVB17221AEMControlDescriptorBodePlotValue plot;
  plot.setCurrentValues({{std::numeric_limits<float>::quiet_NaN(), 0.0F, 1}});
  const auto copy = copyOf(plot);
  EXPECT_TRUE(*copy == plot);
  copy->setCurrentValues({{std::numeric_limits<float>::quiet_NaN(), -0.0F, 1}});
  EXPECT_TRUE(*copy == plot);
  EXPECT_EQ(copy->hash(), plot.hash());
}

TEST(ControlValue, PackedFieldsKeepOnlyTheirOwnBits) {
  Linear linear;
  // The multiplier is the high byte and the code the low one. Both must replace what was there:
  // merely adding bits to 0011 would give 0331.
  linear.setUnitType(0x0011);
  linear.setUnitMultiplier(0x03);
  linear.setUnitCode(0x20);
  EXPECT_EQ(linear.unitType(), 0x0320);

  AVB17221AEMControlDescriptorSamplingRateValue rate;
  rate.setSamplingRate(48000);
  // The pull has the top three bits. Of 9, binary 1001, they keep 1, which gives 20000000 above
  // the rate bb80.
  rate.setPull(9);
  EXPECT_EQ(rate.samplingRate(), 0x2000bb80U);

  AVB17221AEMControlDescriptorGPTPValue time;
  // Seconds have 48 bits on the wire, so the upper 16 are dropped by the setter and when a
  // property list is read.
  time.setGPTPTime({0xffff000000000001, 2});
  EXPECT_EQ(time.gPTPTime(), CNgPTPTime(1, 2));
  EXPECT_TRUE(time.updateWithValueDictionary(Dictionary{{"value_type", 35}, {"gptp_seconds", 0x0001000000000005}}));
  EXPECT_EQ(time.seconds(), 5U);
}

}  // namespace
}  // namespace kelvane::test
