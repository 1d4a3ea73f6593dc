#include "kelvane/model/core/internal/descriptor_index.h"

#include <atomic>
#include <utility>

#include "kelvane/model/core/child_field.h"

namespace kelvane {
namespace {

std::uint32_t keyOf(DescriptorType type, std::uint16_t index) {
  return std::uint32_t{std::to_underlying(type)} << 16 | index;
}

}  // namespace

void forEachDescendant(const AVB17221AEMModelObject& container, const DescendantVisitor& visit) {
  ModelObjects containers;
  for (const auto* row : container.fields().children(field::ChildUse::Renumbering)) {
    const DescriptorType type = row->childType(container);
    for (auto& child : row->children(container)) {
      // A stream port that was never told its parent cannot say what kind of clusters and maps it holds.
      visit(type == DescriptorType::Invalid ? child->descriptorType() : type, child);
      if (!child->childFields().empty()) containers.push_back(std::move(child));
    }
  }
  for (const auto& child : containers) forEachDescendant(*child, visit);
}

AVB17221AEMModelObject::StaleFlag DescriptorIndex::currentFlag(AVB17221AEMModelObject& root) {
  return root.inspect([&flag = root.indexIsStale_] {
    if (!flag || *flag) flag = std::make_shared<std::atomic<bool>>(false);
    return flag;
  });
}

// Each object is told to report before it is read, so that no change slips between the two.
DescriptorIndex::DescriptorIndex(AVB17221AEMModelObject& root) : stale_(currentFlag(root)) {
  forEachDescendant(root, [&](DescriptorType type, const auto& object) {
    object->reportChangesTo(stale_);
    objects_.emplace(keyOf(type, object->descriptorIndex()), object);
  });
}

std::shared_ptr<AVB17221AEMModelObject> DescriptorIndex::find(DescriptorType type, std::uint16_t index) const {
  const auto entry = objects_.find(keyOf(type, index));
  return entry == objects_.end() ? nullptr : entry->second.lock();
}

}  // namespace kelvane
