// The local model maker's second pass: from the remote model's indexes to the twin's.

#include <algorithm>
#include <concepts>
#include <optional>
#include <set>

#include "kelvane/model/makers/internal/twin_support.h"
#include "kelvane/model/topology/audio_unit.h"
#include "kelvane/model/topology/clock_domain.h"
#include "kelvane/model/topology/clock_source.h"
#include "kelvane/model/topology/video_unit.h"
#include "kelvane/platform/log.h"

namespace kelvane {

using namespace twin;
using Maker = AVB17221AEMLocalModelMaker;

namespace {

using Place = ModelMappings::Place;

// The peer chooses how long a list is, and how often it is reported.
constexpr std::size_t kMostListed = 8;

/// "(first, second)", or "(first, second, ...)" if there are too many.
std::string listed(const auto& elements, auto describe) {
  std::string text;
  // The count is capped at the size first, because a span may not be asked for more elements than
  // it has.
  for (const auto& element : std::span(elements).first(std::min(elements.size(), kMostListed))) {
    text += (text.empty() ? "" : ", ") + std::invoke(describe, element);
  }
  // Nine elements give eight descriptions and the ellipsis, eight give no ellipsis, and an empty
  // list gives "()".
  return '(' + text + (elements.size() > kMostListed ? ", ...)" : ")");
}

/// What a table holds for one place. It resolves if that is exactly one counterpart.
struct Lookup {
  Place key;
  std::span<const Place> found;

  // No counterpart and several counterparts both count as failure, since neither names a single
  // index to write into the twin.
  bool resolves() const { return found.size() == 1; }

  std::optional<std::uint16_t> indexIfOfType(DescriptorType type) const {
    // The order of the tests matters: front() may be called only once resolves() has ruled out an
    // empty span.
    if (!resolves() || found.front().descriptorType != type) return std::nullopt;
    return found.front().descriptorIndex;
  }
};

/// Looks up the twins of one configuration's remote descriptors, and reports on the console those that fail.
class Translator {
 public:
  enum class ShowKey { No, Yes };

  Translator(const Maker& maker, const Maker::Reconciliation& pass) : maker_(maker), pass_(pass) {}

  const Maker::Reconciliation& pass() const { return pass_; }

  // The key takes the remote configuration's index, which need not be the twin's. The span in the
  // result borrows from the pass's mappings, so a Lookup must not outlive them.
  Lookup twinsOf(DescriptorType type, std::uint16_t remoteIndex) const {
    const Place key{pass_.remoteConfigurationIndex, type, remoteIndex};
    return {key, pass_.mappings.localFor(key)};
  }

  void report(const char* problem, const Lookup& lookup, ShowKey showKey = ShowKey::Yes) const {
    // An empty result is printed through orNull, and several counterparts are printed as a list,
    // so the message shows which of the two ways the lookup failed.
    const std::string found = lookup.found.empty() ? orNull({}) : listed(lookup.found, &Place::description);
    const std::string key = showKey == ShowKey::Yes ? ", key " + lookup.key.key() : "";
    logConsole("%s %s, local %s%s", className(typeid(maker_)).c_str(), problem, found.c_str(), key.c_str());
  }

  /// The index of the twin stream of that direction; nothing, with a report, if `lookup` did not find one.
  std::optional<std::uint16_t> streamIndex(const Lookup& lookup, Direction direction) const {
    // The direction is the twin's own: kInput accepts nothing but a StreamInput counterpart. A
    // single counterpart of another type fails as a mismatch, while none or several fail as
    // unmatched.
    if (const auto index = lookup.indexIfOfType(direction.streamType())) return index;
    const char* const mismatch =
        direction.isInput ? "stream didn't match to an input stream" : "stream didn't match to an output stream";
    report(lookup.resolves() ? mismatch : "could not match local input stream for remote output stream", lookup,
           direction.isInput ? ShowKey::Yes : ShowKey::No);
    return std::nullopt;
  }

 private:
  const Maker& maker_;
  const Maker::Reconciliation& pass_;
};

/// The pass over an audio or a video unit. Only an audio unit's failures reach the system log as well as the console.
template <class Media>
class UnitTranslator : private Translator {
 public:
  using Translator::Translator;

