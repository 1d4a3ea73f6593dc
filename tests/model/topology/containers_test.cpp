#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kelvane/model/controls/control.h"
#include "kelvane/model/core/child_field.h"
#include "kelvane/model/topology/audio_cluster.h"
#include "kelvane/model/topology/audio_unit.h"
#include "kelvane/model/topology/jack.h"
#include "kelvane/model/topology/video_cluster.h"
#include "tests/model/topology/samples.h"

namespace kelvane::test {
namespace {

using enum DescriptorType;
using testing::ElementsAre;
using testing::IsEmpty;
using Array = Plist::Array;
using Dictionary = Plist::Dictionary;

Plist entries(std::size_t count) { return Array(count, Dictionary{}); }

XMLElement group(std::string_view name, std::size_t count) { return {name, std::vector(count, XMLElement("any"))}; }

/// "type.index" of each.
std::string names(const auto& objects) {
  std::string text;
  for (const auto& object : objects) {
    appendFormat(text, "%s%d.%d", text.empty() ? "" : " ", static_cast<int>(object->descriptorType()),
                 object->descriptorIndex());
  }
  return text;
}

/// A unit with something in every list.
std::shared_ptr<AVB17221AEMUnit> fullUnit(DescriptorType type = AudioUnit) {
  const Plist port = Dictionary{{"controls", entries(1)}, {"clusters", entries(2)}, {"maps", entries(1)}};
  Plist entry = Dictionary{{"controls", entries(2)}};
  for (const char* key : {"input_stream_ports", "output_stream_ports", "input_external_ports", "output_external_ports",
                          "input_internal_ports", "output_internal_ports"}) {
    entry.set(key, Array{port});
  }
  for (const char* key : {"signal_selectors", "mixers", "matrices", "splitters", "combiners", "demultiplexers",
                          "multiplexers", "transcoders", "control_blocks"}) {
    entry.set(key, entries(1));
  }
  auto unit = std::static_pointer_cast<AVB17221AEMUnit>(blank(type));
  EXPECT_TRUE(unit->updateWithPlistEntry(entry));
  return unit;
}

/// Registers a class for as long as it lives.
template <class T>
class Registered {
 public:
  explicit Registered(DescriptorType type)
      : type_(type), previous_(AVB17221AEMModelObject::classForDescriptorType(type)) {
    AVB17221AEMModelObject::setClass<T>(type);
  }
  ~Registered() { AVB17221AEMModelObject::setClass(previous_, type_); }

