/*
 * Holds one list per kind of child descriptor, with the counts, lookups and choice of locale that
 * work on them. Each list has a getter and a setter, and the setter hands the whole new list to
 * setChildren. The descriptor counts are a stored value of their own: changing a list leaves them
 * as they are until updateDependentContent runs. Lookups by type and index build an index on
 * demand and keep it for later calls.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "kelvane/model/core/named_model_object.h"

namespace kelvane {

// Declarations are enough here because the lists hold shared pointers. Code that uses a child
// itself has to include that child's header.
class AVB17221AEMAVBInterface;
class AVB17221AEMAudioUnit;
class AVB17221AEMClockDomain;
class AVB17221AEMClockSource;
class AVB17221AEMControl;
class AVB17221AEMControlBlock;
class AVB17221AEMJack;
class AVB17221AEMLocale;
class AVB17221AEMMatrix;
class AVB17221AEMMemoryObject;
class AVB17221AEMMixer;
class AVB17221AEMSensorUnit;
class AVB17221AEMSignalCombiner;
class AVB17221AEMSignalDemultiplexer;
class AVB17221AEMSignalMultiplexer;
class AVB17221AEMSignalSelector;
class AVB17221AEMSignalSplitter;
class AVB17221AEMSignalTranscoder;
class AVB17221AEMStream;
class AVB17221AEMVideoUnit;
class DescriptorIndex;

/// How many descriptors of one type a configuration holds directly. It has no stored form.
class AVB17221AEMDescriptorCount final : public AEMRecord {
 public:
  AVB17221AEMDescriptorCount() = default;
  AVB17221AEMDescriptorCount(DescriptorType type, std::uint16_t count) : descriptorType_(type), count_(count) {}

  DescriptorType descriptorType() const { return descriptorType_; }
  void setDescriptorType(DescriptorType type) { descriptorType_ = type; }
  std::uint16_t count() const { return count_; }
  void setCount(std::uint16_t count) { count_ = count; }

  // Refuses the entry and changes nothing. Counts come from the wire, from the setters or from
  // updateDependentContent instead.
  bool updateWithPlistEntry(const Plist& /*entry*/) override { return false; }
  Plist plistRepresentation() const override { return {}; }
  bool updateWithXML(const XMLElement& /*element*/) override { return false; }
  std::string description() const override;
  const FieldList& fields() const override;

 private:
  DescriptorType descriptorType_{};
  std::uint16_t count_ = 0;
};

/// CONFIGURATION: one of an entity's ways of being set up, with all its descriptors. Indexes are per configuration and
/// per type, wherever in the tree a descriptor sits.
class AVB17221AEMConfiguration : public AVB17221AEMNamedModelObject {
 public:
  AVB17221AEMConfiguration() : AVB17221AEMNamedModelObject(DescriptorType::Configuration) {}

  /// As on the wire. They follow the lists only through `updateDependentContent`.
  List<AVB17221AEMDescriptorCount> descriptorCounts() const { return get(descriptorCounts_); }
  // Stores what it is given without comparing it to the lists; the next updateDependentContent
  // overwrites it.
  void setDescriptorCounts(List<AVB17221AEMDescriptorCount> counts) { set(descriptorCounts_, std::move(counts)); }

