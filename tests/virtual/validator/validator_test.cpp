#include "kelvane/virtual/validator/validator.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kelvane/platform/localization.h"
#include "tests/virtual/validator/valid_model.h"

namespace kelvane {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using Validator = AVBCustomVirtualAudioEntityAEMValidator;
using Type = DescriptorType;

// A valid model with both logos and no warnings, whose numbers all differ so that no two can be swapped unnoticed:
// configuration 7, unit 6, input port 4 with cluster 10 and map 12, output port 5 with cluster 11 and map 13.
struct Model {
  Model() {
    configuration->setDescriptorIndex(7);
    unit->setDescriptorIndex(6);
    std::uint16_t side = 0;
    for (const auto& port : {inputPort, outputPort}) {
      port->setDescriptorIndex(4 + side);
      port->clusters()[0]->setDescriptorIndex(10 + side);
      port->maps()[0]->setDescriptorIndex(12 + side++);
    }
    outputPort->clusters()[0]->setSignalIndex(6);
    addImage(MemoryObjectType::PNGManufacturer, 0);
    addImage(MemoryObjectType::PNGEntity, 4);
  }

  template <class Image = AVB17221AEMMemoryObjectData>
  std::shared_ptr<Image> addImage(MemoryObjectType type, std::uint64_t start) {
    auto image = std::make_shared<Image>();
    image->setParent(configuration);
    image->setDescriptorIndex(static_cast<std::uint16_t>(configuration->memoryObjects().size()));
    image->setMemoryObjectType(type);
    image->setStartAddress(start);
    image->setMaximumLength(4);
    configuration->setMemoryObjects(configuration->memoryObjects().appending(image));
    return image;
  }

  static void map(const std::shared_ptr<AVB17221AEMStreamPort>& port, List<AVB17221AEMAudioMapping> mappings) {
    std::static_pointer_cast<AVB17221AEMAudioMap>(port->maps()[0])->setMappings(std::move(mappings));
  }

  void addFormat(std::uint64_t word) const {
    output->setFormats(output->formats().appending(AVB17221AEMStreamFormat::streamFormatWithFormat(word)));
  }

