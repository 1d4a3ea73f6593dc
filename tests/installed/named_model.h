/*
 * Builds a shared entity model from an ID and a name, with AEM support and one default
 * configuration, and updates its dependent content after the setters.
 */
#pragma once

#include <kelvane/model/model.h>

#include <cstdint>
#include <memory>

/// The least that a controller can enumerate.
inline std::shared_ptr<kelvane::AVB17221AEMEntity> namedModel(std::uint64_t entityID, const char* name) {
  auto model = std::make_shared<kelvane::AVB17221AEMEntity>();
  model->setEntityID(entityID);
  model->setEntityName(name);
  model->setAEMSupported(true);
  model->setConfigurations({std::make_shared<kelvane::AVB17221AEMConfiguration>()});
  model->updateDependentContent();
  return model;
}
