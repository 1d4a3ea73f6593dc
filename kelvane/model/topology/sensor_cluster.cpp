/*
 * Extends the field list of a cluster with what a sensor cluster adds: a current format, a current
 * sampling rate, and the lists of formats and rates it supports.
 */
#include "kelvane/model/topology/sensor_cluster.h"

#include "kelvane/model/core/fields.h"

namespace kelvane {

using namespace field;

// Entries need not follow the order of their offsets, as each names its own: the current rate at
// 96 is listed before the formats, whose offset and count are at 92 and 94. The `DebugValue`
// entries take getters of the base class and have a label but neither an offset nor a key.
const FieldList& AVB17221AEMSensorCluster::fields() const {
  using Cluster = AVB17221AEMSensorCluster;
  // clang-format off
  static const FieldList& list = AVB17221AEMCluster::fields().extend<Cluster>(
      Identity{AVB17221AEMModelSensorClusterKey, {{DescriptorType::SensorCluster, "Sensor Cluster"}}},
      DebugValue{&AVB17221AEMCluster::signalType, "Signal Type"},
      DebugValue{&AVB17221AEMCluster::signalIndex, "Signal Index"},
      DebugValue{&AVB17221AEMCluster::signalOutput, "Signal Output"},
      DebugValue{&AVB17221AEMCluster::pathLatency, "Path Latency", Style::PaddedDecimal},
      DebugValue{&AVB17221AEMCluster::blockLatency, "Block Latency", Style::PaddedDecimal},
      Value{&Cluster::currentSensorFormat_, Offset{84}, AVB17221AEMDescriptorCurrentSensorFormatKey, "",
            {.absent = Absent::LeftOut}},
      Value{&Cluster::currentSamplingRate_, Offset{96}, AVB17221AEMDescriptorCurrentSamplingRateKey, "",
            {.absent = Absent::LeftOut}},
      Entries{&Cluster::formats_, ListAt{.offset = 92, .count = 94}, AVB17221AEMDescriptorSensorFormatsKey,
              "Sensor Formats", TooMany{"Sensor Cluster", "formats"}},
      Entries{&Cluster::samplingRates_, ListAt{.offset = 100, .count = 102}, AVB17221AEMDescriptorSamplingRatesKey,
              "Sampling Rates", TooMany{"Sensor Cluster", "sampling rates"}});
  // clang-format on
  return list;
}

}  // namespace kelvane