  // The unit still holds remote indexes when this starts, and they are overwritten in place. It
  // must therefore run once per unit, as a second run would look up twin indexes as if they were
  // remote ones.
  void translate(AVB17221AEMUnit& unit) const {
    translateClockDomain(unit);
    for (const Direction direction : {kInput, kOutput}) {
      direction.setPorts(unit,
                         kept(direction.ports(unit), [&](auto& port) { return translatePort(*port, direction); }));
    }
  }

 private:
  using Port = AVB17221AEMStreamPort;
  static constexpr bool kIsAudio = std::same_as<Media, Audio>;

  void translateClockDomain(AVB17221AEMUnit& unit) const {
    // On failure the unit keeps the index it had and stays in the configuration. Only the success
    // branch writes to it.
    const Lookup domain = twinsOf(DescriptorType::ClockDomain, unit.clockDomainIndex());
    if (const auto index = domain.indexIfOfType(DescriptorType::ClockDomain)) {
      unit.setClockDomainIndex(*index);
    } else if (domain.resolves()) {
      if (kIsAudio) logDefault("remote clock domain did not match to local clock domain");
      report("clock domain didn't match to a clock domain", domain);
    } else {
      if (kIsAudio)
        logDefault("could not match local clock domain for remote clock domain %s", named(domain.key).c_str());
      report("could not match local clock domain for remote clock domain", domain);
    }
  }

  /// False if no mapping is left to the port, which is then unlinked with all that it holds.
  bool translatePort(Port& port, Direction direction) const {
    // Offsets in a map count from the base cluster of the remote port, so that port is needed to
    // turn them into cluster indexes. Without a counterpart the base is 0 and the offsets are
    // looked up as they stand.
    const auto remote = counterpartOf(port, direction);
    const std::uint16_t remoteBase = remote ? remote->baseCluster() : 0;
    port.setMaps(kept(port.maps(), [&](const auto& object) {
      auto* const map = dynamic_cast<typename Media::Map*>(object.get());
      if (map && translateMap(*map, port, remoteBase, direction)) return true;
      // Dropping a map from the port does not touch the links. Without this call, tables built
      // from the links later would still name a twin that is gone.
      pass().links.removeMappingForObject(*object);
      return false;
    }));
    // This also decides the fate of a port that the first pass left without maps, such as one for
    // which no cluster or map index could be claimed: it is removed here.
    if (!port.maps().empty()) return true;

    if (kIsAudio && direction.isInput) {
      logDefault("stream port %s has no local mappings", named(remote ? Place::of(*remote) : Place()).c_str());
    } else if (kIsAudio) {
      logDefault("removing local stream port %s with no mappings", named(Place::of(port)).c_str());
    }
    // The maps were unlinked one by one above, so the clusters and the port itself are what
    // remains to unlink.
    for (const auto& cluster : port.clusters()) pass().links.removeMappingForObject(*cluster);
    pass().links.removeMappingForObject(port);
    return false;
  }

  std::shared_ptr<const Port> counterpartOf(const Port& port, Direction direction) const {
    // The table decides whether the port has exactly one counterpart of the opposite port type,
    // and the links then supply the object, because a place alone has no base cluster to read.
    const Place place = Place::of(port);
    const Lookup remote{place, pass().mappings.remoteFor(place)};
    if (remote.indexIfOfType(direction.opposite().portType())) {
      return std::dynamic_pointer_cast<const Port>(pass().links.originalOf(port));
    }
    // A single counterpart of the wrong type ends here without a message; those below are for none
    // or several.
    if (remote.resolves()) return nullptr;
    if (kIsAudio) logDefault("could not find remote stream port for local %s", named(place).c_str());
    if (!kIsAudio || direction.isInput) report("could not match local stream port for remote stream port", remote);
    return nullptr;
  }

