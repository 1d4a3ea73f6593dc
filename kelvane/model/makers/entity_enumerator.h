#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "kelvane/model/core/entity.h"
#include "kelvane/protocol/aecp_interface.h"

namespace kelvane {

/// Reads the whole model of an entity on the network, with READ_DESCRIPTOR commands.
///
/// It keeps eight reads in flight. If any fails, it starts over with one in flight, since some entities cannot keep up.
/// Descriptors keep the indexes that the entity gave them. One that cannot be parsed is logged and stays in its place
/// with its defaults, unless it is the ENTITY descriptor.
class AVB17221AEMEntityEnumerator final : public AVB17221AECPClient {
 public:
  /// An entity that names more descriptors than this has no model.
  static constexpr std::size_t kMaximumDescriptors = 262'144;

  /// `enumerate` of a new enumerator; null if there is none.
  static std::shared_ptr<AVB17221AEMEntity> enumerateEntity(std::shared_ptr<AVB17221Entity> entity,
                                                            std::shared_ptr<AVBInterface> interface,
                                                            std::uint64_t controllerEntityID);

  /// Nothing without an ADP record or an interface.
  static std::optional<AVB17221AEMEntityEnumerator> create(std::shared_ptr<AVB17221Entity> entity,
                                                           std::shared_ptr<AVBInterface> interface,
                                                           std::uint64_t controllerEntityID);

  /// The model, or null if it could not be read. It is filled on the AECP service's callbacks queue while the caller
  /// blocks, so on that queue this fails at once, with an error.
  std::shared_ptr<AVB17221AEMEntity> enumerate() const;

  // Responses come through each command's completion handler instead.
  bool AECPDidReceiveCommand(const AVB17221AECPMessage&, const std::shared_ptr<AVB17221AECPInterface>&) override {
    return false;
  }
  bool AECPDidReceiveResponse(const AVB17221AECPMessage&, const std::shared_ptr<AVB17221AECPInterface>&) override {
    return false;
  }

 private:
  AVB17221AEMEntityEnumerator(std::shared_ptr<AVB17221Entity> entity, std::shared_ptr<AVBInterface> interface,
                              std::uint64_t controllerEntityID)
      : entity_(std::move(entity)), interface_(std::move(interface)), controllerEntityID_(controllerEntityID) {}

  std::shared_ptr<AVB17221Entity> entity_;
  std::shared_ptr<AVBInterface> interface_;
  std::uint64_t controllerEntityID_;
};

}  // namespace kelvane
