/*
 * Lays out what all clusters share and finds the signal sources that a cluster can choose from.
 * That search climbs from the cluster to its port and on to the unit.
 */
#include "kelvane/model/topology/cluster.h"

#include "kelvane/model/core/fields.h"
#include "kelvane/model/topology/unit.h"

namespace kelvane {

using namespace field;

// Has no Identity of its own: the concrete cluster adds that when it extends this list.
const FieldList& AVB17221AEMCluster::fields() const {
  using Cluster = AVB17221AEMCluster;
  // clang-format off
  static const FieldList& list = AVB17221AEMNamedModelObject::fields().extend<Cluster>(
      Value{&Cluster::signalType_, Offset{70}, AVB17221AEMDescriptorSignalTypeKey, "Signal Type"},
      Value{&Cluster::signalIndex_, Offset{72}, AVB17221AEMDescriptorSignalIndexKey, "Signal Index"},
      Value{&Cluster::signalOutput_, Offset{74}, AVB17221AEMDescriptorSignalOutputKey, "Signal Output"},
      Value{&Cluster::pathLatency_, Offset{76}, AVB17221AEMDescriptorPathLatencyKey, "Path Latency",
            {.style = Style::Nanoseconds}},
      Value{&Cluster::blockLatency_, Offset{80}, AVB17221AEMDescriptorBlockLatencyKey, "Block Latency",
            {.style = Style::Nanoseconds}});
  // clang-format on
  return list;
}

ModelObjects AVB17221AEMCluster::allSourceObjects() const {
  // A cluster that has not been put in a port has no parent, and so no sources.
  const auto port = parent();
  if (!port || port->descriptorType() != DescriptorType::StreamPortOutput) return {};
  // The cast gives null both for a port without a parent and for a parent that is no unit; either
  // way the result is empty.
  const auto unit = std::dynamic_pointer_cast<AVB17221AEMUnit>(port->parent());
  return unit ? unit->signalSources() : ModelObjects();
}

}  // namespace kelvane
