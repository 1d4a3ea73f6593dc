#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "kelvane/interface/mac_address.h"
#include "kelvane/model/makers/model_maker.h"
#include "kelvane/model/makers/model_mapping.h"

namespace kelvane {

class AVB17221AEMAudioCluster;
class AVB17221AEMStreamPort;
class AVB17221AEMUnit;
class AVB17221AEMVideoCluster;

namespace twin {
struct Direction;
}

/// A twin, and the tables between it and the remote model that it was made from.
struct LocalModel {
  std::shared_ptr<AVB17221AEMEntity> entity;
  ModelMappings mappings;
};

/// Makes the local twin of a remote entity: a model that the host can publish to face that entity stream for stream.
/// Each remote input becomes a local output and each remote output a local input. What the host cannot carry, such as
/// a stream without a supported format or a port without static mappings, is left out with a line in the log.
///
///     auto [twin, mappings] = AVB17221AEMLocalModelMaker::localEntityModelForEntityModel(remote, *interface, address);
///
/// Clocks multiply, each remote one by the streams that carry it, so a twin stops at 65,535 clock sources in all and
/// at 262,144 entries in all its clock domains.
///
/// It works on the caller's thread, and the remote model must keep its shape meanwhile.
class AVB17221AEMLocalModelMaker : public AVB17221AEMModelMaker {
 public:
  /// The tag in the model names of later twins, "host model:tag:remote model"; "QLM" without one. Any thread may set
  /// it.
  static void setLocalModelMakerModelName(OptionalString tag);

  /// The twin of `remote`, which must not be null, for publishing on `interface`. It has one configuration for each
  /// remote one with an AVB interface of that address, so perhaps none, and no entity ID yet.
  static LocalModel localEntityModelForEntityModel(const std::shared_ptr<AVB17221AEMEntity>& remote,
                                                   AVBInterface& interface,
                                                   const std::optional<AVBMACAddress>& remoteMACAddress);

  /// The same with this maker.
  LocalModel buildLocalEntityModelForEntityModel(const std::shared_ptr<AVB17221AEMEntity>& remote,
                                                 AVBInterface& interface,
                                                 const std::optional<AVBMACAddress>& remoteMACAddress);

  // The first pass. Each twin is new, has no parent yet, and still holds the remote model's indexes.

  /// These link the unit and all below it. An audio unit keeps only supported rates, and a sensor unit no ports.
  std::shared_ptr<AVB17221AEMAudioUnit> audioUnitForAudioUnit(const std::shared_ptr<AVB17221AEMAudioUnit>& remote,
                                                              OldNewMappings& links);
  std::shared_ptr<AVB17221AEMVideoUnit> videoUnitForVideoUnit(const std::shared_ptr<AVB17221AEMVideoUnit>& remote,
                                                              OldNewMappings& links);
  std::shared_ptr<AVB17221AEMSensorUnit> sensorUnitForSensorUnit(const std::shared_ptr<AVB17221AEMSensorUnit>& remote,
                                                                 OldNewMappings& links);

  /// These link the port's clusters and maps. Linear audio that all travels in one stream is merged into one cluster
  /// and one map. A port without clusters or static mappings gives an empty one.
  std::shared_ptr<AVB17221AEMStreamPort> inputStreamPortForOutputStreamPortAudio(const AVB17221AEMStreamPort& remote,
                                                                                 OldNewMappings& links);
  std::shared_ptr<AVB17221AEMStreamPort> outputStreamPortForInputStreamPortAudio(const AVB17221AEMStreamPort& remote,
                                                                                 OldNewMappings& links);

  std::shared_ptr<AVB17221AEMAudioCluster> audioClusterForAudioCluster(const AVB17221AEMAudioCluster& remote);
  std::shared_ptr<AVB17221AEMVideoCluster> videoClusterForVideoCluster(const AVB17221AEMVideoCluster& remote);

