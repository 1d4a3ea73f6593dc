#include "kelvane/model/makers/model_mapping.h"

#include <utility>

namespace kelvane {
namespace {

using Place = ModelMappings::Place;

std::span<const Place> find(const ModelMappings::Table& table, const Place& place) {
  const auto row = table.find(place);
  return row == table.end() ? std::span<const Place>() : row->second;
}

ModelMappings::TextTable withTextKeys(const ModelMappings::Table& table) {
  ModelMappings::TextTable texts;
  for (const auto& [place, counterparts] : table) texts.emplace(place.key(), counterparts);
  return texts;
}

}  // namespace

Place AVB17221AEMLocalRemoteMapping::of(const AVB17221AEMModelObject& object) {
  return {object.configurationIndex(), object.descriptorType(), object.descriptorIndex()};
}

std::string AVB17221AEMLocalRemoteMapping::key() const {
  return formatted("0x%04hx:0x%04hx:0x%04hx", configurationIndex, std::to_underlying(descriptorType), descriptorIndex);
}

std::string AVB17221AEMLocalRemoteMapping::description() const {
  return formatted("<%s(%p) configurationIndex: 0x%04hx descriptorType: 0x%04hx descriptorIndex: 0x%04hx>",
                   className(typeid(*this)).c_str(), static_cast<const void*>(this), configurationIndex,
                   std::to_underlying(descriptorType), descriptorIndex);
}

void ModelMappings::add(const Place& remote, const Place& local) {
  localToRemote_[local].push_back(remote);
  remoteToLocal_[remote].push_back(local);
}

std::span<const Place> ModelMappings::localFor(const Place& remote) const { return find(remoteToLocal_, remote); }

std::span<const Place> ModelMappings::remoteFor(const Place& local) const { return find(localToRemote_, local); }

ModelMappings::Dictionary ModelMappings::dictionary() const {
  Dictionary tables;
  tables.emplace(AVB17221AEMLocalModelMakerLocalToRemoteKey, withTextKeys(localToRemote_));
  tables.emplace(AVB17221AEMLocalModelMakerRemoteToLocalKey, withTextKeys(remoteToLocal_));
  return tables;
}

void OldNewMappings::add(Object original, Object local) {
  positionsByTwin_[local.get()].push_back(links_.size());
  links_.push_back({std::move(original), std::move(local)});
}

void OldNewMappings::removeMappingForObject(const AVB17221AEMModelObject& local) {
  const auto positions = positionsByTwin_.extract(&local);
  if (!positions) return;
  for (const std::size_t position : positions.mapped()) links_[position] = {};
}

OldNewMappings::Object OldNewMappings::originalOf(const AVB17221AEMModelObject& local) const {
  const auto positions = positionsByTwin_.find(&local);
  return positions == positionsByTwin_.end() ? nullptr : links_[positions->second.front()].originalObject;
}

ModelMappings OldNewMappings::localToRemoteMappings() const {
  ModelMappings mappings;
  for (const auto& [original, local] : links_) {
    if (local) mappings.add(Place::of(*original), Place::of(*local));
  }
  return mappings;
}

}  // namespace kelvane
