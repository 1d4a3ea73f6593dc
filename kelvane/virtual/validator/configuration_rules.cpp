// The rules for a configuration as a whole, its clock sources and its memory objects.

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <optional>

#include "kelvane/model/core/child_field.h"
#include "kelvane/model/core/memory_object.h"
#include "kelvane/model/topology/clock_source.h"
#include "kelvane/virtual/validator/internal/rule.h"

namespace kelvane {

using namespace validation;

namespace {

constexpr std::size_t kManyStreams = 16;
constexpr std::size_t kManyAudioUnits = 8;

constexpr std::array kAllowedContents{DescriptorType::AudioUnit,    DescriptorType::StreamInput,
                                      DescriptorType::StreamOutput, DescriptorType::Locale,
                                      DescriptorType::MemoryObject, DescriptorType::ClockSource,
                                      DescriptorType::ClockDomain,  DescriptorType::AVBInterface};

void checkContents(const AVB17221AEMConfiguration& configuration, ValidationLog& log) {
  const std::uint16_t index = configuration.descriptorIndex();
  const auto isAllowed = [&](const field::ChildField* list) {
    return std::ranges::count(kAllowedContents, list->fixedChildType()) > 0 || list->children(configuration).empty();
  };
  log.require(std::ranges::all_of(configuration.childFields(), isAllowed),
              "Configuration %hu has invalid contents (should only contain Audio Units, Input/Output Streams, Locales, "
              "Memory Objects, Clock Sources, Clock Domains, and an AVB Interface)",
              {index});
  if (present(configuration.inputStreams()).size() > kManyStreams) {
    log.warning("Performance warning: configuration %hu contains a large number of input streams", {index});
  }
  if (present(configuration.outputStreams()).size() > kManyStreams) {
    log.warning("Performance warning: configuration %hu contains a large number of output streams", {index});
  }
  if (present(configuration.audioUnits()).size() > kManyAudioUnits) {
    log.warning("Performance warning: configuration %hu contains a large number of audio units", {index});
  }
  log.require(present(configuration.avbInterfaces()).size() == 1,
              "Configuration %hu should contain exactly one AVB Interface", {index});
}

// Something of which a configuration may hold one. The message takes the configuration, the latest and the first.
struct AtMostOne {
  void add(const AVB17221AEMModelObject& object, std::uint16_t configuration, ValidationLog& log) {
    if (first) {
      log.error(message, {configuration, object.descriptorIndex(), *first});
    } else {
      first = object.descriptorIndex();
    }
  }

