#include "kelvane/model/makers/local_model_maker.h"

#include <limits>
#include <set>

#include "kelvane/model/makers/internal/twin_support.h"
#include "kelvane/model/topology/avb_interface.h"
#include "kelvane/platform/internal/immortal.h"
#include "kelvane/platform/localization.h"

namespace kelvane {
namespace {

constexpr const char* kDefaultTag = "QLM";
constexpr std::size_t kMaximumClockDomainEntries = 262'144;

Observed<OptionalString>& modelNameTag() {
  static const Immortal<Observed<OptionalString>> tag;
  return *tag;
}

std::string modelNameFor(const AVB17221AEMEntity& remote) {
  const std::string language = preferredLanguages().front();
  return twin::fitted(formatted("%s:%s:%s", AVB17221AEMModelMaker::systemModelID().c_str(),
                                modelNameTag().value().value_or(kDefaultTag).c_str(),
                                orNull(remote.localizedModelNameForLanguages({&language, 1}))));
}

std::shared_ptr<AVB17221AEMAVBInterface> interfaceWithAddress(const AVB17221AEMConfiguration& configuration,
                                                              const std::optional<AVBMACAddress>& address) {
  if (!address) return nullptr;
  for (const auto& interface : configuration.avbInterfaces()) {
    if (interface && interface->macAddress() == address) return interface;
  }
  return nullptr;
}

}  // namespace

void AVB17221AEMLocalModelMaker::setLocalModelMakerModelName(OptionalString tag) {
  modelNameTag().setValue(std::move(tag));
}

LocalModel AVB17221AEMLocalModelMaker::localEntityModelForEntityModel(
    const std::shared_ptr<AVB17221AEMEntity>& remote, AVBInterface& interface,
    const std::optional<AVBMACAddress>& remoteMACAddress) {
  return AVB17221AEMLocalModelMaker().buildLocalEntityModelForEntityModel(remote, interface, remoteMACAddress);
}

LocalModel AVB17221AEMLocalModelMaker::buildLocalEntityModelForEntityModel(
    const std::shared_ptr<AVB17221AEMEntity>& remote, AVBInterface& interface,
    const std::optional<AVBMACAddress>& remoteMACAddress) {
  descriptorCounts_.clear();
  OldNewMappings links;
  const auto local = entity();
  links.add(remote, local);
  local->setGeneralControllerIgnore(true);
  local->setEntityName(remote->entityName());
  local->setSerialNumber(remote->serialNumber());
  setVendorName(std::string(kDefaultVendorName));
  setModelName(modelNameFor(*remote));

  std::vector<Configuration> configurations;
  std::set<std::uint16_t> seen;  // Of several configurations with one index, only the first can be addressed.
  for (const auto& original : twin::only<AVB17221AEMConfiguration>(remote->configurations())) {
    const auto facing = interfaceWithAddress(*original, remoteMACAddress);
    if (!seen.insert(original->descriptorIndex()).second || !facing) continue;
    if (original->descriptorIndex() == remote->currentConfiguration()) {
      local->setCurrentConfiguration(static_cast<std::uint16_t>(configurations.size()));
    }
    configurations.push_back(configurationFor(original, facing, *local, interface, links));
    configurations.back()->setParent(local);
  }
  local->setConfigurations(configurations);

  const auto passOver = [&](const Configuration& configuration, const ModelMappings& mappings) {
    return Reconciliation{*configuration, links.originalOf(*configuration)->descriptorIndex(), mappings, links};
  };
  local->renumber();
  const ModelMappings working = links.localToRemoteMappings();
  for (const auto& configuration : configurations) reconcile(passOver(configuration, working));

  // What was dropped has left gaps, and the clock domains need the indexes that their sources end up with.
  local->renumber();
  ModelMappings mappings = links.localToRemoteMappings();
  std::size_t room = kMaximumClockDomainEntries;
  for (const auto& configuration : configurations) {
    for (const auto& domain : configuration->clockDomains()) {
      processClockDomain(*domain, passOver(configuration, mappings), room);
    }
  }
  return {local, std::move(mappings)};
}

// The order of these steps fixes every string reference of the twin.
AVB17221AEMLocalModelMaker::Configuration AVB17221AEMLocalModelMaker::configurationFor(
    const Configuration& remote, const std::shared_ptr<AVB17221AEMAVBInterface>& facing,
    const AVB17221AEMEntity& entity, AVBInterface& interface, OldNewMappings& links) {
  std::erase_if(descriptorCounts_, [](const auto& count) { return count.first != DescriptorType::ClockSource; });
  mergedInputClusters_ = mergedOutputClusters_ = 0;
  resetLocalizedStrings();
  addVendorAndModelToStrings();

  auto local = std::make_shared<AVB17221AEMConfiguration>();
  nameAfter(*local, *remote);
  links.add(remote, local);
  links.add(facing, addInterface(local, interface));
  addLogos(local);
  addUnits(local, *remote, links);
  addStreams(local, *remote, facing->descriptorIndex(), links);
  addClockDomains(local, *remote, links);
  addClockSources(local, *remote, entity.entityName(), links);
  addLocale(local);
  return local;
}

bool AVB17221AEMLocalModelMaker::hasIndexLeft(DescriptorType type) const {
  const auto count = descriptorCounts_.find(type);
  return count == descriptorCounts_.end() || count->second < std::numeric_limits<std::uint16_t>::max();
}

bool AVB17221AEMLocalModelMaker::claimIndex(DescriptorType type) {
  if (!hasIndexLeft(type)) return false;
  ++descriptorCounts_[type];
  return true;
}

void AVB17221AEMLocalModelMaker::nameAfter(AVB17221AEMNamedModelObject& twin,
                                           const AVB17221AEMNamedModelObject& remote) {
  twin.setLocalizedDescription(addLocalizedString(remote.localizedObjectName()));
}

}  // namespace kelvane
