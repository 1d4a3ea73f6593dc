/*
 * Implements the root of an entity model. A table of rows ties each member to its wire offset, its
 * property list key and its debug label, and reading and writing go through that table. The
 * configurations below the root are used in two ways: their streams are summed up into the root's
 * counts and capabilities, and requests for descriptors or localized names are passed on to one of
 * them. Names go to the current configuration, descriptors to the one with the wanted descriptor
 * index.
 */
#include "kelvane/model/core/entity.h"

#include <algorithm>

#include "kelvane/model/core/fields.h"
#include "kelvane/model/formats/stream_format.h"
#include "kelvane/model/topology/stream.h"
#include "kelvane/platform/localization.h"

namespace kelvane {

using namespace field;

namespace {

constexpr std::string_view kModelNamespace = "http://grouper.ieee.org/groups/1722/1/contributions/xml";
constexpr std::string_view kSchemaInstanceNamespace = "http://www.w3.org/2001/XMLSchema-instance";

// The bits that the talker's and the listener's capabilities derive from streams. Both words have the same layout.
enum StreamCapability : std::uint16_t {
  kImplemented = 0x0001,
  kOther = 0x0200,
  kControl = 0x0400,
  kMediaClock = 0x0800,
  kSMPTE = 0x1000,
  kMIDI = 0x2000,
  kAudio = 0x4000,
  kVideo = 0x8000,
  // Comes to 0xfe01. StreamSummary::store replaces these bits and leaves the others as they were.
  kDerived = kImplemented | kOther | kControl | kMediaClock | kSMPTE | kMIDI | kAudio | kVideo,
};

constexpr std::uint8_t kFirstUnknownSubtype = 8;

// A vendor format counts as kOther and nothing else. For the rest the bits add up: a format that
// is both audio and MIDI gives 0x4000 | 0x2000 = 0x6000.
std::uint16_t capabilitiesOf(const AVB17221AEMStreamFormat& format) {
  if (format.vendorFormat()) return kOther;
  const auto* standard = dynamic_cast<const AVB17221AEMStandardStreamFormat*>(&format);
  std::uint16_t capabilities = 0;
  if (format.isAudioFormat()) capabilities |= kAudio;
  if (format.isVideoFormat()) capabilities |= kVideo;
  if (format.isMIDIFormat()) capabilities |= kMIDI;
  if (format.isSMPTEFormat()) capabilities |= kSMPTE;
  if (format.isControlFormat()) capabilities |= kControl;
  // The cast above gives null for a format of another class, hence the test before subtype(). A
  // clock format counts as kOther, not kMediaClock, which depends on the stream and is set in
  // StreamSummary::add.
  if (format.isClockFormat() || (standard && standard->subtype() >= kFirstUnknownSubtype)) capabilities |= kOther;
  return capabilities;
}

// What the streams of one direction add up to, over all configurations.
struct StreamSummary {
  void add(const ObjectList<AVB17221AEMStream>& streams) {
    // Takes the largest number in any one configuration, not the sum: configurations with 2 and 4
    // streams give 4. The capabilities, in contrast, are the union over all of them. A null stream
    // is counted here but adds no capabilities below.
    count = std::max(count, static_cast<std::uint16_t>(streams.size()));
    if (count > 0) capabilities |= kImplemented;
    for (const auto& stream : streams) {
      if (!stream) continue;
      if (stream->isClockSyncSource()) capabilities |= kMediaClock;
      for (const auto& format : stream->formats()) capabilities |= capabilitiesOf(*format);
    }
  }

  void store(std::uint16_t& countField, std::uint16_t& capabilitiesField) const {
    countField = count;
    // Bits outside kDerived survive: a field of 0x0203 with derived capabilities of 0x4001 becomes
    // 0x0002 | 0x4001 = 0x4003.
    capabilitiesField = (capabilitiesField & ~kDerived) | capabilities;
  }

