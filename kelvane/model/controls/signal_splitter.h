/*
 * Models the blocks that spread one input signal over several outputs. The template holds the
 * input reference, the output count and the mappings, and the two concrete classes differ in
 * mapping type, descriptor type and table identity.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "kelvane/model/controls/base_control.h"
#include "kelvane/model/controls/signal_input.h"
#include "kelvane/model/controls/sub_signal_mapping.h"

namespace kelvane {

/// A block that sends the sub-signals of one input to several outputs.
template <class Mapping>
class AEMSplittingBlock : public WithSignalInput<AVB17221AEMBaseControl> {
 public:
  // Stored apart from the mappings: `setMap` does not update it, and neither setter checks that
  // the output index of a mapping lies below this count.
  std::uint16_t numberOfOutputs() const { return get(numberOfOutputs_); }
  void setNumberOfOutputs(std::uint16_t count) { set(numberOfOutputs_, count); }

  /// The wire form takes 69.
  List<Mapping> map() const { return get(map_).value_or(List<Mapping>()); }
  // False only while the list is absent; a present list without entries gives true, though `map`
  // returns an empty list in both cases.
  bool hasMap() const { return get(map_).has_value(); }
  void setMap(List<Mapping> map) { set(map_, std::move(map)); }
  void setMap(std::nullopt_t absent) { set(map_, absent); }

 protected:
  using WithSignalInput::WithSignalInput;

  /// Builds the rows that both classes have.
  const FieldList& makeFields(std::string_view nameInLog) const;

 private:
  std::uint16_t numberOfOutputs_ = 0;
  std::optional<List<Mapping>> map_;
};

/// SIGNAL_SPLITTER
class AVB17221AEMSignalSplitter : public AEMSplittingBlock<AVB17221AEMSignalSplitterMapping> {
 public:
  AVB17221AEMSignalSplitter() : AEMSplittingBlock(DescriptorType::SignalSplitter) {}

  const FieldList& fields() const override;
};

/// SIGNAL_DEMULTIPLEXER
class AVB17221AEMSignalDemultiplexer : public AEMSplittingBlock<AVB17221AEMSignalDemultiplexerMapping> {
 public:
  AVB17221AEMSignalDemultiplexer() : AEMSplittingBlock(DescriptorType::SignalDemultiplexer) {}

  const FieldList& fields() const override;
};

}  // namespace kelvane