  // This getter and those below return the list by value, while the children in it are shared. To
  // add or remove a child, pass a changed list to the setter.
  ObjectList<AVB17221AEMAudioUnit> audioUnits() const { return get(audioUnits_.objects); }
  // The same setChildren call stands behind ChildField::replace, so the rows have the same way in
  // as this setter.
  void setAudioUnits(ObjectList<AVB17221AEMAudioUnit> list) { setChildren(audioUnits_, std::move(list)); }
  ObjectList<AVB17221AEMVideoUnit> videoUnits() const { return get(videoUnits_.objects); }
  void setVideoUnits(ObjectList<AVB17221AEMVideoUnit> list) { setChildren(videoUnits_, std::move(list)); }
  ObjectList<AVB17221AEMSensorUnit> sensorUnits() const { return get(sensorUnits_.objects); }
  void setSensorUnits(ObjectList<AVB17221AEMSensorUnit> list) { setChildren(sensorUnits_, std::move(list)); }
  // Input and output streams share one class, so the compiler accepts an output stream in the
  // input list. What tells them apart is the descriptor type, StreamInput or StreamOutput in the
  // rows of fields(). Jacks follow the same pattern.
  ObjectList<AVB17221AEMStream> inputStreams() const { return get(inputStreams_.objects); }
  void setInputStreams(ObjectList<AVB17221AEMStream> list) { setChildren(inputStreams_, std::move(list)); }
  ObjectList<AVB17221AEMStream> outputStreams() const { return get(outputStreams_.objects); }
  void setOutputStreams(ObjectList<AVB17221AEMStream> list) { setChildren(outputStreams_, std::move(list)); }
  ObjectList<AVB17221AEMJack> inputJacks() const { return get(inputJacks_.objects); }
  void setInputJacks(ObjectList<AVB17221AEMJack> list) { setChildren(inputJacks_, std::move(list)); }
  ObjectList<AVB17221AEMJack> outputJacks() const { return get(outputJacks_.objects); }
  void setOutputJacks(ObjectList<AVB17221AEMJack> list) { setChildren(outputJacks_, std::move(list)); }
  ObjectList<AVB17221AEMAVBInterface> avbInterfaces() const { return get(avbInterfaces_.objects); }
  void setAvbInterfaces(ObjectList<AVB17221AEMAVBInterface> list) { setChildren(avbInterfaces_, std::move(list)); }
  ObjectList<AVB17221AEMClockSource> clockSources() const { return get(clockSources_.objects); }
  void setClockSources(ObjectList<AVB17221AEMClockSource> list) { setChildren(clockSources_, std::move(list)); }
  // Just the controls directly under the configuration; allObjectsOfType also finds those further
  // down.
  ObjectList<AVB17221AEMControl> controls() const { return get(controls_.objects); }
  void setControls(ObjectList<AVB17221AEMControl> list) { setChildren(controls_, std::move(list)); }
  ObjectList<AVB17221AEMSignalSelector> signalSelectors() const { return get(signalSelectors_.objects); }
  void setSignalSelectors(ObjectList<AVB17221AEMSignalSelector> list) {
    setChildren(signalSelectors_, std::move(list));
  }
  ObjectList<AVB17221AEMMixer> mixers() const { return get(mixers_.objects); }
  void setMixers(ObjectList<AVB17221AEMMixer> list) { setChildren(mixers_, std::move(list)); }
  ObjectList<AVB17221AEMMatrix> matrices() const { return get(matrices_.objects); }
  void setMatrices(ObjectList<AVB17221AEMMatrix> list) { setChildren(matrices_, std::move(list)); }
  ObjectList<AVB17221AEMSignalSplitter> splitters() const { return get(splitters_.objects); }
  void setSplitters(ObjectList<AVB17221AEMSignalSplitter> list) { setChildren(splitters_, std::move(list)); }
  ObjectList<AVB17221AEMSignalCombiner> combiners() const { return get(combiners_.objects); }
  void setCombiners(ObjectList<AVB17221AEMSignalCombiner> list) { setChildren(combiners_, std::move(list)); }
  ObjectList<AVB17221AEMSignalDemultiplexer> demultiplexers() const { return get(demultiplexers_.objects); }
  void setDemultiplexers(ObjectList<AVB17221AEMSignalDemultiplexer> list) {
    setChildren(demultiplexers_, std::move(list));
  }
  ObjectList<AVB17221AEMSignalMultiplexer> multiplexers() const { return get(multiplexers_.objects); }
  void setMultiplexers(ObjectList<AVB17221AEMSignalMultiplexer> list) { setChildren(multiplexers_, std::move(list)); }
  ObjectList<AVB17221AEMSignalTranscoder> transcoders() const { return get(transcoders_.objects); }
  void setTranscoders(ObjectList<AVB17221AEMSignalTranscoder> list) { setChildren(transcoders_, std::move(list)); }
  // The order matters to bestLocalizationForLanguages: of two locales with the same identifier it
  // returns the earlier, and those after the 64th are passed over.
  ObjectList<AVB17221AEMLocale> localizations() const { return get(localizations_.objects); }
  void setLocalizations(ObjectList<AVB17221AEMLocale> list) { setChildren(localizations_, std::move(list)); }
  // An element made from a plist or XML entry with contents is an AVB17221AEMMemoryObjectData,
  // which a dynamic cast reveals.
  ObjectList<AVB17221AEMMemoryObject> memoryObjects() const { return get(memoryObjects_.objects); }
  void setMemoryObjects(ObjectList<AVB17221AEMMemoryObject> list) { setChildren(memoryObjects_, std::move(list)); }
  ObjectList<AVB17221AEMClockDomain> clockDomains() const { return get(clockDomains_.objects); }
  void setClockDomains(ObjectList<AVB17221AEMClockDomain> list) { setChildren(clockDomains_, std::move(list)); }
  ObjectList<AVB17221AEMControlBlock> controlBlocks() const { return get(controlBlocks_.objects); }
  void setControlBlocks(ObjectList<AVB17221AEMControlBlock> list) { setChildren(controlBlocks_, std::move(list)); }

