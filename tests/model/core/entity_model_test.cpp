/*
 * Exercises the entity model by building a tree, putting it through one operation and comparing
 * the tree or its written form with what is expected. Most tests start from the sample builders,
 * while those about exact numbers or text build a small tree from property lists made here.
 * Comparisons go through property lists, XML, descriptor bytes or debug text, so the readers and
 * writers check one another. Registered classes and translations are static state shared by the
 * whole process: a test that changes them must put them back. Between change and restoration such
 * tests use EXPECT, because a failed ASSERT would return early and leave the change for later
 * tests.
 */
#include <functional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kelvane/model/core/internal/descriptor_index.h"
#include "kelvane/model/model.h"
#include "kelvane/platform/localization.h"
#include "tests/support/hex.h"
#include "tests/support/log_capture.h"
#include "tests/support/sample_models.h"

namespace kelvane {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Array = Plist::Array;
using Dictionary = Plist::Dictionary;
using Type = DescriptorType;

// All eight bytes differ, so bytes written in the wrong order would show in the output.
constexpr std::uint64_t kEntityID = 0x0011223344556677;

// The parentheses matter: braces would make a list of two elements, the count and the entry. With
// the default entry, each object is read from an empty dictionary and keeps its defaults.
Plist listOf(std::size_t count, const Plist& entry = Dictionary()) { return Array(count, entry); }
Plist holding(const char* key, const Plist& list) { return Dictionary{{key, list}}; }

// Everything that `expected` says is so in `actual`, which may have more keys.
void expectWithin(const Plist& expected, const Plist& actual, const std::string& path) {
  // Recurses along the expected value, so keys found only in the actual one are never visited. The
  // path names the dictionary keys passed on the way but gives no position within a list.
  if (const auto* entries = expected.dictionary()) {
    for (const auto& [key, value] : *entries) expectWithin(value, actual[key], path + "/" + key);
  } else if (const auto* elements = expected.array()) {
    // Must be fatal, since the loop below indexes both lists by the expected length. It returns
    // from this call only, so the caller goes on to compare the sibling keys.
    ASSERT_EQ(actual.elements().size(), elements->size()) << path;
    for (std::size_t i = 0; i < elements->size(); ++i) expectWithin(expected.at(i), actual.at(i), path);
  } else {
    EXPECT_EQ(expected, actual) << path << " is " << actual.description();
  }
}

std::vector<std::string> childNames(const XMLElement& element) {
  std::vector<std::string> names;
  for (const auto& child : element.children) names.push_back(child.name.str());
  return names;
}

// A template, so that it accepts whatever container of pointers a child list or a search returns;
// the result keeps the container's order, which the numbering test relies on.
template <class Objects>
std::vector<int> indexes(const Objects& objects) {
  std::vector<int> result;
  for (const auto& object : objects) result.push_back(object->descriptorIndex());
  return result;
}

TEST(EntityModel, WithEveryTypeSurvivesPropertyListAndXML) {
  const auto entity = test::everyTypeEntity(kEntityID);
  std::set<Type> types;
  for (const auto& object : test::allDescriptors(entity)) types.insert(object->descriptorType());
  // The set counts a type once however many descriptors have it. This guards the test itself: a
  // type missing from the sample would otherwise go unchecked without notice.
  ASSERT_EQ(types.size(), 38U);

  const auto reread = std::make_shared<AVB17221AEMEntity>();
  ASSERT_TRUE(reread->updateWithXML(entity->xmlRepresentation()));
  // Both comparisons are needed. The next one would still pass if a value were missing from both
  // entities; this one holds the result against the sample's own property list, and tolerates
  // extra keys the writer adds.
  expectWithin(test::everyTypePlist(kEntityID), reread->plistRepresentation(), "");
  EXPECT_EQ(reread->plistRepresentation(), entity->plistRepresentation());
  EXPECT_TRUE(*reread == *entity);
}

// A model's tree holds hundreds of thousands of elements: each row says how many it writes, so that no list of
// children is grown or left with room to spare.
TEST(EntityModel, SizesEachListOfItsXMLOnce) {
  // A std::function rather than auto, because the lambda has to call itself by name through the
  // captured reference.
  const std::function<void(const XMLElement&, const std::string&)> expectSized = [&](const XMLElement& element,
                                                                                     const std::string& path) {
    const std::string here = path + "/" + element.name.str();
    // Equality also covers elements without children: they must have a capacity of zero, so
    // reserving room just in case fails here too.
    EXPECT_EQ(element.children.capacity(), element.children.size()) << here;
    for (const XMLElement& child : element.children) expectSized(child, here);
  };
  expectSized(test::everyTypeEntity(kEntityID)->xmlRepresentation(), "");
}

TEST(EntityModel, WritesThisXML) {
  // Only three values are given, so the rest of the expected text shows how defaults are written:
  // numbers as zeros padded to their full width, and absent strings as empty elements.
  const auto entity = test::entityFrom(Dictionary{
      {"entity_id", kEntityID}, {"entity_name", "Desk"}, {"vendor_name", Dictionary{{"offset", 0x1f}, {"index", 3}}}});
  // A reference is written as two hexadecimal parts. One that names no string is 0xffff, which
  // splits into a 13-bit offset of 1fff and a 3-bit index of 07, as in the model name below.
  const auto reference = [](const char* offset, const char* index) {
    return XMLElement("localized_string", {{"offset", offset}, {"index", index}});
  };
  XMLElement expected("entity", {{"entity_id", "0011223344556677"},
                                 {"entity_model_id", "0000000000000000"},
                                 {"entity_capabilities", "00000000"},
                                 {"talker_stream_sources", "0000"},
                                 {"talker_capabilities", "0000"},
                                 {"listener_stream_sinks", "0000"},
                                 {"listener_capabilities", "0000"},
                                 {"controller_capabilities", "00000000"},
                                 {"association_id", "0000000000000000"},
                                 {"entity_name", "Desk"},
                                 {"vendor_name", {reference("001f", "03")}},
                                 {"model_name", {reference("1fff", "07")}},
                                 {"firmware_version"},
                                 {"group_name"},
                                 {"serial_number"},
                                 {"current_configuration", "0000"},
                                 {"configurations"}});
  expected.setAttribute("version", "1.0");
  expected.setAttribute("xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance");
  expected.setAttribute("xmlns", "http://grouper.ieee.org/groups/1722/1/contributions/xml");
  expected.setAttribute("xsi:schemaLocation",
                        "http://grouper.ieee.org/groups/1722/1/contributions/xml "
                        "http://grouper.ieee.org/groups/1722/1/contributions/xml/avdecc.xsd");
  // Comparing descriptions compares the finished text, so a failure prints both documents.
  EXPECT_EQ(entity->xmlRepresentation().description(), expected.description());
}

TEST(EntityModel, CopyIsEqualIndependentAndReparented) {
  auto original = test::everyTypeEntity(kEntityID);
  const auto copy = copyOf(*original);
  EXPECT_TRUE(*copy == *original);
  EXPECT_EQ(copy->hash(), original->hash());

  const auto originals = test::allDescriptors(original);
  const auto copies = test::allDescriptors(copy);
  ASSERT_EQ(copies.size(), originals.size());
  // Starts at 1 because the entity, at the root, has no parent to look for.
  for (std::size_t i = 1; i < copies.size(); ++i) {
    SCOPED_TRACE(copies[i]->description());
    EXPECT_EQ(copies[i]->descriptorData(), originals[i]->descriptorData());
    // The parent must be one of the copies; a child still pointing into the original tree would
    // fail here.
    EXPECT_THAT(copies, testing::Contains(copies[i]->parent()));
    // A change to one descriptor at whatever depth must make the entities unequal, and must not
    // reach the original. Setting it back to 0 matters: otherwise the copy would stay unequal and
    // the remaining rounds would prove nothing.
    copies[i]->setMirrorIndex(1);
    EXPECT_FALSE(*copy == *original);
    copies[i]->setMirrorIndex(0);
  }

  const auto empty = std::make_shared<AVB17221AEMConfiguration>();
  EXPECT_TRUE(*copyOf(*empty) == *empty);
}

TEST(EntityModel, ChildMayOutliveItsTree) {
  // The entity is a temporary that dies at the end of this statement, leaving the cluster as the
  // sole object still held. A child therefore does not keep its ancestors alive, and its parent
  // reads as null once they are gone.
  const auto cluster = test::audioEntity(kEntityID)->objectOfType(Type::AudioCluster, 1, 0);
  EXPECT_EQ(cluster->parent(), nullptr);
  // With no ancestor left to ask, the answer is the object itself, not null.
  EXPECT_EQ(cluster->configuration(), cluster);
}

TEST(EntityModel, NumbersControlsDepthFirstAndAnewInEachConfiguration) {
  // Each configuration gets seven controls: two of its own, three on the audio unit, one on that
  // unit's stream port and one on the jack.
  const Plist unit =
      Dictionary{{"controls", listOf(3)}, {"input_stream_ports", listOf(1, holding("controls", listOf(1)))}};
  const Plist entry = Dictionary{{"input_jacks", listOf(1, holding("controls", listOf(1)))},
                                 {"audio_units", listOf(1, unit)},
                                 {"controls", listOf(2)}};
  const auto entity = test::entityFrom(holding("configurations", listOf(2, entry)));

  EXPECT_THAT(indexes(entity->configurations()), ElementsAre(0, 1));
  for (const auto& configuration : entity->configurations()) {
    const auto audioUnit = configuration->audioUnits()[0];
    // Numbers go to the configuration's own controls first (0, 1), then to the port inside the
    // audio unit (2), then to the unit itself (3 to 5) and last to the jack (6). The port precedes
    // its unit, yet a unit's own controls stay consecutive, so a base number and a count can
    // describe them.
    EXPECT_THAT(indexes(configuration->controls()), ElementsAre(0, 1));
    EXPECT_THAT(indexes(audioUnit->inputStreamPorts()[0]->controls()), ElementsAre(2));
    EXPECT_THAT(indexes(audioUnit->controls()), ElementsAre(3, 4, 5));
    EXPECT_EQ(audioUnit->baseControl(), 3);
    EXPECT_THAT(indexes(configuration->inputJacks()[0]->controls()), ElementsAre(6));
    // A search walks in a different order from the numbering: a unit's own controls come before
    // those of its ports, so 2 follows 5.
    EXPECT_THAT(indexes(configuration->allObjectsOfType(Type::Control)), ElementsAre(0, 1, 3, 4, 5, 2, 6));
    // From byte 70 come the number of pairs (3) and the offset where they begin, 0x4a or 74, which
    // is just past these two fields. The pairs are type and count: one audio unit (2), one input
    // jack (7), two controls (0x1a). Controls deeper in the tree are not counted, hence two and
    // not seven.
    EXPECT_EQ(Bytes(test::hex("0003 004a 0002 0001 0007 0001 001a 0002")),
              toBytes(ByteView(configuration->descriptorData()).subspan(70)));
  }
}

TEST(EntityModel, FindsEveryDescriptorAndFollowsChangesToTheTree) {
  const auto entity = test::everyTypeEntity(kEntityID);
  for (const auto& object : test::allDescriptors(entity)) {
    // Looks each descriptor up by the very numbers it reports and expects the same object, so two
    // descriptors with equal type, index and configuration would fail.
    EXPECT_EQ(entity->objectOfType(object->descriptorType(), object->descriptorIndex(), object->configurationIndex()),
              object);
  }
  EXPECT_EQ(entity->objectOfType(Type::Mixer, 0, 0), nullptr);
  EXPECT_EQ(entity->objectOfType(Type::Control, 0, 2), nullptr);

  const auto block = entity->objectOfType<AVB17221AEMControlBlock>(Type::ControlBlock, 0, 1);
  // Holding the removed control keeps it alive, so its index can still be read after the list is
  // replaced.
  const auto removed = block->controls()[0];
  const auto added = std::make_shared<AVB17221AEMControl>();
  added->setDescriptorIndex(100);
  block->setControls({added});
  EXPECT_EQ(entity->objectOfType(Type::Control, removed->descriptorIndex(), 1), nullptr);
  EXPECT_EQ(entity->objectOfType(Type::Control, 100, 1), added);
  // Here no list changes, just a number inside an object already found. The lookup must notice
  // this as well: the old number finds nothing and the new one finds the control.
  added->setDescriptorIndex(101);
  EXPECT_EQ(entity->objectOfType(Type::Control, 100, 1), nullptr);
  EXPECT_EQ(entity->objectOfType(Type::Control, 101, 1), added);

  // Must exist before the lookup, as it collects what is logged from here on. Asking configuration
  // 0 for configuration 1 gives null and exactly one line.
  const test::LogCapture log;
  EXPECT_EQ(entity->configurations()[0]->objectOfType(Type::Configuration, 1), nullptr);
  EXPECT_THAT(log.lines(),
              ElementsAre("Trying to ask configuration for a CONFIGURATION descriptor type which is not itself."));
}

// As when two threads find the index out of date at the same time.
// An object on the stack cannot hand itself out; it answers as if it were not there, and still finds its children.
TEST(EntityModel, LooksUpWithoutThrowingWhereNoSharedPointerHoldsIt) {
  AVB17221AEMConfiguration configuration;
  // Unlike its parent, the unit is held by a shared pointer, so searches can hand it out.
  const auto unit = std::make_shared<AVB17221AEMAudioUnit>();
  configuration.setAudioUnits({unit});
  EXPECT_THAT(configuration.allObjectsOfType(Type::Configuration), IsEmpty());
  EXPECT_EQ(configuration.objectOfType(Type::Configuration, 0), nullptr);
  EXPECT_THAT(configuration.allObjectsOfType(Type::AudioUnit), ElementsAre(unit));
  EXPECT_EQ(configuration.objectOfType(Type::AudioUnit, 0), unit);

  AVB17221AEMAudioUnit loose;
  EXPECT_THAT(loose.allObjectsOfType(Type::AudioUnit), IsEmpty());
  AVB17221AEMEntity entity;
  EXPECT_EQ(entity.objectOfType(Type::Entity, 0, 0), nullptr);
}

TEST(EntityModel, IndexesOverOneTreeDoNotOutdateEachOther) {
  const auto configuration = test::audioEntity(kEntityID)->configurations()[0];
  const DescriptorIndex first(*configuration);
  // Building a second index must leave the first one current. Were it otherwise, two threads
  // rebuilding at once would keep outdating each other's result.
  const DescriptorIndex second(*configuration);
  EXPECT_FALSE(first.isStale() || second.isStale());

  // One changed number outdates both indexes, and an index built afterwards starts out current.
  configuration->controls()[0]->setDescriptorIndex(9);
  EXPECT_TRUE(first.isStale() && second.isStale());
  EXPECT_FALSE(DescriptorIndex(*configuration).isStale());
}

TEST(EntityModel, PassesOverNullsInItsLists) {
  const auto entity = test::audioEntity(kEntityID);
  const auto configuration = entity->configurations()[0];
  configuration->setOutputStreams(configuration->outputStreams().appending(nullptr));
  // The null goes first so that the search for a locale meets it before the one that has the
  // answer.
  configuration->setLocalizations({nullptr, configuration->localizations()[0]});
  entity->setConfigurations({configuration, nullptr});
  entity->renumber();

  // The same value as for the sample without nulls: the null stream neither adds nor removes a
  // capability.
  EXPECT_EQ(entity->talkerCapabilities(), 0x4001);
  // Configuration 1 is the null entry, so a lookup there finds nothing.
  EXPECT_EQ(entity->objectOfType(Type::Control, 0, 1), nullptr);
  EXPECT_EQ(entity->localizedVendorNameForLanguages(std::vector<std::string>{"en"}), "Vendor");
}

// `value` with about one node in twenty replaced by something out of place.
Plist damaged(const Plist& value, std::mt19937& random) {
  // Values of the wrong kind or range: null, text, a negative number, one too large for an integer
  // type, bytes, a mixed list and an empty dictionary.
  const Array strays{Plist(), "text", -1, 1e300, Bytes{1, 2}, Array{"text", 7, Array()}, Dictionary()};
  // The draw is made before descending, so a stray replaces a whole subtree and, now and then, the
  // root itself.
  if (random() % 20 == 0) return strays[random() % strays.size()];
  Plist result = value;
  if (auto* entries = result.dictionary()) {
    for (auto& [key, entry] : *entries) entry = damaged(entry, random);
  } else if (auto* elements = result.array()) {
    for (Plist& element : *elements) element = damaged(element, random);
  }
  return result;
}

TEST(EntityModel, ReadFromADamagedPropertyListStillWritesAndCopiesItself) {
  const Plist whole = test::everyTypeEntity(kEntityID)->plistRepresentation();
  // The fixed seed gives the same damage on each run, so a failure can be repeated from its round
  // number.
  std::mt19937 random(1);
  for (int round = 0; round < 40; ++round) {
    const auto entity = std::make_shared<AVB17221AEMEntity>();
    // Refusing the input is an acceptable outcome. What is accepted must be consistent enough to
    // write, copy and read back.
    if (!entity->updateWithPlistEntry(damaged(whole, random))) continue;
    for (const auto& object : test::allDescriptors(entity)) {
      ASSERT_LE(object->descriptorData().size(), kMaximumDescriptorLength);
    }
    const auto copy = copyOf(*entity);
    ASSERT_TRUE(*copy == *entity) << round;
    ASSERT_EQ(copy->debugLogStringWithIndentation(""), entity->debugLogStringWithIndentation("")) << round;
    ASSERT_TRUE(copy->updateWithXML(entity->xmlRepresentation())) << round;
  }
}

TEST(EntityModel, DerivesTalkerAndListenerCapabilitiesFromItsStreams) {
  const auto entity = test::audioEntity(kEntityID);
  EXPECT_EQ(entity->talkerCapabilities(), 0x4001);
  EXPECT_EQ(entity->listenerCapabilities(), 0x4801);

  // Sets all sixteen bits to show which ones are derived. Without output streams 0x01fe remains:
  // bits 1 to 8 keep what was set by hand, while bit 0 and bits 9 to 15 are cleared.
  entity->setTalkerCapabilities(0xffff);
  entity->configurations()[0]->setOutputStreams({});
  entity->updateDependentContent();
  EXPECT_EQ(entity->talkerCapabilities(), 0x01fe);
  EXPECT_EQ(entity->talkerStreamSources(), 0);
  // The input stream was not touched, so the listener's count still stands.
  EXPECT_EQ(entity->listenerStreamSinks(), 1);
}

TEST(EntityModel, MayBeReadWhileAnotherThreadChangesIt) {
  const auto entity = test::audioEntity(kEntityID, 2);
  const auto configuration = entity->configurations()[0];
  const auto both = configuration->controls();
  // Sixty characters exceed the buffer that common string implementations keep inside the object,
  // so this name lives on the heap and switching to and from "Audio" allocates and frees memory.
  const std::string longName(60, 'x');
  // Declared last so that it is joined before the locals it captures by reference are destroyed,
  // also when an ASSERT below returns early.
  const std::jthread writer([&] {
    for (int i = 0; i < 500; ++i) {
      configuration->setObjectName(i % 2 == 0 ? longName : "Audio");
      configuration->setControls(i % 2 == 0 ? ObjectList<AVB17221AEMControl>{both[0]} : both);
    }
  });
  for (int i = 0; i < 500; ++i) {
    // A reader may see either name but never a mixture of the two.
    ASSERT_THAT(configuration->objectName(), testing::AnyOf(longName, "Audio"));
    for (const auto& control : configuration->controls()) ASSERT_EQ(control->objectName(), "Gain");
    // The first control is in both lists the writer alternates between, so a lookup must find it
    // at each moment, even while the index is being outdated.
    ASSERT_EQ(entity->objectOfType(Type::Control, 0, 0), both[0]);
  }
}

TEST(ClassRegistry, SubclassSurvivesReadingAndCopying) {
  struct OwnJack : AVB17221AEMJack {};
  // Registration is per descriptor type, so output jacks are unaffected. It must come before the
  // sample is built, because objects take their class when they are created.
  AVB17221AEMModelObject::setClass<OwnJack>(Type::JackInput);
  const auto copy = copyOf(*test::everyTypeEntity(kEntityID));
  EXPECT_NE(copy->objectOfType<OwnJack>(Type::JackInput, 0, 1), nullptr);
  // The typed lookup gives null when the object found is not of the requested class.
  EXPECT_EQ(copy->objectOfType<OwnJack>(Type::JackOutput, 0, 1), nullptr);
  AVB17221AEMModelObject::setClass<AVB17221AEMJack>(Type::JackInput);
}

TEST(ClassRegistry, ClassOfTheWrongKindCountsAsNone) {
  const auto entity = test::audioEntity(kEntityID);
  // Taken before the refused updates, so that the last line can show that neither of them changed
  // the entity.
  const auto before = copyOf(*entity);
  const auto configuration = entity->configurations()[0];

  AVB17221AEMModelObject::setClass<AVB17221AEMJack>(Type::Configuration);
  EXPECT_FALSE(entity->updateWithPlistEntry(test::audioEntityPlist(1)));
  AVB17221AEMModelObject::setClass<AVB17221AEMConfiguration>(Type::Configuration);

  // A locale reacts differently from an entity: it accepts the property list and drops the strings
  // it cannot create.
  AVB17221AEMModelObject::setClass<AVB17221AEMJack>(Type::Strings);
  const auto locale = std::make_shared<AVB17221AEMLocale>();
  EXPECT_TRUE(locale->updateWithPlistEntry(holding("locale_strings", listOf(2))));
  EXPECT_THAT(locale->strings(), IsEmpty());
  AVB17221AEMModelObject::setClass<AVB17221AEMStrings>(Type::Strings);

  AVB17221AEMModelObject::setClass<AVB17221AEMJack>(Type::Mixer);
  EXPECT_FALSE(configuration->updateWithXML({"configuration", {{"mixers", {XMLElement("mixer")}}}}));
  AVB17221AEMModelObject::setClass<AVB17221AEMMixer>(Type::Mixer);
  EXPECT_TRUE(*entity == *before);
}

TEST(ClassRegistry, EntityReadsTheRestOfItsXMLWithoutConfigurations) {
  const auto entity = test::audioEntity(kEntityID);
  AVB17221AEMModelObject::setClass<AVB17221AEMJack>(Type::Configuration);
  // The failing list stands before the name, so a reader that stopped at the first failure would
  // never reach "Desk". The update reports failure but keeps what it could read, unlike a refused
  // property list, which leaves the entity as it was.
  EXPECT_FALSE(entity->updateWithXML({"entity", {{"configurations", {XMLElement("any")}}, {"entity_name", "Desk"}}}));
  AVB17221AEMModelObject::setClass<AVB17221AEMConfiguration>(Type::Configuration);

  EXPECT_EQ(entity->entityName(), "Desk");
  EXPECT_THAT(entity->configurations(), IsEmpty());
  EXPECT_EQ(entity->configurationsCount(), 0);
}

TEST(ClassRegistry, AudioUnitThatRefusesAPropertyListKeepsItsRates) {
  const auto unit = test::audioEntity(kEntityID)->configurations()[0]->audioUnits()[0];
  AVB17221AEMModelObject::setClass<AVB17221AEMJack>(Type::Mixer);
  // This property list has no sampling rates, so an update applied in part before the refusal
  // would show as lost rates.
  EXPECT_FALSE(unit->updateWithPlistEntry(holding("mixers", listOf(1))));
  AVB17221AEMModelObject::setClass<AVB17221AEMMixer>(Type::Mixer);

  EXPECT_EQ(unit->currentSamplingRate().word(), 48000U);
  EXPECT_EQ(unit->samplingRates().size(), 2U);
}

TEST(DescriptorNames, GoBothWays) {
  using Object = AVB17221AEMModelObject;
  EXPECT_EQ(Object::nameForDescriptorType(Type::Invalid), "Invalid");
  // A number beyond the known types has no name at all, whereas Invalid does have one.
  EXPECT_EQ(Object::nameForDescriptorType(Type{38}), std::nullopt);
  EXPECT_EQ(Object::descriptorTypeForName("Control Block"), Type{37});
  EXPECT_EQ(Object::descriptorTypeForName("Invalid"), Type::Invalid);
  EXPECT_EQ(Object::descriptorTypeForLocalizedName("Input External Jack"), Type{7});
  // An unknown name gives Invalid, not an empty optional. The localized name has its own wording,
  // so the shorter form is not recognised.
  EXPECT_EQ(Object::descriptorTypeForLocalizedName("Input Jack"), Type::Invalid);
  setTranslations(StringTable::Library, {{"Mixer", "Mischer"}});
  EXPECT_EQ(Object::localizedNameForDescriptorType(Type{28}), "Mischer");
  // Empties the shared table again, so that later tests see untranslated names.
  setTranslations(StringTable::Library, {});
}

TEST(Configuration, KeepsADifferentOrderOfItsListsForEachUse) {
  const auto configuration = std::make_shared<AVB17221AEMConfiguration>();
  EXPECT_THAT(
      childNames(configuration->xmlRepresentation()),
      ElementsAre("object_name", "localized_description", "audio_units", "video_units", "sensor_units", "input_streams",
                  "output_streams", "input_jacks", "output_jacks", "avb_interfaces", "clock_sources", "controls",
                  "signal_selectors", "mixers", "matrices", "locales", "splitters", "combiners", "demultiplexers",
                  "multiplexers", "transcoders", "memory_objects", "clock_domains", "control_blocks"));
  std::vector<int> valid;
  for (const Type type : configuration->validChildrenDescriptorTypes()) valid.push_back(std::to_underlying(type));
  // Type 11, memory objects, follows 12, locales, directly here, but in the XML above it comes
  // only after the transcoders. The debug text below puts memory objects before localizations.
  // Sharing one order among the three uses would break at least one of them.
  EXPECT_THAT(valid, ElementsAre(2, 3, 4, 5, 6, 7, 8, 9, 10, 26, 27, 28, 29, 12, 11, 31, 32, 33, 34, 35, 36, 37));

  // The counts are set without adding children, and the text shows them as set: 3 for type 0x1a,
  // although the configuration has no controls.
  configuration->setDescriptorCounts({{Type::Control, 3}});
  const std::string text = configuration->debugLogStringWithIndentation("> ");
  EXPECT_THAT(text, testing::StartsWith("> Configuration:\n"
                                        ">     Configuration Descriptor:\n"
                                        ">         Descriptor Type: 0x0001 (Configuration)\n"
                                        ">         Descriptor ID: 0x0000\n"
                                        ">         Object Name: (null)\n"
                                        ">         Localized Description: 8191.7 \"(null)\"\n"
                                        ">         Descriptor Counts:\n"
                                        ">             0x001a: 0x0003\n"
                                        ">     Audio Units:\n"));
  EXPECT_THAT(text, testing::EndsWith(">     Transcoders:\n>     Memory Objects:\n>     Localizations:\n"
                                      ">     Clock Domains:\n>     Control Blocks:\n"));
}

TEST(Configuration, XMLGroupsAddUpAndMissingOnesClear) {
  const auto configuration = test::audioEntity(kEntityID)->configurations()[0];
  // The child's name is arbitrary: the group it stands in decides that it becomes a control.
  const XMLElement group("controls", {XMLElement("anything")});
  ASSERT_TRUE(configuration->updateWithXML({"configuration", {group, group}}));
  // One from each group; the controls that were there before are replaced, not added to.
  EXPECT_EQ(configuration->controls().size(), 2U);
  EXPECT_THAT(configuration->audioUnits(), IsEmpty());
}

TEST(Localization, ResolvesNamesInTheBestLocale) {
  const auto entity = test::audioEntity(kEntityID);
  const auto configuration = entity->configurations()[0];
  const std::vector<std::string> german{"de-AT"};
  // There is no German locale yet, so the name comes from the locale that does exist.
  EXPECT_EQ(entity->localizedVendorNameForLanguages(german), "Vendor");

  const auto nameless = std::make_shared<AVB17221AEMLocale>();
  const auto locale = std::make_shared<AVB17221AEMLocale>();
  // The older forms: the list under "strings", and a string named by its number.
  ASSERT_TRUE(locale->updateWithXML(
      {"locale",
       {{"locale_identifier", "DE"},
        {"strings", {{"strings", {{"string", "Hersteller"}, {"string3", "Pegel"}, {"string", "Modell"}}}}}}}));
  // The locale without an identifier must be passed over. "DE" matches "de-AT" because case is
  // ignored and the language suffices without its region.
  configuration->setLocalizations({nameless, configuration->localizations()[0], locale});
  EXPECT_EQ(entity->localizedModelNameForLanguages(german), "Modell");

  const auto control = configuration->controls()[0];
  // Offset 0 with index 3 points at the element named "string3". The object's own name still wins
  // until it is empty.
  control->setLocalizedDescription({0, 3});
  EXPECT_EQ(control->preferredObjectNameForLanguages(german), "Gain");
  control->setObjectName("");
  EXPECT_EQ(control->preferredObjectNameForLanguages(german), "Pegel");
  // Offset 1 reaches past the single group of strings in this locale, so there is nothing to
  // return.
  control->setLocalizedDescription({1, 3});
  EXPECT_EQ(control->preferredObjectNameForLanguages(german), std::nullopt);

  entity->setCurrentConfiguration(1);
  EXPECT_EQ(entity->localizedModelName(), std::nullopt);
}

TEST(Localization, ChoosesAmongTheFirstSixtyFourLocalesOnly) {
  std::vector<std::shared_ptr<AVB17221AEMLocale>> locales;
  for (int index = 0; index < 65; ++index) {
    locales.push_back(std::make_shared<AVB17221AEMLocale>());
    // Puts German at 63, the last position considered, and French at 64, the first one beyond it.
    locales.back()->setLocaleIdentifier(index == 63 ? "de" : index == 64 ? "fr" : "en");
  }
  AVB17221AEMConfiguration configuration;
  configuration.setLocalizations(locales);
  // French is preferred but lies out of reach, so the second choice wins over the sixty-three
  // English locales.
  EXPECT_EQ(configuration.bestLocalizationForLanguages(std::vector<std::string>{"fr", "de"}), locales[63]);
}

TEST(Localization, ReferenceToNoStringStaysOneUntilItHasAnIndex) {
  AVB17221AEMLocalizedStringReference reference;
  reference.setOffset(5);
  // A new reference has index 7, which means no string whatever the offset, so the offset of 5 is
  // not kept.
  EXPECT_EQ(reference.reference(), 0xffff);
  reference.setIndex(2);
  // Set again because the first attempt was lost. The value is offset times 8 plus index: 5 * 8 +
  // 2 = 42.
  reference.setOffset(5);
  EXPECT_EQ(reference.reference(), 42);
  reference.setIndex(7);
  // By the same sum this would be 47, but index 7 turns the whole reference back into 0xffff.
  EXPECT_EQ(reference.reference(), 0xffff);
}

TEST(MemoryObject, OlderFormsTakeTheSegmentLengthFromTheMaximum) {
  const auto fromWire = AVB17221AEMModelObject::create<AVB17221AEMMemoryObject>(
      test::hex("000b 0000 00*64 ffff 0009 0000 0000 00*8 0000000000001000 00*8"));
  // The bytes end without a segment length, so the maximum of 0x1000, or 4096, is used.
  EXPECT_EQ(fromWire->maximumSegmentLength(), 4096U);

  AVB17221AEMMemoryObjectData object;
  ASSERT_TRUE(object.updateWithPlistEntry(holding("maximum_length", 7)));
  EXPECT_EQ(object.maximumSegmentLength(), 7U);
  // XML numbers are hexadecimal, so "20" reads as 32 and replaces the 7 from the previous update.
  // The line break inside the Base64 text is skipped.
  ASSERT_TRUE(object.updateWithXML({"", {{"maximum_length", "20"}, {"memory_object_data", "iVBO\nRw=="}}}));
  EXPECT_EQ(object.maximumSegmentLength(), 32U);
  EXPECT_EQ(*object.data(), test::hex("89504e47"));
}

TEST(Descriptor, DataBeyondSixteenBitsOfLengthIsStillRead) {
  Bytes data = test::hex("000c 0002 6672");
  // 0x10002 cut to sixteen bits would be 2, too short to hold even the type and index, and the
  // identifier would be lost. The added zeros end the text after "fr".
  data.resize(0x10002);
  EXPECT_EQ(AVB17221AEMModelObject::create<AVB17221AEMLocale>(data)->localeIdentifier(), "fr");
}

}  // namespace
}  // namespace kelvane
