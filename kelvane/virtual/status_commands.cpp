// What the entity knows of the network: GET_AVB_INFO, GET_AS_PATH and GET_COUNTERS.

#include <bit>
#include <functional>

#include "kelvane/interface/gptp_port.h"
#include "kelvane/interface/msrp_domain.h"
#include "kelvane/model/topology/avb_interface.h"
#include "kelvane/model/topology/clock_source.h"
#include "kelvane/model/topology/stream.h"
#include "kelvane/virtual/internal/aem_handling.h"
#include "kelvane/virtual/internal/entity_services.h"

namespace kelvane {
namespace {

using aem::Command;
using aem::Permission;
using CounterBlock = AVBVirtualEntity::CounterBlock;

// Without a link-layer port the delay and the AS-capable flag keep their initial values, while the
// grandmaster and domain are still reported.
void describeTimeSync(const AVBVirtualEntity& entity, const AVB17221AEMAVBInterface& descriptor, aem::AVBInfo& info) {
  info.grandmasterID = CNgPTPManager::sharedgPTPManager().systemDomain().grandmasterIdentity();
  info.domainNumber = descriptor.domainNumber();
  info.flags |= aem::AVBInfo::kGPTPEnabled;
  if (const auto port = serviceOf(entity, &AVBInterface::linkLayerPort)) {
    info.propagationDelay = port->propagationDelay();
    if (port->isASCapable()) info.flags |= aem::AVBInfo::kASCapable;
  }
}

void describeReservation(const AVBVirtualEntity& entity, aem::AVBInfo& info) {
  const auto domain = serviceOf(entity, &AVBInterface::msrpDomain);
  if (!domain) return;
  for (const auto& entry : domain->msrpDomainInformation()) {
    // Entries beyond the limit are left out of the answer; those that come first are kept.
    if (info.mappings.size() == aem::AVBInfo::kMaximumMappings) break;
    info.mappings.push_back({entry.trafficClass(), entry.priorityCodePoint(), entry.vlanID()});
  }
}

// The counter hooks leave their words in network order. On a little-endian host the bytes 00 00 00
// 05 read as 0x05000000, and the swap makes that 5.
std::uint32_t fromNetworkOrder(std::uint32_t word) {
  return std::endian::native == std::endian::big ? word : std::byteswap(word);
}

// Answers with what `hook(counters, validFlags)` fills in.
template <class Hook>
aem::Response respondWithCounters(const Command& command, aem::Target target, Hook hook) {
  // The hook writes straight into the answer's counters and valid flags.
  aem::Counters result{target};
  const AECPStatus status = hook(result.counters, result.valid);
  // A failed hook is answered with the bare status, so anything it had already filled in is
  // discarded.
  if (status != AECPStatus::Success) return aem::respond(command, status);
  // The flags need the same conversion as the counters; a hook has to write both in network order.
  result.valid = fromNetworkOrder(result.valid);
  std::ranges::transform(result.counters, result.counters.begin(), fromNetworkOrder);
  return aem::respond(command, status, result);
}

// `Object` is deduced from the hook, so the descriptor type tested by the caller has to belong to
// the class that the hook takes.
template <class Object>
aem::Response countersOfDescriptor(AVBVirtualEntity& entity, const Command& command, aem::Target target,
                                   AECPStatus (AVBVirtualEntity::*hook)(Object&, CounterBlock, std::uint32_t&)) {
  const auto object = aem::currentObject<Object>(entity, target);
  if (!object) return aem::respond(command, AECPStatus::NoSuchDescriptor);
  // `std::ref` hands the hook the descriptor itself and not a copy, and `object` keeps it alive
  // until the hook has returned.
  return respondWithCounters(command, target, std::bind_front(hook, &entity, std::ref(*object)));
}

}  // namespace

aem::Response AVBVirtualEntity::handleGetAVBInfoCommand(const Command& command) {
  // A short command is not refused for its length: missing bytes count as zeros, and the target
  // read this way is returned even with an error.
  aem::AVBInfo info{aem::decodePadded<aem::Target>(command)};
  if (info.target.type != DescriptorType::AVBInterface) return aem::respond(command, AECPStatus::BadArguments, info);
  const auto descriptor = aem::currentObject<AVB17221AEMAVBInterface>(*this, info.target);
  if (!descriptor) return aem::respond(command, AECPStatus::NoSuchDescriptor, info);

  // The two halves are independent, so an interface that supports only one protocol leaves the
  // other's fields at their initial values.
  if (descriptor->isGPTPSupported()) describeTimeSync(*this, *descriptor, info);
  if (descriptor->isSRPSupported()) describeReservation(*this, info);
  return aem::respond(command, AECPStatus::Success, std::move(info));
}

aem::Response AVBVirtualEntity::handleGetASPathCommand(const Command& command) {
  return aem::withPayload<aem::ASPathQuery>(*this, command, Permission::NotNeeded, [&](const auto& query) {
    // Interface 0 is the only one answered for, and no descriptor is looked up.
    if (query.interfaceIndex != 0) return aem::respond(command, AECPStatus::NoSuchDescriptor);
    auto path = CNgPTPManager::sharedgPTPManager().systemDomain().gptpPath();
    // Can only shorten the path: one within the limit keeps its length, a longer one loses its
    // tail.
    path.resize(std::min(path.size(), aem::ASPath::kMaximumLength));
    return aem::respond(command, AECPStatus::Success, aem::ASPath{query.interfaceIndex, std::move(path)});
  });
}

aem::Response AVBVirtualEntity::handleGetCountersCommand(const Command& command) {
  return aem::withPayload<aem::Target>(*this, command, Permission::NotNeeded, [&](aem::Target target) {
    switch (target.type) {
      case DescriptorType::Entity:
        // The entity is answered for without a descriptor lookup, so its index has to be tested
        // here; only 0 exists.
        if (target.index != 0) return aem::respond(command, AECPStatus::NoSuchDescriptor);
        return respondWithCounters(command, target, std::bind_front(&AVBVirtualEntity::getEntityCounters, this));
      case DescriptorType::StreamInput:
        return countersOfDescriptor(*this, command, target, &AVBVirtualEntity::getStream);
      case DescriptorType::AVBInterface:
        return countersOfDescriptor(*this, command, target, &AVBVirtualEntity::getAVBInterface);
      case DescriptorType::ClockSource:
        return countersOfDescriptor(*this, command, target, &AVBVirtualEntity::getClockSource);
      // Types without a counter hook are refused as bad arguments, not as missing descriptors.
      default:
        return aem::respond(command, AECPStatus::BadArguments);
    }
  });
}

// Like the three below, supplies no counters; the controller gets NotSupported and no counter
// block.
AECPStatus AVBVirtualEntity::getEntityCounters(CounterBlock, std::uint32_t&) { return AECPStatus::NotSupported; }

AECPStatus AVBVirtualEntity::getAVBInterface(AVB17221AEMAVBInterface&, CounterBlock, std::uint32_t&) {
  return AECPStatus::NotSupported;
}

AECPStatus AVBVirtualEntity::getClockSource(AVB17221AEMClockSource&, CounterBlock, std::uint32_t&) {
  return AECPStatus::NotSupported;
}

AECPStatus AVBVirtualEntity::getStream(AVB17221AEMStream&, CounterBlock, std::uint32_t&) {
  return AECPStatus::NotSupported;
}

}  // namespace kelvane