  /// Every descriptor of `type` in the tree: a container's own before those further down.
  ModelObjects allObjectsOfType(DescriptorType type) override;

  /// The first of those with that index, or null; in constant time while the tree keeps its shape. Like the list, it
  /// leaves out a configuration that no shared_ptr holds.
  std::shared_ptr<AVB17221AEMModelObject> objectOfType(DescriptorType type, std::uint16_t index);

  /// The same, and null too if the object is not a `T`.
  template <class T>
  std::shared_ptr<T> objectOfType(DescriptorType type, std::uint16_t index) {
    // T cannot be deduced from the arguments, so the inner call picks the plain overload and does
    // not recurse. The cast leaves null as null and shares ownership with the tree. Looking up
    // StreamInput 0 as an AVB17221AEMStream gives the stream; asking for it as an AVB17221AEMJack
    // gives null.
    return std::dynamic_pointer_cast<T>(objectOfType(type, index));
  }

  /// The locale that best suits the user's languages, or those given. An only locale suits any, and of very
  /// many only the first 64 are considered.
  std::shared_ptr<AVB17221AEMLocale> bestLocalization() const;
  // Null when there are several locales and none suits, so callers have to check. A locale without
  // an identifier can be returned only if it is the only one.
  std::shared_ptr<AVB17221AEMLocale> bestLocalizationForLanguages(std::span<const std::string> languages) const;

  // The languages steer just the choice of the locale. The answer is then whatever that locale
  // returns, with no second try in another one.
  OptionalString localizedText(AVB17221AEMLocalizedStringReference reference,
                               std::span<const std::string> languages) const override;
  // Belongs after the last change to the lists and before the counts are written or shown.
  void updateDependentContent() override;
  void renumberDescriptorWithNextIndexes(NextIndexes& nextIndexes) override;
  void appendVariableDescriptorContentToString(std::string& text, std::string_view indent) const override;
  std::string description() const override;
  const FieldList& fields() const override;

 private:
  // Not worked out on access, so after a read it can differ from what the lists hold.
  List<AVB17221AEMDescriptorCount> descriptorCounts_;
  // A list added here stays unread, unwritten, uncounted and out of the index until fields() has a
  // row for it.
  ChildList<AVB17221AEMAudioUnit> audioUnits_;
  ChildList<AVB17221AEMVideoUnit> videoUnits_;
  ChildList<AVB17221AEMSensorUnit> sensorUnits_;
  ChildList<AVB17221AEMStream> inputStreams_;
  ChildList<AVB17221AEMStream> outputStreams_;
  ChildList<AVB17221AEMJack> inputJacks_;
  ChildList<AVB17221AEMJack> outputJacks_;
  ChildList<AVB17221AEMAVBInterface> avbInterfaces_;
  ChildList<AVB17221AEMClockSource> clockSources_;
  ChildList<AVB17221AEMControl> controls_;
  ChildList<AVB17221AEMSignalSelector> signalSelectors_;
  ChildList<AVB17221AEMMixer> mixers_;
  ChildList<AVB17221AEMMatrix> matrices_;
  ChildList<AVB17221AEMSignalSplitter> splitters_;
  ChildList<AVB17221AEMSignalCombiner> combiners_;
  ChildList<AVB17221AEMSignalDemultiplexer> demultiplexers_;
  ChildList<AVB17221AEMSignalMultiplexer> multiplexers_;
  ChildList<AVB17221AEMSignalTranscoder> transcoders_;
  ChildList<AVB17221AEMLocale> localizations_;
  ChildList<AVB17221AEMMemoryObject> memoryObjects_;
  ChildList<AVB17221AEMClockDomain> clockDomains_;
  ChildList<AVB17221AEMControlBlock> controlBlocks_;
  // Replaced as a whole when stale, and const because several lookups may share it. It refers to
  // descriptors weakly, so it keeps none of them alive. It has no row in fields(), so reading,
  // writing and comparing by rows pass over it.
  std::shared_ptr<const DescriptorIndex> index_;  // Made by the first lookup.
};

}  // namespace kelvane