  /// A stream, as yet of no direction, with the supported formats of the kinds asked for; null if there are none.
  std::shared_ptr<AVB17221AEMStream> streamForStream(const AVB17221AEMStream& remote, bool hasAudio, bool hasVideo);

  // The second pass, over a twin that has been numbered. Each puts the twin's own indexes in place of the remote ones,
  // drops and unlinks whatever has no counterpart, and answers whether the object itself stays. A unit always does.

  /// What the second pass works with in one configuration.
  struct Reconciliation {
    AVB17221AEMConfiguration& configuration;
    std::uint16_t remoteConfigurationIndex;
    const ModelMappings& mappings;  ///< Of the twin as it is numbered now.
    OldNewMappings& links;
  };

  bool processAudioUnit(AVB17221AEMAudioUnit& unit, const Reconciliation& pass) const;
  bool processVideoUnit(AVB17221AEMVideoUnit& unit, const Reconciliation& pass) const;
  bool processClockSource(AVB17221AEMClockSource& source, const Reconciliation& pass) const;

 private:
  using Object = std::shared_ptr<AVB17221AEMModelObject>;
  using Port = std::shared_ptr<AVB17221AEMStreamPort>;

  /// The twins that `make` gives for each `Remote` of `originals`, below `parent`, while indexes of `type` last.
  template <class Remote, class Listed, class Make>
  ObjectList<Listed> twinsOf(const ObjectList<Listed>& originals, DescriptorType type, const Object& parent, Make make);

  /// Both are false once the configuration has as many descriptors of `type` as it can number.
  bool hasIndexLeft(DescriptorType type) const;
  bool claimIndex(DescriptorType type);

  void nameAfter(AVB17221AEMNamedModelObject& twin, const AVB17221AEMNamedModelObject& remote);

  Configuration configurationFor(const Configuration& remote, const std::shared_ptr<AVB17221AEMAVBInterface>& facing,
                                 const AVB17221AEMEntity& entity, AVBInterface& interface, OldNewMappings& links);
  void addUnits(const Configuration& local, const AVB17221AEMConfiguration& remote, OldNewMappings& links);
  void addStreams(const Configuration& local, const AVB17221AEMConfiguration& remote, std::uint16_t interfaceIndex,
                  OldNewMappings& links);
  void addClockDomains(const Configuration& local, const AVB17221AEMConfiguration& remote, OldNewMappings& links);
  void addClockSources(const Configuration& local, const AVB17221AEMConfiguration& remote,
                       const OptionalString& entityName, OldNewMappings& links);

  template <class Unit>
  std::shared_ptr<Unit> unitFor(const std::shared_ptr<Unit>& remote, OldNewMappings& links);
  template <class Make>
  void addPorts(const std::shared_ptr<AVB17221AEMUnit>& local, const AVB17221AEMUnit& remote, OldNewMappings& links,
                Make make);
  template <class Media>
  void mirrorClustersAndMaps(const Port& local, const AVB17221AEMStreamPort& remote, OldNewMappings& links);
  Port audioPortFor(const AVB17221AEMStreamPort& remote, twin::Direction direction, OldNewMappings& links);
  void mergeClusters(const Port& local, const AVB17221AEMStreamPort& remote, twin::Direction direction,
                     OldNewMappings& links);
  static void mergeMaps(const Port& local, const AVB17221AEMStreamPort& remote, OldNewMappings& links);

  void reconcile(const Reconciliation& pass) const;
  static void chooseCurrentFormats(const AVB17221AEMConfiguration& configuration);
  /// Lists at most `room` clock sources, and takes them off it.
  void processClockDomain(AVB17221AEMClockDomain& domain, const Reconciliation& pass, std::size_t& room) const;

  // Of the configuration that is being built.
  NextIndexes descriptorCounts_;  // But clock sources count through the whole twin.
  std::uint16_t mergedInputClusters_ = 0;
  std::uint16_t mergedOutputClusters_ = 0;
};

}  // namespace kelvane
