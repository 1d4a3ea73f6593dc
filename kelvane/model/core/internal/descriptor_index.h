#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

#include "kelvane/model/core/model_object.h"

namespace kelvane {

using DescendantVisitor = std::function<void(DescriptorType, const std::shared_ptr<AVB17221AEMModelObject>&)>;

/// Visits everything below `container`, each with the type of the list that holds it: first all its own children, then
/// what lies below each of them.
void forEachDescendant(const AVB17221AEMModelObject& container, const DescendantVisitor& visit);

/// Finds the descriptors of a tree by type and index. It is immutable, and learns from the descriptors themselves when
/// one of their lists, types or indexes has changed.
class DescriptorIndex {
 public:
  explicit DescriptorIndex(AVB17221AEMModelObject& root);

  bool isStale() const { return *stale_; }

  /// Of several alike, the one visited first.
  std::shared_ptr<AVB17221AEMModelObject> find(DescriptorType type, std::uint16_t index) const;

 private:
  /// The flag that `root` reports to, or a new one if that has been set. Indexes over the same state of a tree share
  /// one, or else threads that build theirs at once would outdate each other's for as long as they keep looking.
  static AVB17221AEMModelObject::StaleFlag currentFlag(AVB17221AEMModelObject& root);

  const AVB17221AEMModelObject::StaleFlag stale_;
  std::unordered_map<std::uint32_t, std::weak_ptr<AVB17221AEMModelObject>> objects_;
};

}  // namespace kelvane
