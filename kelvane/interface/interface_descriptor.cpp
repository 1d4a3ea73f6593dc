// How an `AVBInterface` appears in an entity model.

#include "kelvane/interface/gptp_port.h"
#include "kelvane/interface/interface.h"
#include "kelvane/model/topology/avb_interface.h"

namespace kelvane {
namespace {

// The gPTP data set that a host advertises.
constexpr std::uint8_t kPriority1 = 248;
constexpr std::uint8_t kClockClass = 248;
constexpr std::uint16_t kOffsetScaledLogVariance = 0x436A;
constexpr std::uint8_t kClockAccuracy = 239;
constexpr std::uint8_t kPriority2 = 239;
constexpr std::int8_t kLogSyncInterval = -3;  // Announce and peer delay messages go once a second: logarithm 0.

}  // namespace

std::shared_ptr<AVB17221AEMAVBInterface> AVBInterface::avbInterfaceDescriptor() {
  const auto port = linkLayerPort();  // First, since the domain follows ptp4l only while it has a port.

  auto descriptor = std::make_shared<AVB17221AEMAVBInterface>();
  descriptor->setObjectName(localizedDisplayName());
  descriptor->setMacAddress(macAddress());
  descriptor->setClockIdentity(CNgPTPManager::sharedgPTPManager().systemDomain().clockIdentity());
  descriptor->setPriority1(kPriority1);
  descriptor->setClockClass(kClockClass);
  descriptor->setOffsetScaledLogVariance(kOffsetScaledLogVariance);
  descriptor->setClockAccuracy(kClockAccuracy);
  descriptor->setPriority2(kPriority2);
  descriptor->setLogSyncInterval(kLogSyncInterval);
  descriptor->setPortNumber(port ? port->portNumber() : 0);
  descriptor->setGPTPGrandmasterCapable(true);
  descriptor->setGPTPSupported(true);
  descriptor->setSrpSupported(true);
  return descriptor;
}

}  // namespace kelvane
