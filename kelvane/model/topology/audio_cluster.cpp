/*
 * Lays out what an audio cluster adds to the general cluster: two bytes of channel count at 84,
 * then one byte of format at 86.
 */
#include "kelvane/model/topology/audio_cluster.h"

#include "kelvane/model/core/fields.h"

namespace kelvane {

using namespace field;

// Built on the first call and then shared by every audio cluster.
const FieldList& AVB17221AEMAudioCluster::fields() const {
  using Cluster = AVB17221AEMAudioCluster;
  // clang-format off
  static const FieldList& list = AVB17221AEMCluster::fields().extend<Cluster>(
      Identity{AVB17221AEMModelAudioClusterKey, {{DescriptorType::AudioCluster, "Audio Cluster"}}},
      Value{&Cluster::channelCount_, Offset{84}, AVB17221AEMDescriptorChannelCountKey, "Channel Count"},
      Value{&Cluster::format_, Offset{86}, AVB17221AEMDescriptorFormatKey, "Format", {.hashShift = 16}});
  // clang-format on
  return list;
}

}  // namespace kelvane