  std::shared_ptr<AVB17221AEMEntity> entity = test::validModel();
  std::shared_ptr<AVB17221AEMConfiguration> configuration = entity->configurations()[0];
  std::shared_ptr<AVB17221AEMAudioUnit> unit = configuration->audioUnits()[0];
  std::shared_ptr<AVB17221AEMStreamPort> inputPort = unit->inputStreamPorts()[0];
  std::shared_ptr<AVB17221AEMStreamPort> outputPort = unit->outputStreamPorts()[0];
  std::shared_ptr<AVB17221AEMStream> input = configuration->inputStreams()[0];
  std::shared_ptr<AVB17221AEMStream> output = configuration->outputStreams()[0];
  std::shared_ptr<AVB17221AEMClockSource> internalClock = configuration->clockSources()[0];
  std::shared_ptr<AVB17221AEMClockSource> streamClock = configuration->clockSources()[1];
  std::shared_ptr<AVB17221AEMClockDomain> domain = configuration->clockDomains()[0];
};

struct Fault {
  void (*apply)(Model&);
  std::vector<std::string> errors;
  std::vector<std::string> warnings;
};

using Rate = AVB17221AEMSamplingRate;

// clang-format off
const std::vector<Fault>& faults() {
  static const std::vector<Fault> table{
  {[](Model&) {}, {}},
  // Names
  {[](Model& m) { m.input->setObjectName("Mine"); }, {},
   {"object_name of input stream 0 is non-empty; it should be left empty by manufacturer"}},
  {[](Model& m) { m.entity->setVendorNameString({1, 0}); },
   {"vendor_name_string of entity is missing from the following locales in configuration 7: (0)"}},
  {[](Model& m) {
     for (const auto& object : test::allDescriptors(m.entity)) {
       const auto named = std::dynamic_pointer_cast<AVB17221AEMNamedModelObject>(object);
       if (named && named->descriptorIndex() > 0) named->setLocalizedDescription({1, 0});
     }
     m.domain->setLocalizedDescription({1, 0}); },
   {"localized_description of configuration is missing from the following locales in configuration 7: (0)",
    "localized_description of clock source 1 is missing from the following locales in configuration 7: (0)",
    "localized_description of memory object 1 is missing from the following locales in configuration 7: (0)",
    "localized_description of audio cluster 10 is missing from the following locales in configuration 7: (0)",
    "localized_description of audio cluster 11 is missing from the following locales in configuration 7: (0)",
    "localized_description of audio unit 6 is missing from the following locales in configuration 7: (0)",
    "localized_description of clock domain 0 is missing from the following locales in configuration 7: (0)"}},
  {[](Model& m) { m.configuration->setLocalizations({}); }, {},
   {"model_name_string of entity is non-null, but configuration 7 contains no locales",
    "vendor_name_string of entity is non-null, but configuration 7 contains no locales",
    "localized_description of configuration is non-null, but configuration 7 contains no locales"}},
  // The configuration
  {[](Model& m) { m.configuration->setMixers({std::make_shared<AVB17221AEMMixer>()}); },
   {"Configuration 7 has invalid contents (should only contain Audio Units, Input/Output Streams, Locales, Memory "
    "Objects, Clock Sources, Clock Domains, and an AVB Interface)"}},
  {[](Model& m) { m.configuration->setInputStreams(std::vector(17, m.input));
                  m.configuration->setOutputStreams(std::vector(16, m.output)); }, {},
   {"Performance warning: configuration 7 contains a large number of input streams"}},
  {[](Model& m) { m.configuration->setOutputStreams(std::vector(17, m.output)); }, {},
   {"Performance warning: configuration 7 contains a large number of output streams"}},
  {[](Model& m) { m.unit->setOutputStreamPorts({}); m.configuration->setAudioUnits(std::vector(9, m.unit)); }, {},
   {"Performance warning: configuration 7 contains a large number of audio units"}},
  {[](Model& m) { m.configuration->setAvbInterfaces({}); },
   {"Configuration 7 should contain exactly one AVB Interface"}},
  // Clock sources
  {[](Model& m) { m.streamClock->setClockSourceType(ClockSourceType::Internal); },
   {"Too many internal clock sources; only one allowed per configuration. In configuration 7, both clock source 1 and "
    "clock source 0 have INTERNAL type.",
    "Clock source 1 in configuration 7 has invalid location; the location should be of type ENTITY and index 0, since "
    "the clock type is INTERNAL"}},
  {[](Model& m) { m.streamClock->setClockSourceLocationType(Type::StreamOutput); },
   {"Clock source 1 in configuration 7 has invalid location; the location should be an input stream since the clock "
    "type is INPUT_STREAM"}},
  {[](Model& m) { m.streamClock->setClockSourceLocationIndex(2); },
   {"Clock source 1 in configuration 7 has nonexistent location (input stream 2)"}},
  {[](Model& m) { m.internalClock->setClockSourceType(ClockSourceType::External); },
   {"Clock source 0 in configuration 7 has invalid type; only INTERNAL and INPUT_STREAM are allowed"}},
  // Memory objects
  {[](Model& m) { m.addImage(MemoryObjectType::SVGManufacturer, 8); },
   {"Too many manufacturer logo images; only one allowed per configuration. In configuration 7, memory objects 2 and 0 "
    "both represent a manufacturer logo image."}},
  {[](Model& m) { m.addImage(MemoryObjectType::SVGEntity, 8); },
   {"Too many entity images; only one allowed per configuration. In configuration 7, memory objects 2 and 1 both "
    "represent an entity image."}},
  {[](Model& m) { m.configuration->setMemoryObjects({}); }, {},
   {"No entity logo found in configuration 7.", "No vendor logo found in configuration 7."}},
  {[](Model& m) { m.addImage(MemoryObjectType::SVGGeneric, 100); m.addImage(MemoryObjectType::SVGGeneric, 7); },
   {"The memory space allocated to memory objects 3 and 1 in configuration 7 overlap."}},
  {[](Model& m) { m.addImage(MemoryObjectType::SVGGeneric, UINT64_MAX - 1);
                  m.addImage(MemoryObjectType::SVGGeneric, UINT64_MAX); },
   {"The memory space allocated to memory objects 3 and 2 in configuration 7 overlap."},
   {"Empty memory space between memory objects 2 and 1 in configuration 7."}},
  {[](Model& m) { m.configuration->memoryObjects()[1]->setTargetDescriptorIndex(1); },
   {"Bad target descriptor for memory object 1 in configuration 7; the target descriptor should be the Entity."}},
  {[](Model& m) { m.configuration->memoryObjects()[1]->setLength(5); },
   {"Memory object 1 in configuration 7 reports a length greater than its maximum length.",
    "In memory object 1 in configuration 7, actual data length disagrees with the length given in the descriptor."}},
  {[](Model& m) { m.addImage<AVB17221AEMMemoryObject>(MemoryObjectType::SVGGeneric, 8); },
   {"Data content is unknown for memory object 2 in configuration 7."}},
  // The audio unit
  {[](Model& m) { m.unit->setSamplingRates({Rate(48000), Rate(44100), Rate(48000)}); },
   {"Duplicate sampling rates found at index 0 and 2 of audio unit 6 in configuration 7.",
    "Unsupported sampling rate found at sampling rate index 1 of audio unit 6 in configuration 7."}},
  {[](Model& m) { m.unit->setSamplingRates(std::nullopt); },
   {"Current sampling rate for audio unit 6 in configuration 7 could not be found among the audio unit's list of "
    "sampling rates."}},
  {[](Model& m) { m.unit->setClockDomainIndex(1); m.inputPort->setClockDomainIndex(1); },
   {"Clock domain for audio unit 6 in configuration 7 does not exist",
    "clock_domain_index of stream output port 5 in configuration 7 (located in audio unit 6) does not match the "
    "clock_domain_index of its containing audio unit"}},
  {[](Model& m) { m.unit->setNumberOfTranscoders(1); },
   {"Audio unit 6 in configuration 7 has invalid contents (should only contain Stream Input/Output Ports)"}},
  // Stream ports
  {[](Model& m) { m.inputPort->clusters()[0]->setSignalOutput(1); },
   {"Audio cluster 10 resides in an input port (stream input port 4, in audio unit 6, configuration 7), so it should "
    "source from signal_type=INVALID, signal_index=0, and signal_output=0"}},
  {[](Model& m) { m.outputPort->clusters()[0]->setSignalIndex(0); },
   {"Audio cluster 11 (on stream output port 5, in audio unit 6, configuration 7) must source directly from the audio "
    "unit"}},
  {[](Model& m) { m.entity->objectOfType<AVB17221AEMAudioCluster>(Type::AudioCluster, 10, 7)->setFormat(0x80); },
   {"Audio cluster 10 (on stream input port 4, in audio unit 6, configuration 7) has an unsupported format"}},
  {[](Model& m) { Model::map(m.inputPort, {{0, 0, 0, 8}, {1, 0, 1, 0}}); },
   {"The mapping at index 0 of audio map 12 (located in stream input port 4, audio unit 6, configuration 7) refers to "
    "a nonexistent channel in an audio cluster",
    "The mapping at index 1 of audio map 12 (located in stream input port 4, audio unit 6, configuration 7) does not "
    "refer to a cluster within the audio unit",
    "The mapping at index 1 of audio map 12 (located in stream input port 4, audio unit 6, configuration 7) refers to "
    "a nonexistent input stream"}},
  {[](Model& m) { m.addFormat(0x00a0020240000200); Model::map(m.outputPort, {{0, 1, 0, 0}, {0, 2, 0, 0}}); },
   {"The mapping at index 1 of audio map 13 (located in stream output port 5, audio unit 6, configuration 7) refers to "
    "a nonexistent stream channel in output stream 0 when that stream is using the stream format at index 2"}},
  {[](Model& m) { m.inputPort->setControls({std::make_shared<AVB17221AEMControl>()}); },
   {"Invalid content within stream input port 4 (located in audio unit 6, configuration 7); the port cannot contain "
    "controls"}},
  {[](Model& m) { m.inputPort->setPortFlags(1); m.outputPort->setPortFlags(2); },
   {"Stream output port 5 (located in audio unit 6, configuration 7) should not contain sample rate converters"}},
  // One source for each sink
  {[](Model& m) { Model::map(m.inputPort, {{0, 2, 0, 1}, {0, 2, 0, 2}, {0, 3, 0, 1}}); },
   {"An audio cluster channel cannot source from more than one stream channel. Cluster channel 1 at cluster offset 0 "
    "in stream input port 4 (located within audio unit 6, configuration 7) sources from channel 2 of input stream 0 in "
    "the audio mapping at index 0 of audio map 12, and also sources from channel 3 of input stream 0 in the audio "
    "mapping at index 2 of audio map 12"}},
  {[](Model& m) {
     const auto second = copyOf(*m.unit);
     second->setParent(m.configuration);
     second->setDescriptorIndex(8);
     second->outputStreamPorts()[0]->setDescriptorIndex(9);
     second->outputStreamPorts()[0]->clusters()[0]->setSignalIndex(8);
     Model::map(second->outputStreamPorts()[0], {{0, 3, 0, 1}});
     m.configuration->setAudioUnits({m.unit, second}); },
   {"An output stream channel cannot source from more than one audio cluster channel. In configuration 7, channel 3 of "
    "output stream 0 sources from channel 3 of the audio cluster at offset 0 of stream output port 5 (located in audio "
    "unit 6) according to the audio mapping at index 3 of audio map 13, and also sources from channel 1 of the audio "
    "cluster at offset 0 of stream output port 9 (located in audio unit 8) according to the audio mapping at index 0 "
    "of audio map 13"}},
  // Streams
  {[](Model& m) { m.output->setAvbInterfaceIndex(1); },
   {"output stream 0 in configuration 7 must connect to AVB interface 0"}},
  {[](Model& m) { m.input->setStreamFlags(0x0100); m.output->setStreamFlags(0x0020); },
   {"input stream 0 in configuration 7 should not support backup talkers"},
   {"output stream 0 in configuration 7 should not have valid backup talkers"}},
  {[](Model& m) { m.input->setClockDomainIndex(1); },
   {"Clock domain for input stream 0 in configuration 7 does not exist"}},
  {[](Model& m) { m.addFormat(0x0205021802006000); m.addFormat(test::kAM824Format96kHz); },
   {"Duplicate stream formats in output stream 0 of configuration 7 at format indices 1 and 3",
    "Stream format at index 2 of output stream 0 in configuration 7 is unsupported"}},
  {[](Model& m) { m.input->setCurrentFormat(nullptr); },
   {"Current format for input stream 0 in configuration 7 cannot be found among the stream's list of possible "
    "formats"}},
  // The clock domain
  {[](Model& m) { m.domain->setClockSources({1, 2, 1}); },
   {"Duplicate clock sources in clock domain 0 of configuration 7, at indices 0 and 2",
    "In clock domain 0 of configuration 7, the clock source listed at index 1 of clock_sources is nonexistent",
    "In clock domain 0 of configuration 7, clock_source_index could not be found among the list of available clock "
    "sources."}},
  };
  return table;
}
// clang-format on

TEST(Validator, ReportsEachFaultInItsOwnWords) {
  for (const Fault& fault : faults()) {
    SCOPED_TRACE(testing::Message() << "row " << &fault - faults().data());
    Model model;
    fault.apply(model);
    const auto validator = Validator::validateCustomVirtualAudioEntityWithModel(model.entity);
    EXPECT_THAT(validator->validationErrors(), ElementsAreArray(fault.errors));
    EXPECT_THAT(validator->validationWarnings(), ElementsAreArray(fault.warnings));
    EXPECT_EQ(validator->succeeded(), fault.errors.empty());
  }
}

template <class T>
ObjectList<T> withNull(const ObjectList<T>& list) {
  return list.appending(nullptr);
}

// A list built in code may hold a null entry; the rules pass over it.
TEST(Validator, PassesOverNullEntriesInAnyList) {
  const std::pair<const char*, void (*)(Model&)> cases[] = {
      {"configurations", [](Model& m) { m.entity->setConfigurations(withNull(m.entity->configurations())); }},
      {"clock sources", [](Model& m) { m.configuration->setClockSources(withNull(m.configuration->clockSources())); }},
      {"memory objects",
       [](Model& m) { m.configuration->setMemoryObjects(withNull(m.configuration->memoryObjects())); }},
      {"locales", [](Model& m) { m.configuration->setLocalizations(withNull(m.configuration->localizations())); }},
      {"AVB interfaces",
       [](Model& m) { m.configuration->setAvbInterfaces(withNull(m.configuration->avbInterfaces())); }},
      {"mixers", [](Model& m) { m.configuration->setMixers(withNull(m.configuration->mixers())); }},
      {"audio units", [](Model& m) { m.configuration->setAudioUnits(withNull(m.configuration->audioUnits())); }},
      {"input stream ports", [](Model& m) { m.unit->setInputStreamPorts(withNull(m.unit->inputStreamPorts())); }},
      {"output stream ports", [](Model& m) { m.unit->setOutputStreamPorts(withNull(m.unit->outputStreamPorts())); }},
      {"clusters", [](Model& m) { m.outputPort->setClusters(withNull(m.outputPort->clusters())); }},
      {"maps", [](Model& m) { m.outputPort->setMaps(withNull(m.outputPort->maps())); }},
      {"port controls", [](Model& m) { m.inputPort->setControls(withNull(m.inputPort->controls())); }},
      {"input streams", [](Model& m) { m.configuration->setInputStreams(withNull(m.configuration->inputStreams())); }},
      {"output streams",
       [](Model& m) { m.configuration->setOutputStreams(withNull(m.configuration->outputStreams())); }},
      {"stream formats", [](Model& m) { m.output->setFormats(withNull(m.output->formats())); }},
      {"clock domains", [](Model& m) { m.configuration->setClockDomains(withNull(m.configuration->clockDomains())); }},
  };
  for (const auto& [list, addNull] : cases) {
    SCOPED_TRACE(list);
    Model model;
    Model::map(model.outputPort, {{0, 1, 0, 0}, {0, 1, 0, 1}});  // A fault, so that the verdict shows.
    const auto before = Validator::validateCustomVirtualAudioEntityWithModel(model.entity);
    ASSERT_EQ(before->validationErrors().size(), 1U);
    addNull(model);
    const auto after = Validator::validateCustomVirtualAudioEntityWithModel(model.entity);
    EXPECT_EQ(after->validationErrors(), before->validationErrors());
    EXPECT_EQ(after->validationWarnings(), before->validationWarnings());
  }
}

TEST(Validator, FailsUntilItHasRunAndWithoutAModel) {
  Validator validator(nullptr);
  EXPECT_THAT(validator.validationErrors(), ElementsAre("Validation incomplete"));
  validator.runValidation();
  EXPECT_THAT(validator.validationErrors(), ElementsAre("Entity model could not be read."));
  EXPECT_TRUE(Validator::validateCustomVirtualAudioEntityWithModelFromPlist(Plist::Dictionary())->succeeded());
}

TEST(Validator, RulesCopeWithObjectsThatHaveNoParents) {
  const Model model;
  for (const auto& object : test::allDescriptors(model.entity)) object->setParent({});
  ValidationLog log;
  EXPECT_FALSE(Validator::validateCustomVirtualAudioEntityAEMEntity(*model.entity, log));
  EXPECT_THAT(log.errors, testing::Contains("Clock domain for audio unit 6 in configuration 0 does not exist"));
  EXPECT_TRUE(Validator::validateCustomVirtualAudioEntityAEMClockSource(*model.internalClock, log));
}

TEST(Validator, TranslationsMayReorderArgumentsButNotInventThem) {
  const std::pair<const char*, const char*> cases[] = {
      {"Strom %2$hu, %1$@, 100%%", "Strom 3, input, 100%"},
      {"%@ Strom %hu %hu", "input stream 3"},
      {"%3$@", "input stream 3"},
      {"%0$@", "input stream 3"},
      {"%s %n", "input stream 3"},
      {"Strom %", "input stream 3"},
  };
  for (const auto& [translation, expected] : cases) {
    setTranslations(StringTable::Application, {{"%@ stream %hu", translation}});
    EXPECT_EQ(localizedMessage("%@ stream %hu", {std::string("input"), 3U}), expected);
  }
  setTranslations(StringTable::Application, {});
}

}  // namespace
}  // namespace kelvane
