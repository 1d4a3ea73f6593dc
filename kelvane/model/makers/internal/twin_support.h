#pragma once

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kelvane/model/makers/local_model_maker.h"
#include "kelvane/model/topology/audio_cluster.h"
#include "kelvane/model/topology/audio_map.h"
#include "kelvane/model/topology/unit.h"
#include "kelvane/model/topology/video_cluster.h"
#include "kelvane/model/topology/video_map.h"

// What the sources of the local model maker share.

namespace kelvane {
namespace twin {

/// The input or the output side of a model.
struct Direction {
  bool isInput;

  constexpr Direction opposite() const { return {!isInput}; }
  DescriptorType portType() const {
    return isInput ? DescriptorType::StreamPortInput : DescriptorType::StreamPortOutput;
  }
  DescriptorType streamType() const { return isInput ? DescriptorType::StreamInput : DescriptorType::StreamOutput; }

  ObjectList<AVB17221AEMStreamPort> ports(const AVB17221AEMUnit& unit) const {
    return isInput ? unit.inputStreamPorts() : unit.outputStreamPorts();
  }
  void setPorts(AVB17221AEMUnit& unit, ObjectList<AVB17221AEMStreamPort> ports) const {
    isInput ? unit.setInputStreamPorts(std::move(ports)) : unit.setOutputStreamPorts(std::move(ports));
  }
  ObjectList<AVB17221AEMStream> streams(const AVB17221AEMConfiguration& configuration) const {
    return isInput ? configuration.inputStreams() : configuration.outputStreams();
  }
  void setStreams(AVB17221AEMConfiguration& configuration, ObjectList<AVB17221AEMStream> streams) const {
    isInput ? configuration.setInputStreams(std::move(streams)) : configuration.setOutputStreams(std::move(streams));
  }
};

inline constexpr Direction kInput{true};
inline constexpr Direction kOutput{false};

// What a stream port holds in each kind of unit.

struct Audio {
  using Cluster = AVB17221AEMAudioCluster;
  using Map = AVB17221AEMAudioMap;
  static constexpr DescriptorType kClusterType = DescriptorType::AudioCluster;
  static constexpr DescriptorType kMapType = DescriptorType::AudioMap;
};

struct Video {
  using Cluster = AVB17221AEMVideoCluster;
  using Map = AVB17221AEMVideoMap;
  static constexpr DescriptorType kClusterType = DescriptorType::VideoCluster;
  static constexpr DescriptorType kMapType = DescriptorType::VideoMap;
};

/// Those of `objects` that are a `T`. A model built by hand may list anything, null included.
template <class T, class Listed>
std::vector<std::shared_ptr<T>> only(const ObjectList<Listed>& objects) {
  std::vector<std::shared_ptr<T>> matches;
  for (const auto& object : objects) {
    if (auto match = std::dynamic_pointer_cast<T>(object)) matches.push_back(std::move(match));
  }
  return matches;
}

/// The elements for which `keep`, which may change them, answers true.
template <class T, class Keep>
List<T> kept(const List<T>& elements, Keep keep) {
  std::vector<T> survivors;
  for (T element : elements) {
    if (keep(element)) survivors.push_back(std::move(element));
  }
  return survivors;
}

/// The entries of all the port's audio maps.
inline std::vector<AVB17221AEMAudioMapping> staticMappingsOf(const AVB17221AEMStreamPort& port) {
  std::vector<AVB17221AEMAudioMapping> mappings;
  for (const auto& map : only<AVB17221AEMAudioMap>(port.maps())) {
    std::ranges::copy(map->mappings(), std::back_inserter(mappings));
  }
  return mappings;
}

/// A composed name, cut to what a STRINGS descriptor holds.
inline std::string fitted(const std::string& name) { return std::string(cutUTF8(name, kDescriptorTextLength)); }

/// The localized description, or else the name, or else nothing.
inline std::string displayName(const AVB17221AEMNamedModelObject& object) {
  std::string name = object.localizedObjectName().value_or("");
  return name.empty() ? object.objectName().value_or("") : name;
}

}  // namespace twin

template <class Remote, class Listed, class Make>
ObjectList<Listed> AVB17221AEMLocalModelMaker::twinsOf(const ObjectList<Listed>& originals, DescriptorType type,
                                                       const Object& parent, Make make) {
  std::vector<std::shared_ptr<Listed>> twins;
  for (const auto& original : twin::only<Remote>(originals)) {
    if (!claimIndex(type)) break;
    if (auto made = make(original)) {
      made->setParent(parent);
      twins.push_back(std::move(made));
    }
  }
  return twins;
}

}  // namespace kelvane
