// The rule that no channel is fed twice.

#include <map>
#include <utility>
#include <vector>

#include "kelvane/model/topology/audio_map.h"
#include "kelvane/model/topology/audio_unit.h"
#include "kelvane/virtual/validator/internal/rule.h"

namespace kelvane {

using namespace validation;

namespace {

// A mapping, and where it stands.
struct Feed {
  // Copied by value, with the indices beside it, so a report needs neither the map, the port nor
  // the unit again.
  AVB17221AEMAudioMapping mapping;
  // Counted from 0 within the feed's own audio map, so it identifies a mapping only together with
  // `map`.
  std::size_t position;
  std::uint16_t map;
  std::uint16_t port;
  std::uint16_t unit;
};

// Mappings that must each have a sink of their own: those of one input port, or those of all output ports.
class Feeds {
 public:
  /// Adds the port's mappings, whose sinks are cluster channels for an input and stream channels otherwise.
  void add(const AVB17221AEMStreamPort& port, const AVB17221AEMUnit& unit, bool input) {
    for (const auto& object : present(port.maps())) {
      const auto map = std::dynamic_pointer_cast<AVB17221AEMAudioMap>(object);
      if (!map) continue;
      std::size_t position = 0;
      for (const auto& mapping : map->mappings()) {
        // The key is the fed end of the mapping. It holds no port, so two input ports with a
        // cluster at the same offset would seem to clash if they shared one Feeds.
        auto& rivals = bySink_[input ? Sink(mapping.clusterOffset(), mapping.clusterChannel())
                                     : Sink(mapping.streamIndex(), mapping.streamChannel())];
        // The size is read before the push, when it equals the index that the new feed will get:
        // the third feed of a sink is noted as 2. The vector's address stays good because a
        // std::map doesn't move its values as it grows. The feed is noted by index because the
        // push may move the feeds.
        inOrder_.emplace_back(&rivals, rivals.size());
        rivals.push_back({mapping, position++, map->descriptorIndex(), port.descriptorIndex(), unit.descriptorIndex()});
      }
    }
  }

  std::size_t size() const { return inOrder_.size(); }

  /// Calls `report(x, y)` for each mapping x added from `begin` to `end`, and each later y with the same sink.
  template <class Report>
  void forEachClash(std::size_t begin, std::size_t end, Report report) const {
    // The range limits x alone; y may have been added after `end`. Looking only at later rivals
    // gives each pair once: feeds a, b and c of one sink give (a, b), (a, c) and (b, c).
    for (std::size_t i = begin; i < end; ++i) {
      const auto [rivals, own] = inOrder_[i];
      for (std::size_t other = own + 1; other < rivals->size(); ++other) report((*rivals)[own], (*rivals)[other]);
    }
  }

 private:
  using Sink = std::pair<std::uint16_t, std::uint16_t>;

  std::map<Sink, std::vector<Feed>> bySink_;
  // One entry per mapping in the order added, which bySink_ loses by sorting. The pointers lead
  // into this object's own bySink_.
  std::vector<std::pair<const std::vector<Feed>*, std::size_t>> inOrder_;
};

}  // namespace

// Only sinks are compared, so one source may feed several sinks, while an exact repeat of a
// mapping counts as a clash.
bool Validator::validateCustomVirtualAudioEntityHasOneSourcePerSinkInConfig(const Configuration& configuration,
                                                                            ValidationLog& log) {
  const Verdict verdict(log);
  const std::uint16_t index = configuration.descriptorIndex();
  const auto reportInput = [&](const Feed& x, const Feed& y) {
    log.error(
        "An audio cluster channel cannot source from more than one stream channel. Cluster channel %hu at cluster "
        "offset %hu in stream input port %hu (located within audio unit %hu, configuration %hu) sources from channel "
        "%hu of input stream %hu in the audio mapping at index %u of audio map %hu, and also sources from channel %hu "
        "of input stream %hu in the audio mapping at index %u of audio map %hu",
        {x.mapping.clusterChannel(), x.mapping.clusterOffset(), x.port, x.unit, index, x.mapping.streamChannel(),
         x.mapping.streamIndex(), x.position, x.map, y.mapping.streamChannel(), y.mapping.streamIndex(), y.position,
         y.map});
  };
  // Port and unit are given for both feeds, since the two may lie in different ports or units.
  // Both feeds of an input clash share one port, so that text names it once.
  const auto reportOutput = [&](const Feed& x, const Feed& y) {
    log.error(
        "An output stream channel cannot source from more than one audio cluster channel. In configuration %hu, "
        "channel %hu of output stream %hu sources from channel %hu of the audio cluster at offset %hu of stream output "
        "port %hu (located in audio unit %hu) according to the audio mapping at index %u of audio map %hu, and also "
        "sources from channel %hu of the audio cluster at offset %hu of stream output port %hu (located in audio unit "
        "%hu) according to the audio mapping at index %u of audio map %hu",
        {index, x.mapping.streamChannel(), x.mapping.streamIndex(), x.mapping.clusterChannel(),
         x.mapping.clusterOffset(), x.port, x.unit, x.position, x.map, y.mapping.clusterChannel(),
         y.mapping.clusterOffset(), y.port, y.unit, y.position, y.map});
  };

  const auto units = present(configuration.audioUnits());
  Feeds outputs;
  std::vector<std::size_t> firstOutput{0};  // Of each unit, and one past the last.
  // Every output is gathered before any is reported, because a clash can span units. Units with 3,
  // 0 and 2 output mappings give firstOutput {0, 3, 3, 5}, so the second unit's range, 3 to 3, is
  // empty.
  for (const auto& unit : units) {
    for (const auto& port : present(unit->outputStreamPorts())) outputs.add(*port, *unit, false);
    firstOutput.push_back(outputs.size());
  }
  for (std::size_t u = 0; u < units.size(); ++u) {
    for (const auto& port : present(units[u]->inputStreamPorts())) {
      Feeds inputs;
      inputs.add(*port, *units[u], true);
      inputs.forEachClash(0, inputs.size(), reportInput);
    }
    // A clash between two units is reported once, with the earlier unit, after that unit's input
    // clashes.
    outputs.forEachClash(firstOutput[u], firstOutput[u + 1], reportOutput);
  }
  return verdict.passed();
}

}  // namespace kelvane
