#pragma once

#include <optional>
#include <string_view>

#include "kelvane/model/controls/base_control.h"
#include "kelvane/model/controls/sub_signal_mapping.h"
#include "kelvane/model/topology/signal.h"

namespace kelvane {

/// A block that makes one output of the sub-signals of several sources. The wire form takes 70 mappings and sources
/// together, the mappings first.
template <class Mapping>
class AEMCombiningBlock : public AVB17221AEMBaseControl {
 public:
  List<AVB17221AEMSignal> sources() const { return get(sources_).value_or(List<AVB17221AEMSignal>()); }
  bool hasSources() const { return get(sources_).has_value(); }
  void setSources(List<AVB17221AEMSignal> sources) { set(sources_, std::move(sources)); }
  void setSources(std::nullopt_t absent) { set(sources_, absent); }

  List<Mapping> map() const { return get(map_).value_or(List<Mapping>()); }
  bool hasMap() const { return get(map_).has_value(); }
  void setMap(List<Mapping> map) { set(map_, std::move(map)); }
  void setMap(std::nullopt_t absent) { set(map_, absent); }

 protected:
  explicit AEMCombiningBlock(DescriptorType type) : AVB17221AEMBaseControl(type) {}

  /// Builds the rows that both classes have.
  const FieldList& makeFields(std::string_view nameInLog) const;

 private:
  std::optional<List<AVB17221AEMSignal>> sources_;
  std::optional<List<Mapping>> map_;
};

/// SIGNAL_COMBINER
class AVB17221AEMSignalCombiner : public AEMCombiningBlock<AVB17221AEMSignalCombinerMapping> {
 public:
  AVB17221AEMSignalCombiner() : AEMCombiningBlock(DescriptorType::SignalCombiner) {}

  const FieldList& fields() const override;
};

/// SIGNAL_MULTIPLEXER
class AVB17221AEMSignalMultiplexer : public AEMCombiningBlock<AVB17221AEMSignalMultiplexerMapping> {
 public:
  AVB17221AEMSignalMultiplexer() : AEMCombiningBlock(DescriptorType::SignalMultiplexer) {}

  const FieldList& fields() const override;
};

}  // namespace kelvane
