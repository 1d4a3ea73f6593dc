/*
 * Holds the state of a selector: which signal is chosen, which is the default, and the list to
 * choose from. Accessors go through the inherited `get` and `set`, and `fields` ties the same
 * members to their external forms. Nothing here checks that the current or default signal is among
 * the sources; a caller that needs this must see to it.
 */
#pragma once

#include <cstdint>
#include <optional>

#include "kelvane/model/controls/base_control.h"
#include "kelvane/model/topology/signal.h"

namespace kelvane {

/// SIGNAL_SELECTOR: passes on one of several signals.
class AVB17221AEMSignalSelector : public AVB17221AEMBaseControl {
 public:
  AVB17221AEMSignalSelector() : AVB17221AEMBaseControl(DescriptorType::SignalSelector) {}

  // Type, index and output name a signal only together. Each has its own setter, so a change of
  // signal takes up to three calls, and between them the getters give a mix of the old and new
  // signal.
  DescriptorType currentSignalType() const { return get(currentType_); }
  void setCurrentSignalType(DescriptorType type) { set(currentType_, type); }
  std::uint16_t currentSignalIndex() const { return get(currentIndex_); }
  void setCurrentSignalIndex(std::uint16_t index) { set(currentIndex_, index); }
  std::uint16_t currentSignalOutput() const { return get(currentOutput_); }
  void setCurrentSignalOutput(std::uint16_t output) { set(currentOutput_, output); }

  DescriptorType defaultSignalType() const { return get(defaultType_); }
  void setDefaultSignalType(DescriptorType type) { set(defaultType_, type); }
  std::uint16_t defaultSignalIndex() const { return get(defaultIndex_); }
  void setDefaultSignalIndex(std::uint16_t index) { set(defaultIndex_, index); }
  std::uint16_t defaultSignalOutput() const { return get(defaultOutput_); }
  void setDefaultSignalOutput(std::uint16_t output) { set(defaultOutput_, output); }

  /// The signals to choose from. The wire form takes 68.
  List<AVB17221AEMSignal> sources() const { return get(sources_).value_or(List<AVB17221AEMSignal>()); }
  // Tells an absent list from an empty one, which `sources` cannot do, since it returns an empty
  // list for both.
  bool hasSources() const { return get(sources_).has_value(); }
  void setSources(List<AVB17221AEMSignal> sources) { set(sources_, std::move(sources)); }
  void setSources(std::nullopt_t absent) { set(sources_, absent); }

  const FieldList& fields() const override;

 private:
  DescriptorType currentType_{};
  std::uint16_t currentIndex_ = 0;
  std::uint16_t currentOutput_ = 0;
  DescriptorType defaultType_{};
  std::uint16_t defaultIndex_ = 0;
  std::uint16_t defaultOutput_ = 0;
  // Starts absent; an empty list passed to `setSources` makes it present with no entries.
  std::optional<List<AVB17221AEMSignal>> sources_;
};

}  // namespace kelvane
