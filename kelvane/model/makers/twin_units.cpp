// The local model maker's first pass over units, and the ports, clusters and maps in them.

#include <algorithm>
#include <concepts>
#include <optional>

#include "kelvane/model/makers/internal/twin_support.h"
#include "kelvane/model/topology/audio_unit.h"
#include "kelvane/model/topology/sensor_unit.h"
#include "kelvane/model/topology/video_unit.h"

namespace kelvane {

using namespace twin;
using Maker = AVB17221AEMLocalModelMaker;

namespace {

/// `current` if it is offered, or else the first that is.
template <class T>
std::optional<T> choose(const List<T>& offered, const std::optional<std::type_identity_t<T>>& current) {
  // With 1, 2 and 3 offered, a current value of 2 is kept, while 5 or no value gives 1. An empty
  // list gives nothing, even if there is a current value.
  if (current && offered.contains(*current)) return current;
  return offered.empty() ? std::nullopt : std::optional(offered.front());
}

// The list must not be empty, as its first element is read unconditionally. Clusters named "Mic",
// "" and "Line" give "Mic+Line"; only the first has a substitute for a missing name, the others
// are left out.
std::string mergedName(const std::vector<std::shared_ptr<AVB17221AEMAudioCluster>>& clusters,
                       std::string nameForUnnamedFirst) {
  std::string name = displayName(*clusters.front());
  if (name.empty()) name = std::move(nameForUnnamedFirst);
  for (const auto& cluster : std::span(clusters).subspan(1)) {
    if (const std::string next = displayName(*cluster); !next.empty()) name += '+' + next;
  }
  return fitted(name);
}

}  // namespace

void Maker::addUnits(const Configuration& local, const AVB17221AEMConfiguration& remote, OldNewMappings& links) {
  local->setAudioUnits(
      twinsOf<AVB17221AEMAudioUnit>(remote.audioUnits(), DescriptorType::AudioUnit, local,
                                    [&](const auto& unit) { return audioUnitForAudioUnit(unit, links); }));
  local->setVideoUnits(
      twinsOf<AVB17221AEMVideoUnit>(remote.videoUnits(), DescriptorType::VideoUnit, local,
                                    [&](const auto& unit) { return videoUnitForVideoUnit(unit, links); }));
  local->setSensorUnits(
      twinsOf<AVB17221AEMSensorUnit>(remote.sensorUnits(), DescriptorType::SensorUnit, local,
                                     [&](const auto& unit) { return sensorUnitForSensorUnit(unit, links); }));
}

// The parts common to the unit kinds. The clock domain index is copied as it is and remains the
// remote one until the second pass translates it.
template <class Unit>
std::shared_ptr<Unit> Maker::unitFor(const std::shared_ptr<Unit>& remote, OldNewMappings& links) {
  auto unit = std::make_shared<Unit>();
  links.add(remote, unit);
  nameAfter(*unit, *remote);
  unit->setObjectName(remote->objectName());
  unit->setClockDomainIndex(remote->clockDomainIndex());
  return unit;
}

template <class Make>
void Maker::addPorts(const std::shared_ptr<AVB17221AEMUnit>& local, const AVB17221AEMUnit& remote,
                     OldNewMappings& links, Make make) {
  // `make` is given the direction of the twin port, while the originals come from the opposite
  // side of the remote unit: remote output ports become the twin's input ports.
  for (const Direction direction : {kInput, kOutput}) {
    const auto linkedPort = [&](const Port& original) {
      Port port = make(*original, direction);
      links.add(original, port);
      return port;
    };
    direction.setPorts(*local, twinsOf<AVB17221AEMStreamPort>(direction.opposite().ports(remote), direction.portType(),
                                                              local, linkedPort));
  }
}

// Makes one twin for each cluster and map, in contrast to the merging functions, which make one
// for the whole port.
template <class Media>
void Maker::mirrorClustersAndMaps(const Port& local, const AVB17221AEMStreamPort& remote, OldNewMappings& links) {
  using Cluster = typename Media::Cluster;
  using Map = typename Media::Map;
  local->setClusters(twinsOf<Cluster>(remote.clusters(), Media::kClusterType, local, [&](const auto& original) {
    std::shared_ptr<Cluster> cluster;
    if constexpr (std::same_as<Media, Audio>) {
      cluster = audioClusterForAudioCluster(*original);
    } else {
      cluster = videoClusterForVideoCluster(*original);
    }
    // Invalid also keeps the second pass from giving the cluster a signal index, which it does
    // only for clusters marked AudioUnit.
    cluster->setSignalType(DescriptorType::Invalid);
    links.add(original, cluster);
    return cluster;
  }));
  local->setMaps(twinsOf<Map>(remote.maps(), Media::kMapType, local, [&](const auto& original) {
    auto map = std::make_shared<Map>();
    // The entries are copied with the remote stream indexes and cluster offsets; translateMap
    // replaces both later or drops the entry.
    map->setMappings(original->mappings());
    links.add(original, map);
    return map;
  }));
}

std::shared_ptr<AVB17221AEMAudioUnit> Maker::audioUnitForAudioUnit(const std::shared_ptr<AVB17221AEMAudioUnit>& remote,
                                                                   OldNewMappings& links) {
  auto unit = unitFor(remote, links);
  // If the remote unit lists no rates, the twin's rates are not set at all.
  if (const auto offered = remote->samplingRates(); !offered.empty()) {
    const auto rates = kept(offered, [](const auto& rate) { return rate.isSupportedAudioSamplingRate(); });
    unit->setSamplingRates(rates);
    // The choice is made among the supported rates only. A current rate that was filtered out
    // gives way to the first supported one, and if none is left the current rate is not set.
    if (const auto current = choose(rates, remote->currentSamplingRate())) unit->setCurrentSamplingRate(*current);
  }
  addPorts(unit, *remote, links, [&](const AVB17221AEMStreamPort& original, Direction direction) {
    return audioPortFor(original, direction, links);
  });
  return unit;
}

std::shared_ptr<AVB17221AEMVideoUnit> Maker::videoUnitForVideoUnit(const std::shared_ptr<AVB17221AEMVideoUnit>& remote,
                                                                   OldNewMappings& links) {
  auto unit = unitFor(remote, links);
  // Video ports are mirrored without exception; merging is for audio alone.
  addPorts(unit, *remote, links, [&](const AVB17221AEMStreamPort& original, Direction direction) {
    auto port = std::make_shared<AVB17221AEMStreamPort>(direction.portType());
    mirrorClustersAndMaps<Video>(port, original, links);
    return port;
  });
  return unit;
}

std::shared_ptr<AVB17221AEMSensorUnit> Maker::sensorUnitForSensorUnit(
    const std::shared_ptr<AVB17221AEMSensorUnit>& remote, OldNewMappings& links) {
  // No ports are made for a sensor unit here; it gets what unitFor sets and nothing more.
  return unitFor(remote, links);
}

// The remote port sends, so its twin receives: the direction passed on is that of the twin.
Maker::Port Maker::inputStreamPortForOutputStreamPortAudio(const AVB17221AEMStreamPort& remote, OldNewMappings& links) {
  return audioPortFor(remote, kInput, links);
}

Maker::Port Maker::outputStreamPortForInputStreamPortAudio(const AVB17221AEMStreamPort& remote, OldNewMappings& links) {
  return audioPortFor(remote, kOutput, links);
}

Maker::Port Maker::audioPortFor(const AVB17221AEMStreamPort& remote, Direction direction, OldNewMappings& links) {
  auto port = std::make_shared<AVB17221AEMStreamPort>(direction.portType());
  const auto clusters = only<AVB17221AEMAudioCluster>(remote.clusters());
  const auto mappings = staticMappingsOf(remote);
  // The port is returned without clusters and maps rather than as null. The second pass removes
  // ports that have no maps left.
  if (clusters.empty() || mappings.empty()) return port;

  const auto isLinear = [](const auto& cluster) {
    return cluster->format() == AVB17221AEMAudioCluster::kMultiBitLinearAudio;
  };
  const auto isInFirstStream = [&](const auto& entry) { return entry.streamIndex() == mappings.front().streamIndex(); };
  // Merging needs a single cluster format and a single stream. One cluster of another format, or
  // one entry for a second stream, makes the whole port mirrored instead.
  if (!std::ranges::all_of(clusters, isLinear) || !std::ranges::all_of(mappings, isInFirstStream)) {
    mirrorClustersAndMaps<Audio>(port, remote, links);
  } else if (claimIndex(Audio::kClusterType) && claimIndex(Audio::kMapType)) {
    mergeClusters(port, remote, direction, links);
    mergeMaps(port, remote, links);
  }
  return port;
}

// The caller has checked that there is at least one cluster and that they all hold multi-bit
// linear audio, which is why the format can be set outright.
void Maker::mergeClusters(const Port& local, const AVB17221AEMStreamPort& remote, Direction direction,
                          OldNewMappings& links) {
  const auto originals = only<AVB17221AEMAudioCluster>(remote.clusters());
  const auto merged = childOf<AVB17221AEMAudioCluster>(local);
  merged->setFormat(AVB17221AEMAudioCluster::kMultiBitLinearAudio);
  // Which audio unit feeds an output is known only in the second pass.
  merged->setSignalType(direction.isInput ? DescriptorType::Invalid : DescriptorType::AudioUnit);
  for (const auto& original : originals) {
    // Each original is linked to the same twin. Looking up any of these remote clusters therefore
    // finds one counterpart, while looking up the twin finds them all.
    links.add(original, merged);
    // Originals with 1, 1 and 2 channels add 4 to the count. The sum is kept in 16 bits.
    merged->setChannelCount(static_cast<std::uint16_t>(merged->channelCount() + original->channelCount()));
  }
  // The counter advances for each merged cluster, even if the first original has a name and the
  // number goes unused.
  std::string numbered = direction.isInput ? formatted("Input Cluster %hu", mergedInputClusters_++)
                                           : formatted("Output Cluster %hu", mergedOutputClusters_++);
  merged->setLocalizedDescription(addLocalizedString(mergedName(originals, std::move(numbered))));
  local->setClusters({merged});
}

void Maker::mergeMaps(const Port& local, const AVB17221AEMStreamPort& remote, OldNewMappings& links) {
  auto mappings = staticMappingsOf(remote);
  // Channels are numbered by the order of the entries, not by the clusters they came from: entries
  // for offsets 0, 1 and 2, each at channel 0, become channels 0, 1 and 2 at offset 0. The stream
  // side of an entry is untouched.
  for (std::uint16_t channel = 0; auto& mapping : mappings) {
    mapping.setClusterOffset(0);
    mapping.setClusterChannel(channel++);
  }
  const auto merged = childOf<AVB17221AEMAudioMap>(local);
  merged->setMappings(std::move(mappings));
  // The entries were gathered from the whole remote port, so each of its audio maps is linked to
  // the one twin.
  for (const auto& original : only<AVB17221AEMAudioMap>(remote.maps())) links.add(original, merged);
  local->setMaps({merged});
}

// Sets no signal type and adds no link; mirrorClustersAndMaps does both for the clusters it gets
// from here.
std::shared_ptr<AVB17221AEMAudioCluster> Maker::audioClusterForAudioCluster(const AVB17221AEMAudioCluster& remote) {
  auto cluster = std::make_shared<AVB17221AEMAudioCluster>();
  nameAfter(*cluster, remote);
  cluster->setChannelCount(remote.channelCount());
  cluster->setFormat(remote.format());
  return cluster;
}

std::shared_ptr<AVB17221AEMVideoCluster> Maker::videoClusterForVideoCluster(const AVB17221AEMVideoCluster& remote) {
  auto cluster = std::make_shared<AVB17221AEMVideoCluster>();
  nameAfter(*cluster, remote);
  cluster->setFormat(remote.format());
  cluster->setFormatSpecifics(remote.formatSpecifics());
  // The current values below follow the same rule: kept if they are in the list beside them,
  // otherwise the first in that list, and empty if the list is.
  cluster->setCurrentFormatSpecific(choose(remote.formatSpecifics(), remote.currentFormatSpecific()));
  cluster->setSamplingRates(remote.samplingRates());
  cluster->setCurrentSamplingRate(choose(remote.samplingRates(), remote.currentSamplingRate()));
  cluster->setAspectRatios(remote.aspectRatios());
  cluster->setCurrentAspectRatio(choose(remote.aspectRatios(), remote.currentAspectRatio()));
  cluster->setVideoSizes(remote.videoSizes());
  cluster->setCurrentVideoSize(choose(remote.videoSizes(), remote.currentVideoSize()));
  cluster->setColorSpaces(remote.colorSpaces());
  // Unlike the settings above, this one falls back to 0 when no color space is offered, instead of
  // being left empty.
  cluster->setCurrentColorSpace(choose(remote.colorSpaces(), remote.currentColorSpace()).value_or(0));
  return cluster;
}

}  // namespace kelvane