  /// False if no mapping is left to the map.
  bool translateMap(typename Media::Map& map, const Port& port, std::uint16_t remoteBase, Direction direction) const {
    // With a remote base of 4, an entry at offset 2 means remote cluster 6. If its twin is cluster
    // 9 and the local port starts at 8, the entry gets offset 1. A merged map has offset 0
    // throughout, so it looks up the base cluster itself.
    map.setMappings(kept(map.mappings(), [&](auto& mapping) {
      const auto offset =
          clusterOffsetFor(static_cast<std::uint16_t>(remoteBase + mapping.clusterOffset()), port, direction);
      // Both lookups run before either result is tested, so an entry that fails on cluster and
      // stream is reported for both. Its fields are changed only when both succeed.
      const auto stream = streamIndexFor(mapping.streamIndex(), direction);
      if (!offset || !stream) return false;
      mapping.setClusterOffset(*offset);
      mapping.setStreamIndex(*stream);
      return true;
    }));
    return !map.mappings().empty();
  }

  std::optional<std::uint16_t> clusterOffsetFor(std::uint16_t remoteIndex, const Port& port,
                                                Direction direction) const {
    const Lookup cluster = twinsOf(Media::kClusterType, remoteIndex);
    if (const auto index = cluster.indexIfOfType(Media::kClusterType)) {
      // The subtraction wraps in 16 bits, so the one comparison below rejects clusters on either
      // side of the port's range: index 3 with base 5 gives 65534, which is no smaller than the
      // cluster count.
      const auto offset = static_cast<std::uint16_t>(*index - port.baseCluster());
      if (offset < port.clusters().size()) return offset;
      reportForeignCluster(port, *index);
    } else if (!kIsAudio) {
      report(cluster.resolves() ? "video cluster didn't match to a video cluster"
                                : "could not match local video cluster for remote video cluster",
             cluster);
    } else if (cluster.resolves()) {
      logDefault("discard audio mapping didn't match an audio cluster");
      report(direction.isInput ? "audio cluster didn't match to an audio cluster"
                               : "audio cluster didn't match to a audio cluster",
             cluster);
    } else {
      // This branch is reached with no counterpart as well as with several; the count in the
      // message tells them apart.
      logDefault("discard audio mapping found to many clusters %zu", cluster.found.size());
      report("could not match local audio cluster for remote audio cluster", cluster);
    }
    return std::nullopt;
  }

  /// Names the twin cluster that was found elsewhere, or none if the configuration has no cluster of that index.
  void reportForeignCluster(const Port& port, std::uint16_t index) const {
    if (kIsAudio) logDefault("discard audio mapping local stream port does not contain audio cluster");
    // The search covers the whole twin configuration, not just the port, to show where the index
    // leads. The result may be null.
    const auto found = pass().configuration.objectOfType(Media::kClusterType, index);
    logConsole("Stream port does not contain found %s cluster! clusters %s, found %s", kIsAudio ? "audio" : "video",
               listed(port.clusters(), &AVB17221AEMCluster::description).c_str(),
               found ? found->description().c_str() : orNull({}));
  }

  std::optional<std::uint16_t> streamIndexFor(std::uint16_t remoteIndex, Direction direction) const {
    // A twin's input takes what the remote entity sends, so an input port's entries are looked up
    // among the remote output streams, and the other way round.
    const Lookup stream = twinsOf(direction.opposite().streamType(), remoteIndex);
    // These branches only add the system log entry for audio. The decision and the console report
    // come from streamIndex, which tests the same lookup again.
    if (kIsAudio && !stream.resolves()) {
      logDefault("discard audio mapping found too many input streams %zu", stream.found.size());
    } else if (kIsAudio && !stream.indexIfOfType(direction.streamType())) {
      logDefault("discard audio mapping remote %s stream didn't match to local %s stream",
                 direction.isInput ? "output" : "input", direction.isInput ? "input" : "output");
    }
    return streamIndex(stream, direction);
  }

