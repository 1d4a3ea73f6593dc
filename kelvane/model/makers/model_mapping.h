#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "kelvane/model/core/keys.h"
#include "kelvane/model/core/model_object.h"

// What stands for what, between a remote entity's model and its local twin.

namespace kelvane {

/// The place of a descriptor in its model. It does not follow a later renumbering.
struct AVB17221AEMLocalRemoteMapping {
  std::uint16_t configurationIndex = 0;  ///< 0 for the ENTITY and for a CONFIGURATION itself.
  DescriptorType descriptorType{};
  std::uint16_t descriptorIndex = 0;

  static AVB17221AEMLocalRemoteMapping of(const AVB17221AEMModelObject& object);

  /// Such as "0x0000:0x0005:0x0001".
  std::string key() const;
  std::string description() const;

  auto operator<=>(const AVB17221AEMLocalRemoteMapping&) const = default;
};

/// The two tables between a remote model and its twin. One place may stand for several: a merged cluster for all those
/// of its port, and a remote clock source for one twin on each stream that carries it.
class ModelMappings {
 public:
  using Place = AVB17221AEMLocalRemoteMapping;
  using Table = std::map<Place, std::vector<Place>>;
  using TextTable = std::map<std::string, std::vector<Place>, std::less<>>;
  using Dictionary = std::map<std::string, TextTable, std::less<>>;

  /// Appends to both tables, even if the pair is in them already.
  void add(const Place& remote, const Place& local);

  /// The counterparts in the order in which they were added; empty if there are none. Borrowed from this object.
  std::span<const Place> localFor(const Place& remote) const;
  std::span<const Place> remoteFor(const Place& local) const;

  const Table& localToRemote() const { return localToRemote_; }
  const Table& remoteToLocal() const { return remoteToLocal_; }

  /// Both tables with text keys, under "LocalToRemote" and "RemoteToLocal".
  Dictionary dictionary() const;

 private:
  Table localToRemote_;
  Table remoteToLocal_;
};

/// Links a remote descriptor to a twin of it.
struct AVB17221AEMLMMMapping {
  std::shared_ptr<const AVB17221AEMModelObject> originalObject;
  std::shared_ptr<const AVB17221AEMModelObject> localObject;
};

/// The links of one run of the local model maker. They hold objects and not places, so they outlast renumbering.
class OldNewMappings {
 public:
  using Object = std::shared_ptr<const AVB17221AEMModelObject>;

  void add(Object original, Object local);

  /// Removes every link to that very twin.
  void removeMappingForObject(const AVB17221AEMModelObject& local);

  /// The remote descriptor of the twin's first link, or null.
  Object originalOf(const AVB17221AEMModelObject& local) const;

  /// The tables of all links, with the places that the objects have now.
  ModelMappings localToRemoteMappings() const;

 private:
  std::vector<AVB17221AEMLMMMapping> links_;  // In order; a removed one is left empty.
  std::unordered_map<const AVB17221AEMModelObject*, std::vector<std::size_t>> positionsByTwin_;
};

}  // namespace kelvane
