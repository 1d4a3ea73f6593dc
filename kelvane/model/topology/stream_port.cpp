/*
 * Lays out a stream port, whose clusters and maps have no fixed descriptor type, and includes its
 * dynamic mappings in hashing and comparison. The field list is shared by all stream ports, so it
 * holds functions that look up the child type from the given port's parent instead of the types
 * themselves.
 */
#include "kelvane/model/topology/stream_port.h"

#include "kelvane/model/core/fields.h"

namespace kelvane {

using namespace field;

namespace {

struct ChildTypes {
  DescriptorType cluster = DescriptorType::Invalid;
  DescriptorType map = DescriptorType::Invalid;
};

// Looks at the parent on each call and keeps nothing: under a sensor unit the result is
// `SensorCluster` and `SensorMap`.
ChildTypes childTypes(const AVB17221AEMModelObject& port) {
  using enum DescriptorType;
  const auto unit = port.parent();
  // A port without a parent takes the default branch, as does one under another kind of parent;
  // both child types are then `Invalid`.
  switch (unit ? unit->descriptorType() : Invalid) {
    case AudioUnit:
      return {AudioCluster, AudioMap};
    case VideoUnit:
      return {VideoCluster, VideoMap};
    case SensorUnit:
      return {SensorCluster, SensorMap};
    default:
      return {};
  }
}

DescriptorType clusterType(const AVB17221AEMModelObject& port) { return childTypes(port).cluster; }
DescriptorType mapType(const AVB17221AEMModelObject& port) { return childTypes(port).map; }

}  // namespace

const FieldList& AVB17221AEMStreamPort::fields() const {
  using Port = AVB17221AEMStreamPort;
  // clang-format off
  static const FieldList& list = AVB17221AEMPort::fields().extend<Port>(
      Identity{AVB17221AEMModelStreamPortKey,
               {{DescriptorType::StreamPortInput, "Input Stream Port"},
                {DescriptorType::StreamPortOutput, "Output Stream Port"}}},
      Children{&Port::clusters_, &clusterType, CountAndBaseAt{12}, AVB17221AEMModelClustersKey,
               {"Clusters", "Number Of Clusters", "Base Cluster"}, {.groups = Groups::Accumulate}},
      Children{&Port::maps_, &mapType, CountAndBaseAt{16}, AVB17221AEMModelMapsKey,
               {"Maps", "Number Of Maps", "Base Map"}, {.groups = Groups::Accumulate}});
  // clang-format on
  return list;
}

// Only the number of mappings counts, so ports whose mappings differ in content alone share a
// hash, and absent mappings hash like an empty list. Equal ports still get equal hashes.
std::uint32_t AVB17221AEMStreamPort::hash() const {
  const auto mappings = dynamicMappings();
  return AVB17221AEMPort::hash() ^ static_cast<std::uint32_t>(mappings ? mappings->size() : 0);
}

// The cast gives null for an object of another class, which makes the two unequal. Absent mappings
// differ from an empty list here, unlike in `hash()`.
bool AVB17221AEMStreamPort::isEqual(const AVB17221AEMObject& other) const {
  const auto* port = dynamic_cast<const AVB17221AEMStreamPort*>(&other);
  return port && AVB17221AEMPort::isEqual(other) && dynamicMappings() == port->dynamicMappings();
}

}  // namespace kelvane
