/*
 * Lays out the child lists that units of every kind have in common and collects the objects in a
 * unit that can act as a signal source. `fields()` describes where each list's count and base are
 * stored and which descriptor type its children have. `signalSources()` reads the same lists
 * through their getters; the output ports of the unit call it to learn what can feed them.
 */
#include "kelvane/model/topology/unit.h"

#include "kelvane/model/controls/control.h"
#include "kelvane/model/controls/control_block.h"
#include "kelvane/model/controls/matrix.h"
#include "kelvane/model/controls/mixer.h"
#include "kelvane/model/controls/signal_combiner.h"
#include "kelvane/model/controls/signal_selector.h"
#include "kelvane/model/controls/signal_splitter.h"
#include "kelvane/model/controls/signal_transcoder.h"
#include "kelvane/model/core/fields.h"

namespace kelvane {

using namespace field;

// Each list takes 4 bytes, 2 for the count and 2 for the base, so the list at position n, counted
// from 0, is at 72 + 4n: the matrices, at position 9, are at 108. A list put in between would
// shift all those after it.
const FieldList& AVB17221AEMUnit::fields() const {
  using Unit = AVB17221AEMUnit;
  using enum DescriptorType;
  // Shared by all the child lists of a unit. The cluster and map lists of a stream port have the
  // same grouping but do not set `required`.
  constexpr ChildOptions kOptions{.groups = Groups::Accumulate, .required = Required::InPlist};
  // clang-format off
  static const FieldList& list = AVB17221AEMNamedClockDomainedModelObject::fields().extend<Unit>(
      Children{&Unit::inputStreamPorts_, StreamPortInput, CountAndBaseAt{72}, AVB17221AEMModelInputStreamPortsKey,
               {"Input Stream Ports", "Number Of Stream Input Ports", "Base Stream Input Port"}, kOptions},
      Children{&Unit::outputStreamPorts_, StreamPortOutput, CountAndBaseAt{76}, AVB17221AEMModelOutputStreamPortsKey,
               {"Output Stream Ports", "Number of Stream Output Ports", "Base Stream Output Port"}, kOptions},
      Children{&Unit::inputExternalPorts_, ExternalPortInput, CountAndBaseAt{80}, AVB17221AEMModelInputExternalPortsKey,
               {"Input External Ports", "Number of External Input Ports", "Base External Input Port"}, kOptions},
      Children{&Unit::outputExternalPorts_, ExternalPortOutput, CountAndBaseAt{84},
               AVB17221AEMModelOutputExternalPortsKey,
               {"Output External Ports", "Number of External Output Ports", "Base External Output Port"}, kOptions},
      Children{&Unit::inputInternalPorts_, InternalPortInput, CountAndBaseAt{88}, AVB17221AEMModelInputInternalPortsKey,
               {"Input Internal Ports", "Number of Internal Input Ports", "Base Internal Input Port"}, kOptions},
      Children{&Unit::outputInternalPorts_, InternalPortOutput, CountAndBaseAt{92},
               AVB17221AEMModelOutputInternalPortsKey,
               {"Output Internal Ports", "Number of Internal Output Ports", "Base Internal Output Port"}, kOptions},
      Children{&Unit::controls_, Control, CountAndBaseAt{96}, AVB17221AEMModelControlsKey,
               {"Controls", "Number of Controls", "Base Control"}, kOptions},
      Children{&Unit::signalSelectors_, SignalSelector, CountAndBaseAt{100}, AVB17221AEMModelSignalSelectorsKey,
               {"Signal Selectors", "Number of Signal Selectors", "Base Signal Selector"}, kOptions},
      Children{&Unit::mixers_, Mixer, CountAndBaseAt{104}, AVB17221AEMModelMixersKey,
               {"Mixers", "Number of Mixers", "Base Mixer"}, kOptions},
      Children{&Unit::matrices_, Matrix, CountAndBaseAt{108}, AVB17221AEMModelMatricesKey,
               {"Matrices", "Number of Matricies", "Base Matrix"}, kOptions},
      Children{&Unit::splitters_, SignalSplitter, CountAndBaseAt{112}, AVB17221AEMModelSplittersKey,
               {"Splitters", "Number of Splitters", "Base Splitter"}, kOptions},
      Children{&Unit::combiners_, SignalCombiner, CountAndBaseAt{116}, AVB17221AEMModelCombinersKey,
               {"Combiners", "Number of Combiners", "Base Combiner"}, kOptions},
      Children{&Unit::demultiplexers_, SignalDemultiplexer, CountAndBaseAt{120}, AVB17221AEMModelDemultiplexersKey,
               {"Demultiplexers", "Number of Demultiplexers", "Base Demultiplexer"}, kOptions},
      Children{&Unit::multiplexers_, SignalMultiplexer, CountAndBaseAt{124}, AVB17221AEMModelMultiplexersKey,
               {"Multiplexers", "Number of Multiplexers", "Base Multiplexer"}, kOptions},
      Children{&Unit::transcoders_, SignalTranscoder, CountAndBaseAt{128}, AVB17221AEMModelTranscodersKey,
               {"Transcoders", "Number of Transcoders", "Base Transcoder"}, kOptions},
      Children{&Unit::controlBlocks_, ControlBlock, CountAndBaseAt{132}, AVB17221AEMModelControlBlocksKey,
               {"Control Blocks", "Number of Control Blocks", "Base Control Block"}, kOptions},
      RenumberAfterReading{});
  // clang-format on
  return list;
}

// Builds a new list on each call, in a fixed order. A unit with one input stream port of two
// clusters, one input external port and one mixer gives five objects: the unit, the two clusters,
// the external port and the mixer.
ModelObjects AVB17221AEMUnit::signalSources() const {
  ModelObjects sources;
  // Appends any number of lists from left to right. The getters return lists by value; binding
  // them to references keeps each alive until the call ends, and lets `begin()` and `end()` come
  // from the same list.
  const auto append = [&](const auto&... lists) { (sources.insert(sources.end(), lists.begin(), lists.end()), ...); };
  // The unit is itself a source. `lock()` gives null, where `shared_from_this()` would throw, if
  // no shared pointer owns the unit. The cast is needed because a const method sees itself as
  // const.
  sources.push_back(std::const_pointer_cast<AVB17221AEMModelObject>(weak_from_this().lock()));
  for (const auto& port : inputStreamPorts()) {
    // A stream port contributes its clusters, not itself, unlike the external and internal ports
    // below.
    if (port) append(port->clusters());
  }
  // Output ports are left out, since they take signals from these sources.
  append(inputExternalPorts(), inputInternalPorts(), controls(), signalSelectors(), mixers(), matrices(), splitters(),
         combiners(), demultiplexers(), multiplexers(), transcoders(), controlBlocks());
  // Has to come after all the appending: it removes the unit's own entry if that was null, along
  // with null entries from the lists. Duplicates stay.
  std::erase(sources, nullptr);
  return sources;
}

// Pads the index to four hexadecimal digits: index 10 gives `unit:0x000a`.
std::string AVB17221AEMUnit::description() const { return describe(formatted("unit:0x%04hx", descriptorIndex())); }

}  // namespace kelvane
