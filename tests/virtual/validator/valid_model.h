#pragma once

#include "kelvane/model/model.h"
#include "tests/support/sample_models.h"

namespace kelvane::test {

/// A model that passes, with no warnings but for its missing logos.
inline std::shared_ptr<AVB17221AEMEntity> validModel() {
  auto entity = audioEntity(1, 0);
  for (const auto& object : allDescriptors(entity)) {
    if (const auto named = std::dynamic_pointer_cast<AVB17221AEMNamedModelObject>(object)) named->setObjectName("");
  }
  entity->configurations()[0]->clockSources()[0]->setClockSourceLocationType(DescriptorType::Entity);
  return entity;
}

}  // namespace kelvane::test
