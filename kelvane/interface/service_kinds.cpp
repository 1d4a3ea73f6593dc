// The ten services of an interface.

#include "kelvane/interface/gptp_port.h"
#include "kelvane/interface/internal/service_slot.h"
#include "kelvane/interface/maap.h"
#include "kelvane/interface/msrp_domain.h"
#include "kelvane/interface/msrp_listener.h"
#include "kelvane/interface/msrp_talker.h"
#include "kelvane/interface/mvrp.h"
#include "kelvane/interface/nub.h"
#include "kelvane/interface/streaming_manager.h"
#include "kelvane/protocol/acmp_interface.h"
#include "kelvane/protocol/aecp_interface.h"
#include "kelvane/protocol/entity_discovery.h"

namespace kelvane {
namespace {

using Delegate = AVBInterfaceDelegate;
using Object = ServiceKind::Object;
using Interface = ServiceKind::Interface;
using Requests = ServiceKind::Requests;
using enum ServiceSlotID;

// Wraps one AVBNub method as a plain function, which the constexpr request pairs below can hold.
// False stands for a missing nub as well as a refused request. The call can block, since
// sharedNub() may have to load the nub first.
template <auto Request>
bool askNub(std::string_view name) {
  const auto nub = AVBNub::sharedNub();
  return nub && (*nub.*Request)(name).has_value();
}

// The counterpart for the gPTP port, whose requests go to the system domain and not through the
// nub.
template <auto Request>
bool askDomain(std::string_view name) {
  return (CNgPTPManager::sharedgPTPManager().systemDomain().*Request)(name).has_value();
}

constexpr Requests kAVBClient{askNub<&AVBNub::addAVBClientToInterfaceNamed>,
                              askNub<&AVBNub::removeAVBClientFromInterfaceNamed>};
constexpr Requests kMVRP{askNub<&AVBNub::addMVRPClientToInterfaceNamed>,
                         askNub<&AVBNub::removeMVRPClientFromInterfaceNamed>};
// Shared by the domain, listener and talker rows. Each slot sends its own add and remove, and the
// requests are counted: after three adds, two removes still leave the service attached.
constexpr Requests kMSRP{askNub<&AVBNub::addMSRPClientToInterfaceNamed>,
                         askNub<&AVBNub::removeMSRPClientFromInterfaceNamed>};
constexpr Requests kADP{askNub<&AVBNub::add17221ADPServiceToInterfaceNamed>,
                        askNub<&AVBNub::remove17221ADPServiceFromInterfaceNamed>};
constexpr Requests kGPTP{askDomain<&CNgPTPDomain::addLinkLayerPortOnInterfaceNamed>,
                         askDomain<&CNgPTPDomain::removeLinkLayerPortFromInterfaceNamed>};
constexpr Requests kAECP{askNub<&AVBNub::add17221AECPServiceToInterfaceNamed>,
                         askNub<&AVBNub::remove17221AECPServiceFromInterfaceNamed>};
constexpr Requests kACMP{askNub<&AVBNub::add17221ACMPServiceToInterfaceNamed>,
                         askNub<&AVBNub::remove17221ACMPServiceFromInterfaceNamed>};
constexpr Requests kMAAP{askNub<&AVBNub::add1722MAAPServiceToInterfaceNamed>,
                         askNub<&AVBNub::remove1722MAAPServiceFromInterfaceNamed>};

// The unchecked cast holds because kind() uses the same Service here and in create. ServiceSlot
// sends didAdd to the delegate and to the virtual entities, but didRemove to the delegate alone,
// hence the two receiver types.
template <class Service, auto Message, class Receiver>
void announce(Receiver& receiver, const Object& object, const Interface& interface) {
  (receiver.*Message)(std::static_pointer_cast<Service>(object), interface);
}

// Lets ServiceSlot::get() return an ending object to code that runs in that object's own callback,
// instead of making it wait on the slot's queue. The object must not be null.
template <class Service>
bool isCallingBack(const Object& object) {
  if constexpr (std::derived_from<Service, KernelClient>) {
    return static_cast<const Service*>(object.get())->callbackQueue().isCurrent();
  } else {
    return false;  // The link-layer port calls no client back.
  }
}

template <class Service, auto DidAdd, auto DidRemove>
constexpr ServiceKind kind(ServiceSlotID slot, const char* queueRole, const char* title, Requests requests) {
  // Designated initialisers have to keep the order in which ServiceKind declares its fields. The
  // exclusive flag is true for the streaming manager alone: its slot gives up when the attach
  // request is refused, and detaches when its object is dropped.
  return {.slot = slot,
          .queueRole = queueRole,
          .title = title,
          .requests = requests,
          .matchingDictionary = &Service::ksregMatchingDictionaryForInterfaceName,
          .create = [](const Interface& interface) -> Object {
            // Stored as a pointer to Service, the type that announce and isCallingBack cast back
            // to.
            return std::shared_ptr<Service>(Service::create(interface));
          },
          .isCallingBack = isCallingBack<Service>,
          .didAdd = announce<Service, DidAdd, AVBInterfaceListener>,
          .didRemove = announce<Service, DidRemove, Delegate>,
          .exclusive = std::is_same_v<Service, AVBInterfaceStreamingManager>};
}

// The titles end up in the log, as in "Failed to initialise MVRP for en0 after 50 retries", and
// the role strings go into making the slots' queues.
constexpr ServiceKind kKinds[] = {
    kind<AVBInterfaceStreamingManager, &Delegate::didAddInterfaceStreamingManager,
         &Delegate::didRemoveInterfaceStreamingManager>(StreamingManager, "streamingmanager", "streaming manager",
                                                        kAVBClient),
    kind<AVBMVRP, &Delegate::didAddMVRP, &Delegate::didRemoveMVRP>(MVRP, "mvrp", "MVRP", kMVRP),
    kind<AVBMSRPDomain, &Delegate::didAddMSRPDomain, &Delegate::didRemoveMSRPDomain>(MSRPDomain, "msrpdomain",
                                                                                     "MSRP domain", kMSRP),
    kind<AVBMSRPListener, &Delegate::didAddMSRPListener, &Delegate::didRemoveMSRPListener>(MSRPListener, "msrplistener",
                                                                                           "MSRP Listener", kMSRP),
    kind<AVBMSRPTalker, &Delegate::didAddMSRPTalker, &Delegate::didRemoveMSRPTalker>(MSRPTalker, "msrptalker",
                                                                                     "MSRP Talker", kMSRP),
    kind<AVB17221EntityDiscovery, &Delegate::didAddEntityDiscovery, &Delegate::didRemoveEntityDiscovery>(
        EntityDiscovery, "entitydiscovery", "Entity discovery", kADP),
    kind<AVBgPTPEthernetPort, &Delegate::didAddLinkLayerPort, &Delegate::didRemoveLinkLayerPort>(
        LinkLayerPort, "chronel", "gPTP", kGPTP),
    kind<AVB17221AECPInterface, &Delegate::didAddAECP, &Delegate::didRemoveAECP>(AECP, "aecp", "AECP", kAECP),
    kind<AVB17221ACMPInterface, &Delegate::didAddACMP, &Delegate::didRemoveACMP>(ACMP, "acmp", "ACMP", kACMP),
    kind<AVB1722MAAP, &Delegate::didAddMAAP, &Delegate::didRemoveMAAP>(MAAP, "maap", "MAAP", kMAAP),
};

// Each row in the place of its slot, and one for every slot.
constexpr bool isIndexedBySlot() {
  for (std::size_t i = 0; i < std::size(kKinds); ++i) {
    if (kKinds[i].slot != static_cast<ServiceSlotID>(i)) return false;
  }
  // With MAAP at 9 this asks for 9 + 1 = 10 rows. A slot added after MAAP has to take its place in
  // this line, or a missing row would go unnoticed.
  return std::size(kKinds) == static_cast<std::size_t>(MAAP) + 1;
}
static_assert(isIndexedBySlot());

}  // namespace

// The rows are static, so the span stays valid for the life of the program.
std::span<const ServiceKind> serviceKinds() { return kKinds; }

}  // namespace kelvane
