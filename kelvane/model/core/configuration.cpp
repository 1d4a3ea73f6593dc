/*
 * Describes a configuration's stored form and does its counting, numbering, lookups and choice of
 * locale. The rows in fields() tie each child list to its descriptor type and key, and counting
 * and searching walk the lists through those rows instead of naming them one by one. Lookups by
 * type and index use a cached index, which is rebuilt once a change in the tree has marked it
 * stale. For localized text, the configuration picks a locale and that locale supplies the string.
 */
#include "kelvane/model/core/configuration.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "kelvane/model/core/fields.h"
#include "kelvane/model/core/internal/descriptor_index.h"
#include "kelvane/model/model.h"
#include "kelvane/platform/localization.h"
#include "kelvane/platform/log.h"

namespace kelvane {

using namespace field;

namespace {

// An entry that carries contents needs a class that can hold them.
std::shared_ptr<AVB17221AEMModelObject> withData(std::shared_ptr<AVB17221AEMModelObject> registered) {
  // An object that can already hold contents is kept. Otherwise a new one replaces it, and
  // makeChild then sets the parent and type on the result.
  if (dynamic_cast<AVB17221AEMMemoryObjectData*>(registered.get())) return registered;
  return std::make_shared<AVB17221AEMMemoryObjectData>();
}

OptionalString identifierOf(const std::shared_ptr<AVB17221AEMLocale>& locale) {
  return locale ? locale->localeIdentifier() : std::nullopt;
}

// Every name of a model is resolved through a choice among its locales, of which a peer can claim 65,535.
constexpr std::size_t kMostLocalesConsidered = 64;

// XML states each list in full: several groups add up, a list without a group becomes empty, and
// entries for which no child can be made fail the read.
constexpr ChildOptions kGroup{.groups = Groups::Accumulate, .required = Required::Always};
constexpr ChildOptions kMemoryObjects{.groups = Groups::Accumulate,
                                      .required = Required::Always,
                                      .variantKey = AVB17221AEMDescriptorMemoryObjectData,
                                      .variant = &withData};

}  // namespace

// The list is built on the first call and then shared by all objects of the class. Type and count
// are one 16-bit word each, at bytes 0 and 2 of an entry.
const FieldList& AVB17221AEMDescriptorCount::fields() const {
  using Count = AVB17221AEMDescriptorCount;
  // clang-format off
  static const FieldList& list = AEMRecord::fields().extend<Count>(
      Identity{"", "Descriptor Count"},
      Value{&Count::descriptorType_, Offset{0}, "", "Descriptor Type"},
      Value{&Count::count_, Offset{2}, "", "Count", {.style = Style::Decimal, .hashShift = 16}});
  // clang-format on
  return list;
}

std::string AVB17221AEMDescriptorCount::description() const {
  return formatted("<%s(%p) descriptorType:0x%04hx count %hu>", className(typeid(*this)).c_str(),
                   static_cast<const void*>(this), std::to_underlying(descriptorType_), count_);
}

// Streams and jacks have one class for both directions, so the row's descriptor type is what tells
// an input list from an output list. No child row has a count and base pair on the wire; the
// descriptor counts say how many there are. The order of the rows carries meaning: each ChildMove
// names, for one use such as XML, the types that take a different place.
const FieldList& AVB17221AEMConfiguration::fields() const {
  using Self = AVB17221AEMConfiguration;
  using enum DescriptorType;
  // clang-format off
  static const FieldList& list = AVB17221AEMNamedModelObject::fields().extend<Self>(
      Identity{AVB17221AEMModelConfigurationKey, {{Configuration, "Configuration"}}},
      Entries{&Self::descriptorCounts_, ListAt{.offset = 72, .count = 70}, "", "", TooMany{"Configuration", "counts"}},
      Children{&Self::audioUnits_, AudioUnit, kNoRange, AVB17221AEMModelAudioUnitsKey, {"Audio Units"}, kGroup},
      Children{&Self::videoUnits_, VideoUnit, kNoRange, AVB17221AEMModelVideoUnitsKey, {"Video Units"}, kGroup},
      Children{&Self::sensorUnits_, SensorUnit, kNoRange, AVB17221AEMModelSensorUnitsKey, {"Sensor Units"}, kGroup},
      Children{&Self::inputStreams_, StreamInput, kNoRange, AVB17221AEMModelInputStreamsKey, {"Input Streams"}, kGroup},
      Children{&Self::outputStreams_, StreamOutput, kNoRange, AVB17221AEMModelOutputStreamsKey,
               {"Output Streams"}, kGroup},
      Children{&Self::inputJacks_, JackInput, kNoRange, AVB17221AEMModelInputJacksKey, {"Input Jacks"}, kGroup},
      Children{&Self::outputJacks_, JackOutput, kNoRange, AVB17221AEMModelOutputJacksKey, {"Output Jack"}, kGroup},
      Children{&Self::avbInterfaces_, AVBInterface, kNoRange, AVB17221AEMModelAVBInterfacesKey,
               {"AVB Interfaces"}, kGroup},
      Children{&Self::clockSources_, ClockSource, kNoRange, AVB17221AEMModelClockSourcesKey, {"Clock Sources"}, kGroup},
      Children{&Self::controls_, Control, kNoRange, AVB17221AEMModelControlsKey, {"Controls"}, kGroup},
      Children{&Self::signalSelectors_, SignalSelector, kNoRange, AVB17221AEMModelSignalSelectorsKey,
               {"Signal Selectors"}, kGroup},
      Children{&Self::mixers_, Mixer, kNoRange, AVB17221AEMModelMixersKey, {"Mixers"}, kGroup},
      Children{&Self::matrices_, Matrix, kNoRange, AVB17221AEMModelMatricesKey, {"Matrices"}, kGroup},
      Children{&Self::splitters_, SignalSplitter, kNoRange, AVB17221AEMModelSplittersKey, {"Splitters"}, kGroup},
      Children{&Self::combiners_, SignalCombiner, kNoRange, AVB17221AEMModelCombinersKey, {"Combiners"}, kGroup},
      Children{&Self::demultiplexers_, SignalDemultiplexer, kNoRange, AVB17221AEMModelDemultiplexersKey,
               {"Demultiplexers"}, kGroup},
      Children{&Self::multiplexers_, SignalMultiplexer, kNoRange, AVB17221AEMModelMultiplexersKey,
               {"Multiplexers"}, kGroup},
      Children{&Self::transcoders_, SignalTranscoder, kNoRange, AVB17221AEMModelTranscodersKey,
               {"Transcoders"}, kGroup},
      Children{&Self::localizations_, Locale, kNoRange, AVB17221AEMModelLocalesKey, {"Localizations"}, kGroup},
      Children{&Self::memoryObjects_, MemoryObject, kNoRange, AVB17221AEMModelMemoryObjectsKey,
               {"Memory Objects"}, kMemoryObjects},
      Children{&Self::clockDomains_, ClockDomain, kNoRange, AVB17221AEMModelClockDomainsKey, {"Clock Domains"}, kGroup},
      Children{&Self::controlBlocks_, ControlBlock, kNoRange, AVB17221AEMModelControlBlocksKey,
               {"Control Blocks"}, kGroup},
      ChildMove{ChildUse::XML, {Locale}, SignalSplitter},
      ChildMove{ChildUse::DebugText, {MemoryObject}, Locale},
      ChildMove{ChildUse::ValidTypes, {Locale, MemoryObject}, SignalSplitter},
      ChildMove{ChildUse::Renumbering, {AudioUnit, VideoUnit, SensorUnit, JackInput, JackOutput}});
  // clang-format on
  return list;
}

// Empty lists get no entry: two audio units and one clock domain give two entries, with counts 2
// and 1. Children further down are not counted here, and the cast relies on a list having at most
// 65,535 objects.
void AVB17221AEMConfiguration::updateDependentContent() {
  std::vector<AVB17221AEMDescriptorCount> counts;
  for (const ChildField* row : childFields()) {
    const std::size_t count = row->children(*this).size();
    if (count > 0) counts.emplace_back(row->childType(*this), static_cast<std::uint16_t>(count));
  }
  setDescriptorCounts(std::move(counts));
}

// The configuration takes its own index from the caller's counters, but its children count from a
// fresh set. Two configurations with two audio units each therefore number them alike, where
// shared counters would run on from the first into the second.
void AVB17221AEMConfiguration::renumberDescriptorWithNextIndexes(NextIndexes& nextIndexes) {
  takeNextIndex(nextIndexes);
  NextIndexes ownIndexes;
  renumberChildren(ownIndexes);
}

// Configuration yields this object alone, not its siblings, and Entity yields the parent, or
// nothing without one. Other types are sought in the whole tree below.
ModelObjects AVB17221AEMConfiguration::allObjectsOfType(DescriptorType type) {
  ModelObjects objects;
  if (type == DescriptorType::Configuration) {
    // Nothing, when no shared_ptr holds the configuration.
    if (auto self = weak_from_this().lock()) objects.push_back(std::move(self));
    return objects;
  }
  if (type != DescriptorType::Entity) {
    forEachDescendant(*this, [&](DescriptorType found, const auto& object) {
      if (found == type) objects.push_back(object);
    });
  } else if (auto entity = parent()) {
    objects.push_back(std::move(entity));
  }
  return objects;
}

// Entity and Configuration are settled before the index is touched, because the index holds only
// what lies below the configuration.
std::shared_ptr<AVB17221AEMModelObject> AVB17221AEMConfiguration::objectOfType(DescriptorType type,
                                                                               std::uint16_t index) {
  if (type == DescriptorType::Entity) {
    logDefault("Trying to ask configuration for an ENTITY descriptor type. This should not happen.\n");
    return nullptr;
  }
  if (type == DescriptorType::Configuration) {
    if (index == descriptorIndex()) return weak_from_this().lock();  // Null when no shared_ptr holds it.
    logDefault("Trying to ask configuration for a CONFIGURATION descriptor type which is not itself.\n");
    return nullptr;
  }
  // The local pointer keeps this index alive until find returns, even if index_ is replaced
  // meanwhile. A stale index is not mended but replaced by one built from the whole tree, so the
  // first lookup after a change costs a full walk.
  auto descriptors = get(index_);
  if (!descriptors || descriptors->isStale()) {
    descriptors = std::make_shared<DescriptorIndex>(*this);
    set(index_, descriptors);
  }
  return descriptors->find(type, index);
}

std::shared_ptr<AVB17221AEMLocale> AVB17221AEMConfiguration::bestLocalization() const {
  return bestLocalizationForLanguages(preferredLanguages());
}

std::shared_ptr<AVB17221AEMLocale> AVB17221AEMConfiguration::bestLocalizationForLanguages(
    std::span<const std::string> languages) const {
  const auto all = localizations();
  // With one locale or none there is nothing to choose, so the languages are not looked at.
  if (all.size() < 2) return all.valueAt(0);
  const auto locales = std::span(all).first(std::min(all.size(), kMostLocalesConsidered));

  std::vector<std::string> identifiers;
  for (const auto& locale : locales) {
    // Locales without an identifier are left out, so positions here do not match those in locales.
    // The winner is therefore traced back by its identifier below, and of two locales with the
    // same one the first is returned.
    if (auto identifier = identifierOf(locale)) identifiers.push_back(std::move(*identifier));
  }
  const auto preferred = preferredLocalizations(identifiers, languages);
  if (preferred.empty()) return nullptr;
  for (const auto& locale : locales) {
    const auto identifier = identifierOf(locale);
    if (identifier && equalIgnoringCase(*identifier, preferred.front())) return locale;
  }
  return nullptr;
}

OptionalString AVB17221AEMConfiguration::localizedText(AVB17221AEMLocalizedStringReference reference,
                                                       std::span<const std::string> languages) const {
  // Without a names string there is nothing to look up, so the costlier choice of a locale is
  // skipped.
  const auto locale = reference.namesString() ? bestLocalizationForLanguages(languages) : nullptr;
  return locale ? locale->stringForStringReference(reference) : std::nullopt;
}

void AVB17221AEMConfiguration::appendVariableDescriptorContentToString(std::string& text,
                                                                       std::string_view indent) const {
  AVB17221AEMNamedModelObject::appendVariableDescriptorContentToString(text, indent);
  appendHeading(text, indent, "Descriptor Counts");
  for (const auto& entry : descriptorCounts()) {
    appendFormat(text, "%s0x%04hx: 0x%04hx\n", indented(indent).c_str(), std::to_underlying(entry.descriptorType()),
                 entry.count());
  }
}

std::string AVB17221AEMConfiguration::description() const {
  return describe(formatted("configuration:0x%04hx", descriptorIndex()));
}

}  // namespace kelvane