  std::uint16_t count = 0;
  std::uint16_t capabilities = 0;
};

std::string showVendorName(const AVB17221AEMEntity& entity) { return entity.vendorNameString().dottedForm(); }
std::string showModelName(const AVB17221AEMEntity& entity) { return entity.modelNameString().dottedForm(); }

}  // namespace

// The list is built on the first call and shared by all entities. Offsets count bytes from the
// start of the descriptor, and each field ends where the next begins: the entity name takes 64
// bytes from 48, so the vendor name stands at 112. The last field, two bytes at 310, ends at
// kLength, 312. Renumbering stands after the configurations because it needs them in place.
const FieldList& AVB17221AEMEntity::fields() const {
  using Self = AVB17221AEMEntity;
  // clang-format off
  static const FieldList& list = AVB17221AEMModelObject::fields().extend<Self>(
      Identity{AVB17221AEMModelEntityKey, {{DescriptorType::Entity, "Entity"}}},
      Value{&Self::entityID_, Offset{4}, AVB17221AEMDescriptorEntityIDKey, "Entity ID"},
      Value{&Self::entityModelID_, Offset{12}, AVB17221AEMDescriptorEntityModelIDKey, "Entity Model ID"},
      Value{&Self::entityCapabilities_, Offset{20}, AVB17221AEMDescriptorEntityCapabilitiesKey, "Entity Capabilities"},
      Value{&Self::talkerStreamSources_, Offset{24}, AVB17221AEMDescriptorTalkerStreamSourcesKey,
            "Talker Stream Source", {.hashShift = 16}},
      Value{&Self::talkerCapabilities_, Offset{26}, AVB17221AEMDescriptorTalkerCapabilitiesKey,
            "Talker Stream Capabilities", {.alias = AVB17221AEMDescriptorTalkerCapabiltiesKey}},
      Value{&Self::listenerStreamSinks_, Offset{28}, AVB17221AEMDescriptorListenerStreamSinksKey,
            "Listener Stream Sinks", {.hashShift = 16}},
      Value{&Self::listenerCapabilities_, Offset{30}, AVB17221AEMDescriptorListenerCapabilitiesKey,
            "Listener Capabilities"},
      Value{&Self::controllerCapabilities_, Offset{32}, AVB17221AEMDescriptorControllerCapabilitiesKey,
            "Controller Capabilities"},
      Value{&Self::availableIndex_, Offset{36}, "", "Available Index"},
      Value{&Self::associationID_, Offset{40}, AVB17221AEMDescriptorAssociationIDKey, "Association ID"},
      Value{&Self::entityName_, Offset{48}, AVB17221AEMDescriptorEntityNameKey, "Entity Name"},
      Value{&Self::vendorName_, Offset{112}, AVB17221AEMDescriptorVendorNameKey, "", {.wrapped = true}},
      DebugLine{"Vendor Name String", &showVendorName},
      Value{&Self::modelName_, Offset{114}, AVB17221AEMDescriptorModelNameKey, "", {.wrapped = true}},
      DebugLine{"Model Name String", &showModelName},
      Value{&Self::firmwareVersion_, Offset{116}, AVB17221AEMDescriptorFirmwareVersionKey, "Firmware Version"},
      Value{&Self::groupName_, Offset{180}, AVB17221AEMDescriptorGroupNameKey, "Group Name"},
      Value{&Self::serialNumber_, Offset{244}, AVB17221AEMDescriptorSerialNumberKey, "Serial Number"},
      Value{&Self::configurationsCount_, Offset{308}, "", "Configurations Count"},
      Value{&Self::currentConfiguration_, Offset{310}, AVB17221AEMDescriptorCurrentConfigurationKey,
            "Current Configuration", {.hashShift = 16}},
      Children{&Self::configurations_, DescriptorType::Configuration, kNoRange, AVB17221AEMModelConfigurationsKey,
               {"Configurations"}, {.required = Required::Always}},
      RenumberAfterReading{});
  // clang-format on
  return list;
}

// A model whose configurations cannot be made changes nothing at all.
bool AVB17221AEMEntity::updateWithPlistEntry(const Plist& entry) {
  // The check has to come first, since FieldList::readPlist stores the rows ahead of the
  // configurations even when the children cannot be made.
  return fields().canMakeChildren(*this, entry) && AVB17221AEMModelObject::updateWithPlistEntry(entry);
}

// XML is read to its end whatever fails; configurations that cannot be made are then missing from the model.
bool AVB17221AEMEntity::updateWithXML(const XMLElement& element) {
  const bool complete = fields().readXML(*this, element);
  // After a failure readXML has stopped short of the configurations, so the old ones would
  // otherwise stay beside the newly read fields.
  if (!complete) setConfigurations({});
  renumber();
  // False does not mean unchanged: by now the entity's own fields have been read, and a wrong
  // descriptor type is noticed only here.
  return complete && isExpectedDescriptorType(descriptorType());
}

XMLElement AVB17221AEMEntity::xmlRepresentation() const {
  XMLElement root = AVB17221AEMModelObject::xmlRepresentation();
  const std::string model(kModelNamespace);
  root.setAttribute("version", "1.0");
  root.setAttribute("xmlns:xsi", kSchemaInstanceNamespace);
  root.setAttribute("xmlns", model);
  // This attribute holds pairs of a namespace and the place of its schema, separated by a space,
  // so the namespace appears twice.
  root.setAttribute("xsi:schemaLocation", model + " " + model + "/avdecc.xsd");
  return root;
}

// Output streams make up the talker's values and input streams the listener's. Everything is
// gathered from the configurations first, so that the modify block does nothing but assign this
// entity's members.
void AVB17221AEMEntity::updateDependentContent() {
  const auto all = configurations();
  StreamSummary talker;
  StreamSummary listener;
  for (const auto& configuration : all) {
    if (!configuration) continue;
    talker.add(configuration->outputStreams());
    listener.add(configuration->inputStreams());
  }
  modify([&] {
    // Null entries are included: a list of three with one null gives 3, though the null one adds
    // no streams.
    configurationsCount_ = static_cast<std::uint16_t>(all.size());
    talker.store(talkerStreamSources_, talkerCapabilities_);
    listener.store(listenerStreamSinks_, listenerCapabilities_);
  });
}

std::shared_ptr<AVB17221AEMConfiguration> AVB17221AEMEntity::currentConfigurationObject() const {
  // The current configuration is a position in the list, while objectOfType compares descriptor
  // indexes; the two agree only where a configuration's index equals its position.
  return configurations().valueAt(currentConfiguration());
}

std::shared_ptr<AVB17221AEMModelObject> AVB17221AEMEntity::objectOfType(DescriptorType type, std::uint16_t index,
                                                                        std::uint16_t configuration) {
  if (type == DescriptorType::Entity) return weak_from_this().lock();  // Null when no shared_ptr holds it.
  // For a configuration, `index` itself names the one wanted: (Configuration, 1, 0) looks for
  // configuration 1, not 0.
  const std::uint16_t wanted = type == DescriptorType::Configuration ? index : configuration;
  for (const auto& candidate : configurations()) {
    // The first configuration with the index settles the result. If it lacks the descriptor, no
    // later one is searched.
    if (candidate && candidate->descriptorIndex() == wanted) return candidate->objectOfType(type, index);
  }
  return nullptr;
}

OptionalString AVB17221AEMEntity::localizedVendorName() const {
  return localizedVendorNameForLanguages(preferredLanguages());
}

OptionalString AVB17221AEMEntity::localizedVendorNameForLanguages(std::span<const std::string> languages) const {
  const auto current = currentConfigurationObject();
  // The reference is resolved within the current configuration, so the text can change when
  // another becomes current. With no configuration at that position there is no name.
  return current ? current->localizedText(vendorNameString(), languages) : std::nullopt;
}

OptionalString AVB17221AEMEntity::localizedModelName() const {
  return localizedModelNameForLanguages(preferredLanguages());
}

OptionalString AVB17221AEMEntity::localizedModelNameForLanguages(std::span<const std::string> languages) const {
  const auto current = currentConfigurationObject();
  return current ? current->localizedText(modelNameString(), languages) : std::nullopt;
}

std::string AVB17221AEMEntity::localizedModelObjectName() const {
  return localizedDescriptorType() + " - " + orNull(entityName());
}

// Pads the ID to 16 digits, so an ID of 1 shows as 0x0000000000000001.
std::string AVB17221AEMEntity::description() const { return describe(formatted("entityID:0x%016" PRIx64, entityID())); }

}  // namespace kelvane