 private:
  DescriptorType type_;
  AVB17221AEMModelObject::Factory previous_;
};

TEST(Unit, NumbersItsTreeAfterReading) {
  const auto unit = fullUnit();
  EXPECT_EQ(names(unit->inputStreamPorts()[0]->controls()), "26.0");
  EXPECT_EQ(names(unit->outputInternalPorts()[0]->controls()), "26.5");
  EXPECT_EQ(names(unit->controls()), "26.6 26.7");
  EXPECT_EQ(unit->numberOfControls(), 2);
  EXPECT_EQ(unit->baseControl(), 6);
  EXPECT_EQ(unit->outputStreamPorts()[0]->baseCluster(), 2);
  EXPECT_EQ(unit->outputStreamPorts()[0]->baseMap(), 1);

  ModelObjects firsts;
  for (const auto* list : unit->childFields()) firsts.push_back(list->children(*unit).at(0));
  EXPECT_EQ(names(firsts), "14.0 15.0 16.0 17.0 18.0 19.0 26.6 27.0 28.0 29.0 31.0 32.0 33.0 34.0 35.0 37.0");
}

TEST(Unit, DecidesWhatItsStreamPortsHold) {
  const std::tuple<DescriptorType, const char*, const char*> cases[] = {
      {AudioUnit, "20.0 20.1", "23.0"}, {VideoUnit, "21.0 21.1", "24.0"}, {SensorUnit, "22.0 22.1", "25.0"}};
  for (const auto& [type, clusters, maps] : cases) {
    const auto unit = fullUnit(type);
    const auto port = unit->inputStreamPorts()[0];
    EXPECT_EQ(names(port->clusters()), clusters);
    EXPECT_EQ(names(port->maps()), maps);
    EXPECT_THAT(port->validChildrenDescriptorTypes(),
                ElementsAre(Control, port->clusters()[0]->descriptorType(), port->maps()[0]->descriptorType()));

    const Plist entry = port->plistRepresentation();
    port->setParent({});
    EXPECT_TRUE(port->updateWithPlistEntry(entry));
    EXPECT_THAT(port->clusters(), IsEmpty());
    EXPECT_THAT(port->maps(), IsEmpty());
    EXPECT_THAT(port->validChildrenDescriptorTypes(), ElementsAre(Control));
  }
}

TEST(Unit, OffersItsSourcesToOutputsOnly) {
  auto unit = fullUnit();
  const std::string sources = "2.0 20.0 20.1 16.0 18.0 26.6 26.7 27.0 28.0 29.0 31.0 32.0 33.0 34.0 35.0 37.0";
  const auto streamPort = unit->outputStreamPorts()[0];
  const ModelObjects outputs{unit->outputExternalPorts()[0], unit->outputInternalPorts()[0], streamPort->clusters()[0]};
  for (const auto& output : outputs) EXPECT_EQ(names(output->allSourceObjects()), sources);
  EXPECT_THAT(unit->inputExternalPorts()[0]->allSourceObjects(), IsEmpty());
  EXPECT_THAT(unit->inputStreamPorts()[0]->clusters()[0]->allSourceObjects(), IsEmpty());

  unit.reset();
  for (const auto& output : outputs) EXPECT_THAT(output->allSourceObjects(), IsEmpty());
}

TEST(Containers, RepeatedAndMissingXMLGroups) {
  struct Case {
    std::shared_ptr<AVB17221AEMModelObject> container;
    const char* key;
    std::size_t afterTwoGroups;
    std::size_t afterNone;
  };
  const auto unit = fullUnit();
  const auto port = unit->inputStreamPorts()[0];
  const Case cases[] = {{port, "clusters", 3, 0},
                        {port, "maps", 3, 0},
                        {port, "controls", 2, 2},
                        {unit, "controls", 3, 0},
                        {blank(JackInput), "controls", 2, 2}};
  for (const auto& [container, key, afterTwoGroups, afterNone] : cases) {
    SCOPED_TRACE(container->objectLogName() + " " + key);
    EXPECT_TRUE(container->updateWithXML({"", {group(key, 1), group(key, 2)}}));
    EXPECT_EQ(container->plistRepresentation()[key].elements().size(), afterTwoGroups);
    EXPECT_TRUE(container->updateWithXML({"any"}));
    EXPECT_EQ(container->plistRepresentation()[key].elements().size(), afterNone);
  }
}

TEST(Jack, NeedsATypeAndRenumbersAfterReading) {
  const auto jack = std::make_shared<AVB17221AEMJack>();
  const Plist entry = Dictionary{{"controls", Array{Dictionary{}, "refused", Dictionary{}}}};
  EXPECT_FALSE(jack->updateWithPlistEntry(entry));

  jack->setDescriptorType(JackInput);
  jack->setDescriptorIndex(5);
  EXPECT_TRUE(jack->updateWithPlistEntry(entry));
  EXPECT_EQ(jack->descriptorIndex(), 0);
  EXPECT_EQ(names(jack->controls()), "26.0 26.1 26.2");
  EXPECT_EQ(jack->numberOfControls(), 3);
  EXPECT_EQ(jack->controls()[2]->parent(), jack);
}

TEST(Containers, ARegisteredClassOfTheWrongKindIsNotUsed) {
  const auto unit = fullUnit();
  const auto port = unit->inputStreamPorts()[0];
  const Plist entry = unit->plistRepresentation();
  const Registered<AVB17221AEMAudioCluster> controls(Control);
  const Registered<AVB17221AEMVideoCluster> clusters(AudioCluster);
  const Registered<AVB17221AEMJack> maps(AudioMap);

  const auto jack = std::make_shared<AVB17221AEMJack>(JackOutput);
  EXPECT_TRUE(jack->updateWithPlistEntry(entry));
  EXPECT_THAT(jack->controls(), IsEmpty());

  EXPECT_FALSE(unit->updateWithPlistEntry(entry));
  EXPECT_EQ(unit->inputStreamPorts()[0], port);
  EXPECT_EQ(unit->controls().size(), 2u);

  EXPECT_TRUE(unit->updateWithXML(unit->xmlRepresentation()));
  EXPECT_THAT(unit->controls(), IsEmpty());
  EXPECT_THAT(unit->inputStreamPorts()[0]->clusters(), IsEmpty());
  EXPECT_THAT(unit->inputStreamPorts()[0]->maps(), IsEmpty());
}

// Ports take a list's count into the high half of their hash and its base index into the low; the others the reverse.
TEST(Containers, HashCountAndBaseIndexInHalvesOfTheirOwn) {
  const struct {
    DescriptorType type;
    std::size_t length, pairAt;
    std::uint32_t difference;
  } cases[] = {{ExternalPortInput, 24, 8, 0x00010002},
               {StreamPortInput, 20, 12, 0x00020001},
               {JackInput, 78, 74, 0x00020001},
               {AudioUnit, 76, 72, 0x00020001}};
  for (const auto& [type, length, pairAt, difference] : cases) {
    Bytes bytes(length, 0);
    bytes[1] = static_cast<std::uint8_t>(type);
    const auto none = blank(type);
    ASSERT_TRUE(none->updateWithDescriptor(bytes));
    bytes[pairAt + 1] = 1;  // count 1, base index 2
    bytes[pairAt + 3] = 2;
    const auto some = blank(type);
    ASSERT_TRUE(some->updateWithDescriptor(bytes));
    EXPECT_EQ(none->hash() ^ some->hash(), difference) << static_cast<int>(type);
  }
}

TEST(StreamPort, DynamicMappingsAreComparedButNotCopied) {
  AVB17221AEMStreamPort port(StreamPortInput);
  port.setDynamicMappings(List{AVB17221AEMAudioMapping(0, 1, 2, 3)});
  const auto copy = copyOf(port);
  EXPECT_EQ(copy->dynamicMappings(), std::nullopt);
  EXPECT_FALSE(*copy == port);
  copy->setDynamicMappings(List{AVB17221AEMAudioMapping(0, 1, 2, 3)});
  EXPECT_TRUE(*copy == port);
  EXPECT_EQ(copy->hash(), port.hash());
}

}  // namespace
}  // namespace kelvane::test
