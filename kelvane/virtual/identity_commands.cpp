// Names and the association ID.

#include "kelvane/platform/eui64.h"
#include "kelvane/virtual/internal/aem_handling.h"

namespace kelvane {
namespace {

using aem::NameSlot;
using aem::Permission;

std::shared_ptr<AVB17221AEMModelObject> objectAt(AVB17221AEMEntity& model, const NameSlot& slot) {
  return model.objectOfType(slot.target.type, slot.target.index, slot.configurationIndex);
}

AECPStatus readName(AVB17221AEMEntity& model, const NameSlot& slot, OptionalString& name) {
  if (slot.target.type == DescriptorType::Entity) {
    if (slot.target.index != 0 || slot.nameIndex > NameSlot::kGroupName) return AECPStatus::BadArguments;
    name = slot.nameIndex == NameSlot::kGroupName ? model.groupName() : model.entityName();
    return AECPStatus::Success;
  }
  if (slot.nameIndex != NameSlot::kObjectName) return AECPStatus::BadArguments;
  const auto object = objectAt(model, slot);
  if (!object) return AECPStatus::NoSuchDescriptor;
  const auto named = std::dynamic_pointer_cast<AVB17221AEMNamedModelObject>(object);
  if (!named) return AECPStatus::BadArguments;
  name = named->objectName();
  return AECPStatus::Success;
}

AECPStatus rename(AVBVirtualEntity& entity, const NameSlot& slot, const OptionalString& name) {
  auto& model = *entity.entityModel();
  const auto object = objectAt(model, slot);
  if (!object) return AECPStatus::NoSuchDescriptor;
  const auto named = std::dynamic_pointer_cast<AVB17221AEMNamedModelObject>(object);
  if (!name || (!named && slot.target.type != DescriptorType::Entity)) return AECPStatus::BadArguments;

  const AECPStatus status =
      entity.setObjectOfType(slot.target.type, slot.target.index, slot.configurationIndex, *name, slot.nameIndex);
  if (status != AECPStatus::Success) return status;
  if (named) {
    named->setObjectName(name);
  } else if (slot.nameIndex == NameSlot::kObjectName) {
    model.setEntityName(name);
  } else if (slot.nameIndex == NameSlot::kGroupName) {
    model.setGroupName(name);
  }
  return status;
}

}  // namespace

aem::Response AVBVirtualEntity::handleSetNameCommand(const Command& command) {
  return aem::withPayload<aem::Name>(*this, command, Permission::BeforeLookup, [&](const aem::Name& request) {
    return aem::respond(command, rename(*this, request.slot, request.name));
  });
}

aem::Response AVBVirtualEntity::handleGetNameCommand(const Command& command) {
  return aem::withPayload<NameSlot>(*this, command, Permission::NotNeeded, [&](const NameSlot& slot) {
    aem::Name result{slot};
    const AECPStatus status = readName(*entityModel_, slot, result.name);
    return aem::respond(command, status, std::move(result));
  });
}

AECPStatus AVBVirtualEntity::setObjectOfType(DescriptorType, std::uint16_t, std::uint16_t, const std::string&,
                                             std::uint16_t) {
  return AECPStatus::NotSupported;
}

aem::Response AVBVirtualEntity::handleSetAssociationIDCommand(const Command& command) {
  return aem::withPayload<aem::AssociationID>(*this, command, Permission::BeforeLookup, [&](const auto& request) {
    auto& model = *entityModel_;
    if (!model.isAssociationIDSupported()) return aem::respond(command, AECPStatus::NotSupported);
    const AECPStatus status = setAssociationID(request.associationID);
    if (status != AECPStatus::Success) {
      return aem::respond(command, status,
                          aem::AssociationID{model.isAssociationIDValid() ? model.associationID() : 0});
    }
    model.setAssociationID(request.associationID);
    model.setAssociationIDValid(request.associationID != 0);
    advertiseAssociationID();
    return aem::respond(command, status);
  });
}

aem::Response AVBVirtualEntity::handleGetAssociationIDCommand(const Command& command) {
  const auto& model = *entityModel_;
  if (!model.isAssociationIDSupported()) return aem::respond(command, AECPStatus::NotSupported, aem::AssociationID{});
  return aem::respond(command, AECPStatus::Success,
                      aem::AssociationID{model.isAssociationIDValid() ? model.associationID() : AVBNullEUI64});
}

AECPStatus AVBVirtualEntity::setAssociationID(std::uint64_t) {
  return entityModel_->isAssociationIDSupported() ? AECPStatus::Success : AECPStatus::NotSupported;
}

}  // namespace kelvane
