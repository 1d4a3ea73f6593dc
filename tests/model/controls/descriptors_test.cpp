/*
 * Tests whole descriptors, such as CONTROL, MIXER and MATRIX, together with the values and lists
 * nested in them. A table of samples goes through the shared round-trip and damage checks and a
 * comparison of XML and debug text. The remaining tests build descriptors from hex text or setters
 * and look at what is written back: which offsets are followed, which counts are rewritten, what
 * is left out when a descriptor would grow beyond 508 bytes, and when a value has to go because
 * the type changed. The last ones also cover copies and the sources that a control finds in its
 * container.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kelvane/model/controls/array_value.h"
#include "kelvane/model/controls/bode_plot_value.h"
#include "kelvane/model/controls/control_block.h"
#include "kelvane/model/controls/matrix.h"
#include "kelvane/model/controls/mixer.h"
#include "kelvane/model/controls/selector_value.h"
#include "kelvane/model/controls/signal_combiner.h"
#include "kelvane/model/controls/signal_selector.h"
#include "kelvane/model/controls/signal_splitter.h"
#include "kelvane/model/controls/signal_transcoder.h"
#include "kelvane/model/controls/time_values.h"
#include "kelvane/model/controls/utf8_value.h"
#include "kelvane/model/core/configuration.h"
#include "kelvane/model/topology/audio_unit.h"
#include "kelvane/model/topology/jack.h"
#include "tests/model/controls/descriptor_bytes.h"
#include "tests/support/log_capture.h"

namespace kelvane::test {
namespace {

using Control = AVB17221AEMControl;
using Linear = AVB17221AEMControlDescriptorLinearValue;
using LinearSet = AVB17221AEMControlDescriptorLinearSet;
using Dictionary = Plist::Dictionary;
using testing::ElementsAre;
using testing::EndsWith;
using testing::IsEmpty;

std::uint16_t wordAt(const Bytes& bytes, std::size_t offset) {
  return ByteReader(ByteView(bytes).subspan(offset)).u16();
}

// Signals with default fields; one takes six zero bytes in a descriptor.
List<AVB17221AEMSignal> signals(std::size_t count) { return std::vector<AVB17221AEMSignal>(count); }

// The XML and the text are compared at their ends only, so a row can leave out the fields in front
// that other rows already cover.
struct Sample {
  const char* name;
  Bytes descriptor;
  const char* xmlKey;
  std::string xml;   // How the outline of its element ends.
  std::string text;  // How its debug text ends, without indentation.
};

const std::string kSignalXML = "signal_type=0014 signal_index=0005 signal_output=0006";
const std::string kSignalText = "Signal Type: 0x0014\nSignal Index: 0x0005\nSignal Output: 0x0006\n";
const std::string kSourcesXML = "sources(signal(" + kSignalXML + "))";
const std::string kRateXML = "values(value(pull=00 base_frequency=0000bb80))";
const std::string kRateText = "Values:\nSampling Rate Value:\nPull: 0x0\nBase Frequency: 0x0000bb80\n";
const std::string kRunXML = "(sub_signal_start=0007 sub_signal_count=0008 ";
const std::string kRunText = " Mapping:\nSub Signal Start: 0x0007\nSub Signal Count: 0x0008\n";
// Begins at offset 80: the signal, 4 outputs, one mapping and its offset 5c. That is 92, directly
// behind these six words, where the mapping 7, 8, 9 follows.
const std::string kSplitting = "0014 0005 0006 0004 0001 005c 0007 0008 0009";
// Here the count and offset of the mappings come first, then the offset and count of the sources.
// The mapping is at 58, which is 88, and takes six bytes, so the source is at 5e, which is 94.
const std::string kCombining = "0001 0058 005e 0001 0007 0008 0009 0014 0005 0006";

// In c022 the upper two bits are flags and 22 is the type, a sampling rate. In the other rows the
// offsets point directly behind the fixed fields or the list before them, since a gap would not
// come back from a round trip.
std::vector<Sample> samples() {
  return {
      {"Control", controlBytes("c022", "0001", "0000bb80"), "control",
       "block_latency=00000001 control_latency=00000002 control_domain=0003 control_type=90e0f00000000004 "
       "control_value_type=c022 reset_time=000003e8 " +
           kSignalXML + " " + kRateXML,
       "Block Latency: 1\nControl Latency: 2\nControl Domain: 0x0003\nControl Type: 0x90e0f00000000004\n"
       "Control Value Type: 0xc022\nReset Time: 1000us\n" +
           kSignalText + kRateText},
      {"ControlBlock", hex("0025 0000 4761696e 00*60 ffff 0000 0000 0009 0014 0005 0006"), "control_block",
       "final_control_index=0009 controls " + kSignalXML,
       "Number of Controls: 0x0000\nBase Control: 0x0000\nFinal Control Index: 0x0009\n" + kSignalText + "Controls:\n"},
      {"Transcoder", blockBytes("0023", "0022 0064 0001 0014 0005 0006 0102030405060708 0000bb80"), "signal_transcoder",
       "control_value_type=0022 " + kSignalXML + " transcoder_type=0102030405060708 " + kRateXML,
       "Control Value Type: 0x0022\n" + kSignalText + kRateText},
      {"Mixer", blockBytes("001c", "8002 0058 0001 005e 0014 0005 0006" + kEntry), "mixer",
       "control_value_type=8002 " + kSourcesXML +
           " values(values(value(string(localized_string(offset=1fff index=07)) units=0000 minimum=fffe maximum=0010 "
           "step=0002 current=0007 default=0005)))",
       "Value Detail:\nLinear Value:\nValue Type: 0x0002\nMinimum Value: -2\nMaximum Value: 16\nStep: 2\n"
       "Current Value: 7\nDefault Value: 5\nUnit: 0x0000\nString: 8191.7\n"},
      {"Matrix", matrixBytes("001f", "0001", "6869 00"), "matrix",
       "control_type=90e0f00000000004 control_value_type=001f width=0002 height=0001 "
       "values(values(value(current=hi))) sources",
       "Width: 0x0002\nHeight: 0x0001\nNumber of Source: 0x0000\nBase Source: 0x0000\nValue Details:\n"
       "UTF8 String Value:\nValue Type: 0x001f\nString: hi\nSources:\n"},
      {"MatrixSignal", hex("001e 0000 0001 0008 0014 0005 0006"), "matrix_signal",
       "signals(signal(" + kSignalXML + "))", "Signals:\nSignal:\n" + kSignalText},
      {"Selector", blockBytes("001b", "0060 0001 0007 0008 0009 000a 000b 000c 0014 0005 0006"), "signal_selector",
       "current_signal_type=0007 current_signal_index=0008 current_signal_output=0009 default_signal_type=000a "
       "default_signal_index=000b default_signal_output=000c " +
           kSourcesXML,
       "Default Signal Output: 0x000c\nSources:\nSignal:\n" + kSignalText},
      {"Splitter", blockBytes("001f", kSplitting), "signal_splitter",
       kSignalXML + " number_of_outputs=0004 mapping(splitter_mapping" + kRunXML + "output_index=0009))",
       "Number of Outputs: 0x0004\nMap:\nSignal Splitter" + kRunText + "Output Index: 0x0009\n"},
      {"Demultiplexer", blockBytes("0021", kSplitting), "signal_demultiplexer",
       "mapping(demultiplexer_mapping" + kRunXML + "output_index=0009))",
       "Signal Demultiplexer" + kRunText + "Output Index: 0x0009\n"},
      {"Combiner", blockBytes("0020", kCombining), "signal_combiner",
       kSourcesXML + " mapping(combiner_mapping" + kRunXML + "input_index=0009))",
       "Sources:\nSignal:\n" + kSignalText + "Map:\nSignal Combiner" + kRunText + "Input Index: 0x0009\n"},
      {"Multiplexer", blockBytes("0022", kCombining), "signal_multiplexer",
       "mapping(multiplexer_mapping" + kRunXML + "input_index=0009))",
       "Signal Multiplexer" + kRunText + "Input Index: 0x0009\n"},
  };
}

class EveryDescriptor : public testing::TestWithParam<Sample> {};

INSTANTIATE_TEST_SUITE_P(Controls, EveryDescriptor, testing::ValuesIn(samples()),
                         [](const auto& test) { return test.param.name; });

TEST_P(EveryDescriptor, ComesBackFromEveryForm) { expectRoundTrips(GetParam().descriptor); }

TEST_P(EveryDescriptor, SurvivesDamage) { expectDamageIsHarmless(GetParam().descriptor); }

TEST_P(EveryDescriptor, NamesEachField) {
  const auto object = objectFor(GetParam().descriptor);
  ASSERT_TRUE(object->updateWithDescriptor(GetParam().descriptor));
  const XMLElement element = object->xmlRepresentation();
  EXPECT_EQ(element.name, GetParam().xmlKey);
  EXPECT_THAT(outline(element), EndsWith(GetParam().xml));

  std::string text;
  // Leaves out the spaces that start a line. The text still ends with the line break after one was
  // skipped, so a whole run of them goes.
  for (const char character : object->debugLogStringWithIndentation("")) {
    if (character != ' ' || !text.ends_with('\n')) text += character;
  }
  EXPECT_THAT(text, EndsWith(GetParam().text));
}

// The values offset 6e is 110, six bytes behind the fixed fields, and the ee bytes between them
// must be skipped. They are not written again: the offset becomes 68 and the length 104 + 14 =
// 118.
TEST(Control, FollowsValuesOffsetAndKeepsItsFlags) {
  const auto control = fromBytes<Control>(
      blockBytes("001a", "8002 90e0f00000000004 000003e8 006e 0001 0014 0005 0006 eeeeeeeeeeee" + kEntry));
  EXPECT_TRUE(control->isReadOnly());
  EXPECT_FALSE(control->isUnknownValue());
  const auto value = std::dynamic_pointer_cast<LinearSet>(control->value())->values().front();
  EXPECT_EQ(value->minValue(), -2);
  EXPECT_EQ(value->currentValue(), 7);
  EXPECT_EQ(control->descriptorData().size(), 118U);
  EXPECT_EQ(control->descriptorData(), controlBytes("8002", "0001", kEntry));
  for (const auto& other : {throughPlist(*control), throughXML(*control), control->copy()}) {
    EXPECT_TRUE(*other == *control);
  }

  // Setting a type leaves the flags alone. The read-only bit 8000 from the descriptor, the unknown
  // bit 4000 and type 9 make c009.
  control->setControlValueType(ControlValueType::LinearDouble);
  control->setUnknownValue(true);
  EXPECT_EQ(control->internalControlValueType(), 0xc009);
}

// The value is copied on its way in, and again with the control. Neither the change to "b" on the
// original nor the "c" set through the copied control reaches the "a" held here.
TEST(Control, OwnsACopyOfItsValue) {
  Control control;
  control.setControlValueType(ControlValueType::UTF8);
  const auto text = std::make_shared<AVB17221AEMControlDescriptorUTF8Value>("a");
  control.setValue(text);
  text->setValue("b");
  copyOf(control)->value()->setCurrentValueData(hex("63"));
  EXPECT_EQ(control.value()->currentValueData(), hex("61"));
}

TEST(Control, CountsOnlyWhatItWrites) {
  // A UINT8 entry has 9 bytes. 45 of them behind 104 bytes would make 509, one more than a
  // descriptor may have, so 44 are written and the count is lowered to match.
  EXPECT_EQ(fromBytes<Control>(controlBytes("0001", "002d", "01*405"))->descriptorData(),
            controlBytes("0001", "002c", "01*396"));
  // A matrix has 102 bytes in front of its values, so 45 entries still fit: 102 + 405 = 507.
  EXPECT_EQ(fromBytes<AVB17221AEMMatrix>(matrixBytes("0001", "002e", "01*414"))->descriptorData(),
            matrixBytes("0001", "002d", "01*405"));
  // The terminating zero is added when writing: 104 + 403 + 1 = 508. One letter more cannot fit,
  // and since a text is not cut like a list of entries, the value is left out and the count is 0.
  EXPECT_EQ(fromBytes<Control>(controlBytes("001f", "0001", "61*403"))->descriptorData().size(), 508U);
  EXPECT_EQ(fromBytes<Control>(controlBytes("001f", "0001", "61*404"))->descriptorData(),
            controlBytes("001f", "0000", ""));

  const std::string transcoder = "001f 0064 0000 00*6 ff*8 ";
  EXPECT_EQ(fromBytes<AVB17221AEMSignalTranscoder>(blockBytes("0023", transcoder + "61*404"))->descriptorData(),
            blockBytes("0023", transcoder));
}

// The count field has 16 bits, in which 65536 becomes 0. A check made on the narrowed count would
// see an empty list and let all the numbers through, so the control must end after its 104 fixed
// bytes.
TEST(Control, ListsOf65536EntriesAreNotTakenForEmptyOnes) {
  const auto array = std::make_shared<AVB17221AEMControlDescriptorArrayValue>(ControlValueType::ArrayUInt8);
  array->setCurrentValues(std::vector<ControlNumber>(65536));
  const auto selector = std::make_shared<AVB17221AEMControlDescriptorSelectorValue>(ControlValueType::SelectorUInt8);
  selector->setOptions(std::vector<ControlNumber>(65536));
  const auto plot = std::make_shared<AVB17221AEMControlDescriptorBodePlotValue>();
  plot->setCurrentValues(std::vector<AVB17221AEMBodePlotEntry>(65536));
  for (const auto& value : ObjectList<AVB17221AEMControlDescriptorValue>{array, selector, plot}) {
    Control control;
    control.setControlValueType(value->controlValueType());
    control.setValue(value);
    EXPECT_GT(value->valuesSize(), 65536U);
    EXPECT_EQ(control.descriptorData().size(), 104U);
  }
}

TEST(Control, TakesNoValueFromLengthsThatWouldWrap) {
  // The blob length plus the 12 bytes before the blob is 100000004 in hexadecimal, which would
  // shrink to 4 in 32 bits and seem to fit.
  EXPECT_EQ(fromBytes<Control>(controlBytes("3ffe", "0001", "00*8 fffffff8 00*8"))->value(), nullptr);
  Bytes text = controlBytes("001f", "0001", "61 00");
  // Byte 95 is the low half of the values offset. 107 lies one past the end of these 106 bytes, so
  // an unsigned subtraction of the two would yield a huge remainder.
  text[95] = 107;
  EXPECT_EQ(fromBytes<Control>(text)->value(), nullptr);
}

// The same control is reused on purpose, so that there is an old value which could wrongly survive
// a change of type by descriptor, XML, setter or property list.
TEST(Control, NeverKeepsAValueOfAnotherType) {
  const Bytes linear = controlBytes("0002", "0001", kEntry);
  const auto control = fromBytes<Control>(linear);
  // Type 24 has no value class here, so nothing is read from the 20 bytes and the count is written
  // as 0.
  control->updateWithDescriptor(controlBytes("0024", "0001", "00*20"));
  EXPECT_EQ(control->value(), nullptr);
  EXPECT_EQ(control->descriptorData(), controlBytes("0024", "0000", ""));

  control->updateWithDescriptor(linear);
  // An update that does not mention the type keeps the value; one that names another type drops
  // it, even without bringing a new one.
  control->updateWithXML({"control", {{"reset_time", "1"}}});
  EXPECT_NE(control->value(), nullptr);
  control->updateWithXML({"control", {XMLElement("control_value_type", "0003")}});
  EXPECT_EQ(control->value(), nullptr);

  control->updateWithDescriptor(linear);
  control->setControlValueType(ControlValueType::LinearUInt8);
  EXPECT_EQ(control->descriptorData(), controlBytes("0001", "0000", ""));

  // The list entry is a selector of type 17, but the control is told 11. The result is a blank
  // selector of type 11, with nothing taken from the entry.
  const Plist wide = Plist::Array(1, Dictionary{{"value_type", 17}, {"current", 5}, {"options", Plist::Array{5, 6}}});
  control->updateWithPlistEntry(Dictionary{{"control_value_type", 11}, {"values", wide}});
  EXPECT_TRUE(*control->value() == AVB17221AEMControlDescriptorSelectorValue(ControlValueType::SelectorUInt8));

  // The bytes are the same both times. Only the type changes, from linear to a selector, and the
  // mixer then has no value.
  const auto mixer = fromBytes<AVB17221AEMMixer>(blockBytes("001c", "0002 0058 0000 0058" + kEntry));
  mixer->updateWithDescriptor(blockBytes("001c", "000c 0058 0000 0058" + kEntry));
  EXPECT_EQ(mixer->value(), nullptr);
}

// Read again from bytes that cut the value short, or end before its offset, a descriptor has no value.
TEST(Control, HasNoValueOnceOneFailsToRead) {
  const struct {
    Bytes bytes;
    bool (*hasValue)(const AVB17221AEMModelObject& object);
  } cases[] = {
      {controlBytes("0002", "0001", kEntry),
       [](const AVB17221AEMModelObject& object) { return dynamic_cast<const Control&>(object).value() != nullptr; }},
      {blockBytes("0023", "0002 0064 0001 0014 0005 0006 0102030405060708" + kEntry),
       [](const AVB17221AEMModelObject& object) {
         return dynamic_cast<const AVB17221AEMSignalTranscoder&>(object).value() != nullptr;
       }},
      {blockBytes("001c", "0002 0058 0000 0058" + kEntry),
       [](const AVB17221AEMModelObject& object) {
         return dynamic_cast<const AVB17221AEMMixer&>(object).value() != nullptr;
       }},
  };
  for (const auto& [bytes, hasValue] : cases) {
    // The first length lacks the last byte of the value. 82 ends right behind the control value
    // type at offset 80, so the type is known but the offset is not.
    for (const std::size_t length : {bytes.size() - 1, std::size_t{82}}) {
      const auto object = objectFor(bytes);
      // The object is read whole first, so that it has a value to lose.
      ASSERT_TRUE(object->updateWithDescriptor(bytes));
      ASSERT_TRUE(hasValue(*object));
      EXPECT_TRUE(object->updateWithDescriptor(ByteView(bytes).first(length)));
      EXPECT_FALSE(hasValue(*object)) << object->objectLogName() << " of " << length;
    }
  }
}

// Such a value is treated as none when writing: the bytes and the property list are those of a new
// control.
TEST(Control, WritesNoValueWhoseClassDoesNotTakeItsType) {
  Control control;  // Of type 0, as is a time that was never given its own.
  control.setValue(std::make_shared<AVB17221AEMControlDescriptorGPTPValue>());
  EXPECT_EQ(control.descriptorData(), Control().descriptorData());
  EXPECT_EQ(control.plistRepresentation(), Control().plistRepresentation());
}

// A single linear value has the same bytes as a set with one entry, and reading always makes a
// set. The lone control therefore equals the original only after a trip through a stored form.
TEST(Control, ReadsALoneLinearValueBackAsASetOfOne) {
  const auto original = fromBytes<Control>(controlBytes("0002", "0001", kEntry));
  const auto lone = copyOf(*original);
  lone->setValue(std::dynamic_pointer_cast<LinearSet>(original->value())->values().front());
  EXPECT_EQ(lone->descriptorData(), controlBytes("0002", "0001", kEntry));
  EXPECT_TRUE(*throughPlist(*lone) == *original);
  EXPECT_TRUE(*throughXML(*lone) == *original);
}

TEST(Control, ReadsXMLValuesBeforeTheirTypeButNotWithoutIt) {
  const auto original = fromBytes<Control>(controlBytes("0002", "0001", kEntry));
  XMLElement element = original->xmlRepresentation();
  // Puts the values in front of the type. The reader has to find the type first, whatever the
  // order of the elements, since it decides which class reads the values.
  std::ranges::reverse(element.children);
  Control reversed;
  reversed.updateWithXML(element);
  EXPECT_TRUE(reversed == *original);

  std::erase_if(element.children, [](const XMLElement& child) { return child.name == "control_value_type"; });
  Control untyped;
  untyped.updateWithXML(element);
  EXPECT_EQ(untyped.value(), nullptr);
}

// The three words of the signal may be absent at the end. If even one of them is lacking, the
// signal counts as absent and is written as ffff 0000 0000.
TEST(ControlBlock, HasNoSignalInOlderForms) {
  const std::string header = "0025 0000 00*64 ffff 0002 0004 0005 ";
  for (const char* rest : {"", "0014 0005"}) {
    EXPECT_EQ(fromBytes<AVB17221AEMControlBlock>(hex(header + rest))->descriptorData(), hex(header + "ffff 0000 0000"));
  }

  const auto block = fromBytes<AVB17221AEMControlBlock>(hex(header + "0014 0005 0006"));
  // An index without a signal type is no signal either, so 3 is ignored. The other fields not
  // named fall back to 0, and the number of controls follows the list.
  block->updateWithPlistEntry(Dictionary{{"signal_index", 3}, {"controls", Plist::Array(3, Dictionary())}});
  EXPECT_EQ(block->descriptorData(), hex("0025 0000 00*64 ffff 0003 0000 0000 ffff 0000 0000"));
  // A control is numbered from its place in the list.
  EXPECT_EQ(block->controls()[2]->descriptorIndex(), 2);

  block->setSignalType(DescriptorType::AudioUnit);
  block->updateWithXML({"control_block", {XMLElement("signal_index", "3")}});
  EXPECT_EQ(block->signalType(), DescriptorType::Invalid);
  EXPECT_EQ(block->signalIndex(), 0);
}

// In the older form the value is at 5c, which is 92, the place of the eight bytes of the
// transcoder type. That type is then all ones, and writing moves the value to 64, which is 100.
// The flag 8000 is not taken from the bytes and not written to them or to the property list, but a
// copy keeps it.
TEST(Transcoder, HasNoTypeInOlderFormsAndNeverWritesItsFlags) {
  const auto transcoder =
      fromBytes<AVB17221AEMSignalTranscoder>(blockBytes("0023", "8002 005c 0001 0014 0005 0006" + kEntry));
  EXPECT_FALSE(transcoder->isReadOnly());
  transcoder->setReadOnly(true);
  EXPECT_EQ(transcoder->descriptorData(), blockBytes("0023", "0002 0064 0001 0014 0005 0006 ff*8" + kEntry));
  EXPECT_EQ(transcoder->plistRepresentation()["control_value_type"], Plist(2));
  EXPECT_TRUE(copyOf(*transcoder)->isReadOnly());

  // The offset 258 is 600, far behind the fixed fields. The bytes there are zeros, so the current
  // value 7 shows that the value read before is still held.
  transcoder->updateWithDescriptor(blockBytes("0023", "0002 0258 0001 00*6 01*8 00*600"));
  EXPECT_EQ(transcoder->value()->currentValueData(), hex("0007"));
  // XML takes the flags along with the type, hence 4002. The property list supplies just the type
  // 1 from 8001, and the 4000 already set stays, which makes 4001. Neither names a transcoder
  // type, so both reset it to all ones.
  transcoder->updateWithXML({"signal_transcoder", {XMLElement("control_value_type", "4002")}});
  EXPECT_EQ(transcoder->internalControlValueType(), 0x4002);
  EXPECT_EQ(transcoder->transcoderType(), ~std::uint64_t{0});
  transcoder->updateWithPlistEntry(Dictionary{{"control_value_type", 0x8001}});
  EXPECT_EQ(transcoder->internalControlValueType(), 0x4001);
  EXPECT_EQ(transcoder->transcoderType(), ~std::uint64_t{0});
}

// The count means options in a selector, elements in an array and points in a plot. The selector
// 0b with count 3, for example, has current 1, default 2, the options 1, 2 and 3, and the units.
TEST(Matrix, CountsEntriesAndReadsEachOfItsTypesBack) {
  expectRoundTrips(matrixBytes("0002", "0002", kEntry + kEntry));
  expectRoundTrips(matrixBytes("000b", "0003", "01 02 01 02 03 0000"));
  expectRoundTrips(matrixBytes("0014", "0002", "0008 0010 0008 0010 0000"));
  expectRoundTrips(matrixBytes("0016", "0002", "00 ff 01 00 0000 ffff 05 06"));
  expectRoundTrips(matrixBytes("0020", "0002", "3f800000*18"));
  expectRoundTrips(matrixBytes("3ffe", "0001", "0011223344556677 00000002 abcd"));
  expectDamageIsHarmless(matrixBytes("0002", "0002", kEntry + kEntry));

  // Linear entries become separate values. A vendor value is read as one even with a count of 0,
  // and a sampling rate is not a type that a matrix takes.
  EXPECT_EQ(fromBytes<AVB17221AEMMatrix>(matrixBytes("0002", "0002", kEntry + kEntry))->values().size(), 2U);
  EXPECT_EQ(fromBytes<AVB17221AEMMatrix>(matrixBytes("3ffe", "0000", "00*12"))->values().size(), 1U);
  EXPECT_THAT(fromBytes<AVB17221AEMMatrix>(matrixBytes("0022", "0001", "0000bb80"))->values(), IsEmpty());
}

// The sources come from a property list, so the matrix cannot know their final indexes yet and
// reports 0 of them. Renumbering hands out 5 and 6, after which the count at offset 98 is 2 and
// the base index at 100 is 5.
TEST(Matrix, NamesItsSignalsOnceRenumbered) {
  const auto matrix = std::make_shared<AVB17221AEMMatrix>();
  const Plist source = Dictionary{{"signals", Plist::Array(1, Dictionary{{"signal_output", 3}})}};
  matrix->updateWithPlistEntry(Dictionary{{"sources", Plist::Array(2, source)}});
  EXPECT_EQ(matrix->numberOfSources(), 0);
  NextIndexes next{{DescriptorType::MatrixSignal, 5}};
  matrix->renumberDescriptorWithNextIndexes(next);
  EXPECT_EQ(wordAt(matrix->descriptorData(), 98), 2);
  EXPECT_EQ(wordAt(matrix->descriptorData(), 100), 5);
  EXPECT_EQ(matrix->sources()[1]->descriptorData(), hex("001e 0006 0001 0008 0000 0000 0003"));
}

// The value goes behind the sources and keeps its room, so the list of sources is what gets cut.
// The lengths are 88 + 68 * 6 + 9 = 505 and 88 + 61 * 6 + 44 = 498. With a selector type neither a
// source nor a value is written, which leaves the 88 fixed bytes.
TEST(Mixer, WritesAsManySourcesAsItsValueLeavesRoomFor) {
  const struct {
    ControlValueType type;
    int sources;
    std::size_t length;
  } cases[] = {{ControlValueType::LinearUInt8, 68, 505},
               {ControlValueType::LinearDouble, 61, 498},
               {ControlValueType::SelectorInt16, 0, 88}};
  for (const auto& [type, sources, length] : cases) {
    // A new capture for each case, because the match below allows exactly one line.
    const LogCapture log;
    AVB17221AEMMixer mixer;
    mixer.setControlValueType(type);
    mixer.setValue(std::make_shared<Linear>(type));
    mixer.setSources(signals(70));
    const Bytes bytes = mixer.descriptorData();
    EXPECT_EQ(bytes.size(), length);
    EXPECT_EQ(wordAt(bytes, 84), sources);
    // The values offset must follow the number of sources written, not the 70 that were set.
    EXPECT_EQ(wordAt(bytes, 86), 88 + 6 * sources);
    EXPECT_THAT(log.lines(),
                ElementsAre(formatted("Mixer Descriptor 0x0000 has too many sources (70 > %d) truncating", sources)));
  }
  EXPECT_THAT(AVB17221AEMMixer().debugLogStringWithIndentation(""), EndsWith("Value Detail:\n            NO VALUE\n"));
}

// The limit is the number of six-byte entries that fit into 508 bytes. A matrix signal has 8 bytes
// in front of them: 83 signals end at 506, and one more would end at 512. The expected lines
// follow the order in which the descriptors are written.
TEST(SignalProcessing, LongListsAreCutWithALineInTheLog) {
  const LogCapture log;
  AVB17221AEMMatrixSignal matrixSignal;
  matrixSignal.setDescriptorIndex(0x1b);
  matrixSignal.setSignals(signals(90));
  EXPECT_EQ(matrixSignal.descriptorData(), hex("001e 001b 0053 0008 00*498"));

  AVB17221AEMSignalSelector selector;
  selector.setSources(signals(69));
  EXPECT_EQ(selector.descriptorData().size(), 504U);

  AVB17221AEMSignalDemultiplexer demultiplexer;
  demultiplexer.setMap(std::vector<AVB17221AEMSignalDemultiplexerMapping>(70));
  EXPECT_EQ(demultiplexer.descriptorData().size(), 506U);

  AVB17221AEMSignalCombiner combiner;
  combiner.setMap(std::vector<AVB17221AEMSignalCombinerMapping>(60));
  combiner.setSources(signals(12));
  // Mappings get their room first: 88 + 60 * 6 = 448, which is 1c0, and the 60 bytes left hold 10
  // sources.
  EXPECT_EQ(toBytes(ByteView(combiner.descriptorData()).subspan(80)), hex("003c 0058 01c0 000a 00*420"));

  AVB17221AEMSignalMultiplexer multiplexer;
  multiplexer.setMap(std::vector<AVB17221AEMSignalMultiplexerMapping>(75));
  multiplexer.setSources(signals(2));
  // Here 70 mappings fill the descriptor up to 508, which is 1fc. No source fits, but the offset
  // is written all the same.
  EXPECT_EQ(toBytes(ByteView(multiplexer.descriptorData()).subspan(80)), hex("0046 0058 01fc 0000 00*420"));

  EXPECT_THAT(log.lines(),
              ElementsAre("Matrix Signal Descriptor 0x001b has too many signals (90 > 83) truncating",
                          "Signal Selector Descriptor 0x0000 has too many sources (69 > 68) truncating",
                          "Signal Demultiplexor Descriptor 0x0000 has too many mappings (70 > 69) truncating",
                          "Signal Combiner Descriptor 0x0000 has too many sources (12 > 10) truncating",
                          "Signal Multiplexer Descriptor 0x0000 has too many mappings (75 > 70) truncating",
                          "Signal Multiplexer Descriptor 0x0000 has too many sources (2 > 0) truncating"));
}

// The objects are made from the type alone and never read the sample, so this compares fields that
// still have their defaults.
TEST(SignalProcessing, ACopyOfANewObjectEqualsIt) {
  for (const Sample& sample : samples()) {
    const auto object = objectFor(sample.descriptor);
    EXPECT_TRUE(*object->copy() == *object) << sample.name;
  }
}

TEST(SignalProcessing, SourcesDependOnTheContainer) {
  const Plist one = Plist::Array(1, Dictionary());
  // One empty dictionary per key is enough to create one default object of each kind.
  const Plist lists = Dictionary{
      {"control_blocks", Plist::Array(1, Dictionary{{"controls", one}})}, {"mixers", one}, {"controls", one}};

  const auto configuration = std::make_shared<AVB17221AEMConfiguration>();
  ASSERT_TRUE(configuration->updateWithPlistEntry(lists));
  const auto block = configuration->controlBlocks()[0];
  // The configuration does not count as a source itself, whereas a control block, an audio unit
  // and a jack come first in their own lists. The order is fixed: controls, mixers, then control
  // blocks.
  EXPECT_THAT(configuration->controls()[0]->allSourceObjects(),
              ElementsAre(configuration->controls()[0], configuration->mixers()[0], block));
  EXPECT_THAT(block->controls()[0]->allSourceObjects(), ElementsAre(block, block->controls()[0]));

  const auto unit = std::make_shared<AVB17221AEMAudioUnit>();
  ASSERT_TRUE(unit->updateWithPlistEntry(lists));
  EXPECT_THAT(unit->mixers()[0]->allSourceObjects(),
              ElementsAre(unit, unit->controls()[0], unit->mixers()[0], unit->controlBlocks()[0]));

  const auto jack = std::make_shared<AVB17221AEMJack>();
  jack->setDescriptorType(DescriptorType::JackInput);
  ASSERT_TRUE(jack->updateWithPlistEntry(lists));
  // The same lists were given to the jack, but just the jack and its control appear.
  EXPECT_THAT(jack->controls()[0]->allSourceObjects(), ElementsAre(jack, jack->controls()[0]));

  // Without a container there is nothing to search, so even the control itself is not listed.
  EXPECT_THAT(Control().allSourceObjects(), IsEmpty());
}

}  // namespace
}  // namespace kelvane::test
