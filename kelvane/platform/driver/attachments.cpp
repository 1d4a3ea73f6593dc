#include "kelvane/platform/driver/attachments.h"

#include "kelvane/platform/abi/network.h"
#include "kelvane/platform/driver/adp_service.h"
#include "kelvane/platform/driver/control_service.h"

namespace kelvane::driver {

std::span<const Attachment> attachments() {
  using enum abi::NubSelector;
  static constexpr Attachment kAttachments[] = {
      // Discovery
      {AddADPService, RemoveADPService, abi::kWantsADPKey, attachADP},
      // Control
      {AddAECPService, RemoveAECPService, abi::kWantsAECPKey, attachAECP},
      {AddACMPService, RemoveACMPService, abi::kWantsACMPKey, attachACMP},
      // Reservation and streams
      {AddMAAPService, RemoveMAAPService, abi::kWantsMAAPKey, nullptr},
      {AddMVRPClient, RemoveMVRPClient, abi::kWantsMVRPKey, nullptr},
      {AddMSRPClient, RemoveMSRPClient, abi::kWantsMSRPKey, nullptr},
      {AddAVBClient, RemoveAVBClient, {}, nullptr},
  };
  return kAttachments;
}

}  // namespace kelvane::driver
