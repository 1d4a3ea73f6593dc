#include "kelvane/platform/driver/attachments.h"

#include "kelvane/platform/abi/network.h"
#include "kelvane/platform/driver/adp_service.h"
#include "kelvane/platform/driver/control_service.h"
#include "kelvane/platform/driver/reservation_services.h"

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
      {AddMAAPService, RemoveMAAPService, abi::kWantsMAAPKey, attachMAAP},
      {AddMVRPClient, RemoveMVRPClient, abi::kWantsMVRPKey, attachMVRP},
      {AddMSRPClient, RemoveMSRPClient, abi::kWantsMSRPKey, attachMSRP},
      {.add = AddAVBClient, .remove = RemoveAVBClient, .attach = attachStreamManager, .standsWhenRefused = false},
  };
  return kAttachments;
}

}  // namespace kelvane::driver