  std::string_view message;
  std::optional<std::uint16_t> first;
};

void checkClockSources(const AVB17221AEMConfiguration& configuration, ValidationLog& log) {
  AtMostOne internal{
      "Too many internal clock sources; only one allowed per configuration. In configuration %hu, both clock source "
      "%hu and clock source %hu have INTERNAL type."};
  for (const auto& source : present(configuration.clockSources())) {
    if (source->clockSourceType() == ClockSourceType::Internal)
      internal.add(*source, configuration.descriptorIndex(), log);
    Validator::validateCustomVirtualAudioEntityAEMClockSource(*source, log);
  }
}

void checkMemoryObjects(const AVB17221AEMConfiguration& configuration, ValidationLog& log) {
  using enum MemoryObjectType;
  const std::uint16_t index = configuration.descriptorIndex();
  AtMostOne vendorLogo{
      "Too many manufacturer logo images; only one allowed per configuration. In configuration %hu, memory objects %hu "
      "and %hu both represent a manufacturer logo image."};
  AtMostOne entityLogo{
      "Too many entity images; only one allowed per configuration. In configuration %hu, memory objects %hu and %hu "
      "both represent an entity image."};
  for (const auto& object : present(configuration.memoryObjects())) {
    const MemoryObjectType type = object->memoryObjectType();
    if (type == SVGManufacturer || type == PNGManufacturer) vendorLogo.add(*object, index, log);
    if (type == SVGEntity || type == PNGEntity) entityLogo.add(*object, index, log);
    Validator::validateCustomVirtualAudioEntityAEMMemoryObject(*object, log);
  }
  if (!entityLogo.first) log.warning("No entity logo found in configuration %hu.", {index});
  if (!vendorLogo.first) log.warning("No vendor logo found in configuration %hu.", {index});
}

void checkMemoryLayout(const AVB17221AEMConfiguration& configuration, ValidationLog& log) {
  std::multimap<std::uint64_t, std::shared_ptr<AVB17221AEMMemoryObject>> byStart;
  for (const auto& object : present(configuration.memoryObjects())) byStart.emplace(object->startAddress(), object);

  std::uint16_t previous = 0;
  std::uint64_t end = 0;
  bool endless = false;  // The previous area runs past the last address, so whatever follows lies within it.
  for (const auto& [start, object] : byStart) {
    const MessageArguments arguments{object->descriptorIndex(), previous, configuration.descriptorIndex()};
    if (start < end || endless) {
      log.error("The memory space allocated to memory objects %hu and %hu in configuration %hu overlap.", arguments);
      return;
    }
    if (start > end)
      log.warning("Empty memory space between memory objects %hu and %hu in configuration %hu.", arguments);
    previous = object->descriptorIndex();
    endless = object->maximumLength() > std::numeric_limits<std::uint64_t>::max() - start;
    end = start + object->maximumLength();
  }
}

}  // namespace

bool Validator::validateCustomVirtualAudioEntityAEMConfig(const Configuration& configuration, ValidationLog& log) {
  const Verdict verdict(log);
  validateObjectName(configuration.objectName(), configuration.localizedDescription(),
                     localizedMessage("configuration"), &configuration, log);
  checkContents(configuration, log);
  checkClockSources(configuration, log);
  checkMemoryObjects(configuration, log);
  checkMemoryLayout(configuration, log);
  for (const auto& unit : present(configuration.audioUnits())) validateCustomVirtualAudioEntityAEMAudioUnit(*unit, log);
  validateCustomVirtualAudioEntityHasOneSourcePerSinkInConfig(configuration, log);
  for (const auto& stream : present(configuration.inputStreams()))
    validateCustomVirtualAudioEntityAEMStream(*stream, log);
  for (const auto& stream : present(configuration.outputStreams()))
    validateCustomVirtualAudioEntityAEMStream(*stream, log);
  for (const auto& domain : present(configuration.clockDomains()))
    validateCustomVirtualAudioEntityAEMClockDomain(*domain, log);
  return verdict.passed();
}

bool Validator::validateCustomVirtualAudioEntityAEMClockSource(const AVB17221AEMClockSource& source,
                                                               ValidationLog& log) {
  const Verdict verdict(log);
  const Surroundings configuration(source);
  configuration.checkName(source, localizedMessage("clock source %hu", {source.descriptorIndex()}), log);

  const DescriptorType locationType = source.clockSourceLocationType();
  const std::uint16_t location = source.clockSourceLocationIndex();
  const MessageArguments arguments{source.descriptorIndex(), configuration.index(), location};
  if (source.clockSourceType() == ClockSourceType::Internal) {
    log.require(locationType == DescriptorType::Entity && location == 0,
                "Clock source %hu in configuration %hu has invalid location; the location should be of type ENTITY and "
                "index 0, since the clock type is INTERNAL",
                arguments);
  } else if (source.clockSourceType() != ClockSourceType::InputStream) {
    log.error("Clock source %hu in configuration %hu has invalid type; only INTERNAL and INPUT_STREAM are allowed",
              arguments);
  } else if (locationType != DescriptorType::StreamInput) {
    log.error(
        "Clock source %hu in configuration %hu has invalid location; the location should be an input stream since the "
        "clock type is INPUT_STREAM",
        arguments);
  } else if (!configuration.find(locationType, location)) {
    log.error("Clock source %hu in configuration %hu has nonexistent location (input stream %hu)", arguments);
  }
  return verdict.passed();
}

bool Validator::validateCustomVirtualAudioEntityAEMMemoryObject(const AVB17221AEMMemoryObject& object,
                                                                ValidationLog& log) {
  const Verdict verdict(log);
  const Surroundings configuration(object);
  configuration.checkName(object, localizedMessage("memory object %hu", {object.descriptorIndex()}), log);

  const MessageArguments arguments{object.descriptorIndex(), configuration.index()};
  log.require(
      object.targetDescriptorType() == DescriptorType::Entity && object.targetDescriptorIndex() == 0,
      "Bad target descriptor for memory object %hu in configuration %hu; the target descriptor should be the Entity.",
      arguments);
  log.require(object.length() <= object.maximumLength(),
              "Memory object %hu in configuration %hu reports a length greater than its maximum length.", arguments);
  if (const auto* withData = dynamic_cast<const AVB17221AEMMemoryObjectData*>(&object)) {
    const auto data = withData->data();
    log.require(object.length() == (data ? data->size() : 0),
                "In memory object %hu in configuration %hu, actual data length disagrees with the length given in the "
                "descriptor.",
                arguments);
  } else {
    log.error("Data content is unknown for memory object %hu in configuration %hu.", arguments);
  }
  return verdict.passed();
}

}  // namespace kelvane