  static std::string named(const Place& place) {
    return formatted("0x%04hx:0x%04hx in config 0x%04hx", std::to_underlying(place.descriptorType),
                     place.descriptorIndex, place.configurationIndex);
  }
};

}  // namespace

// Lists are replaced by their surviving elements, while the elements themselves are translated in
// place. Clock domains are not handled here; processClockDomain takes them with a budget of its
// own.
void Maker::reconcile(const Reconciliation& pass) const {
  AVB17221AEMConfiguration& local = pass.configuration;
  local.setAudioUnits(kept(local.audioUnits(), [&](const auto& unit) { return processAudioUnit(*unit, pass); }));
  local.setVideoUnits(kept(local.videoUnits(), [&](const auto& unit) { return processVideoUnit(*unit, pass); }));
  local.setClockSources(
      kept(local.clockSources(), [&](const auto& clock) { return processClockSource(*clock, pass); }));
  // This must follow the audio units: it finds a stream's rate through the stream indexes in the
  // port maps, and these have to be the twin's by then to match the twin's streams.
  chooseCurrentFormats(local);
}

bool Maker::processAudioUnit(AVB17221AEMAudioUnit& unit, const Reconciliation& pass) const {
  UnitTranslator<Audio>(*this, pass).translate(unit);
  for (const auto& port : unit.outputStreamPorts()) {
    for (const auto& cluster : port->clusters()) {
      // The merged output clusters were marked AudioUnit in the first pass. Mirrored clusters are
      // marked Invalid and are passed over, so they get no signal index.
      if (cluster->signalType() == DescriptorType::AudioUnit) cluster->setSignalIndex(unit.descriptorIndex());
    }
  }
  // The unit is kept even if it has lost all its ports.
  return true;
}

bool Maker::processVideoUnit(AVB17221AEMVideoUnit& unit, const Reconciliation& pass) const {
  UnitTranslator<Video>(*this, pass).translate(unit);
  return true;
}

bool Maker::processClockSource(AVB17221AEMClockSource& source, const Reconciliation& pass) const {
  // The host's system clock has type Internal and refers to no stream, so there is nothing to
  // translate.
  if (source.clockSourceType() != ClockSourceType::InputStream) return true;
  const Translator translator(*this, pass);
  // The first pass stored the remote output stream's index as the location. It is looked up here
  // and replaced by the index of the twin's input stream.
  const auto index = translator.streamIndex(
      translator.twinsOf(DescriptorType::StreamOutput, source.clockSourceLocationIndex()), kInput);
  if (index) {
    source.setClockSourceLocationIndex(*index);
  } else {
    // A clock whose stream has no single twin is dropped by the caller, so its link has to go too.
    pass.links.removeMappingForObject(source);
  }
  return index.has_value();
}

// The caller's `room` is reduced through the reference, so calls that are given the same variable
// share one budget for counterparts.
void Maker::processClockDomain(AVB17221AEMClockDomain& domain, const Reconciliation& pass, std::size_t& room) const {
  const Translator translator(*this, pass);
  std::vector<std::uint16_t> sources;
  std::set<std::uint16_t> seen;
  for (const std::uint16_t remoteIndex : domain.clockSources()) {
    const Lookup clocks = translator.twinsOf(DescriptorType::ClockSource, remoteIndex);
    // Each counterpart visited costs one, even a duplicate or one of the wrong type. With a room
    // of 3 and two sources of two twins each, the first yields two and the second one; after that
    // the remaining sources yield nothing.
    for (const Place& clock : clocks.found.first(std::min(clocks.found.size(), room))) {
      --room;
      if (clock.descriptorType != DescriptorType::ClockSource) {
        translator.report("clock source didn't match to clock source", clocks, Translator::ShowKey::No);
      } else if (seen.insert(clock.descriptorIndex).second) {
        sources.push_back(clock.descriptorIndex);
      }
    }
  }

  // Several twins are acceptable here, unlike in the other lookups: the first one added is taken.
  // If there is none, the first listed source stands in, and if that list is empty too, the index
  // stays as it was.
  const auto current = translator.twinsOf(DescriptorType::ClockSource, domain.clockSourceIndex()).found;
  if (!current.empty()) {
    domain.setClockSourceIndex(current.front().descriptorIndex);
  } else if (!sources.empty()) {
    domain.setClockSourceIndex(sources.front());
  }
  // The list is moved away only now, because the fallback above still reads its first element.
  domain.setClockSources(std::move(sources));
}

}  // namespace kelvane
