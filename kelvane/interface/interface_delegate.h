#pragma once

#include <memory>

namespace kelvane {

class AVB17221ACMPInterface;
class AVB17221AECPInterface;
class AVB17221EntityDiscovery;
class AVB1722MAAP;
class AVBInterface;
class AVBInterfaceStreamingManager;
class AVBMSRPDomain;
class AVBMSRPListener;
class AVBMSRPTalker;
class AVBMVRP;
class AVBgPTPEthernetPort;

/// Hears of every service object that an interface creates: what a virtual entity is to the interface it is
/// published on.
///
/// Each call comes on the queue of the service that it names, right after the interface has stored the object.
class AVBInterfaceListener {
 public:
  virtual ~AVBInterfaceListener() = default;

  virtual void didAddMVRP(const std::shared_ptr<AVBMVRP>&, const std::shared_ptr<AVBInterface>&) {}
  virtual void didAddMSRPDomain(const std::shared_ptr<AVBMSRPDomain>&, const std::shared_ptr<AVBInterface>&) {}
  virtual void didAddMSRPListener(const std::shared_ptr<AVBMSRPListener>&, const std::shared_ptr<AVBInterface>&) {}
  virtual void didAddMSRPTalker(const std::shared_ptr<AVBMSRPTalker>&, const std::shared_ptr<AVBInterface>&) {}
  virtual void didAddEntityDiscovery(const std::shared_ptr<AVB17221EntityDiscovery>&,
                                     const std::shared_ptr<AVBInterface>&) {}
  virtual void didAddAECP(const std::shared_ptr<AVB17221AECPInterface>&, const std::shared_ptr<AVBInterface>&) {}
  virtual void didAddACMP(const std::shared_ptr<AVB17221ACMPInterface>&, const std::shared_ptr<AVBInterface>&) {}
  virtual void didAddMAAP(const std::shared_ptr<AVB1722MAAP>&, const std::shared_ptr<AVBInterface>&) {}
  virtual void didAddLinkLayerPort(const std::shared_ptr<AVBgPTPEthernetPort>&, const std::shared_ptr<AVBInterface>&) {}
  virtual void didAddInterfaceStreamingManager(const std::shared_ptr<AVBInterfaceStreamingManager>&,
                                               const std::shared_ptr<AVBInterface>&) {}
};

/// The one party that also hears of an interface's losses. It hears of a new service before any virtual entity does.
///
/// A removal comes on the queue of the service that it names, once the driver has terminated the service and before
/// the interface drops the object. Nothing is reported when the interface itself is released.
class AVBInterfaceDelegate : public AVBInterfaceListener {
 public:
  virtual void didRemoveMVRP(const std::shared_ptr<AVBMVRP>&, const std::shared_ptr<AVBInterface>&) {}
  virtual void didRemoveMSRPDomain(const std::shared_ptr<AVBMSRPDomain>&, const std::shared_ptr<AVBInterface>&) {}
  virtual void didRemoveMSRPListener(const std::shared_ptr<AVBMSRPListener>&, const std::shared_ptr<AVBInterface>&) {}
  virtual void didRemoveMSRPTalker(const std::shared_ptr<AVBMSRPTalker>&, const std::shared_ptr<AVBInterface>&) {}
  virtual void didRemoveEntityDiscovery(const std::shared_ptr<AVB17221EntityDiscovery>&,
                                        const std::shared_ptr<AVBInterface>&) {}
  virtual void didRemoveAECP(const std::shared_ptr<AVB17221AECPInterface>&, const std::shared_ptr<AVBInterface>&) {}
  virtual void didRemoveACMP(const std::shared_ptr<AVB17221ACMPInterface>&, const std::shared_ptr<AVBInterface>&) {}
  virtual void didRemoveMAAP(const std::shared_ptr<AVB1722MAAP>&, const std::shared_ptr<AVBInterface>&) {}
  virtual void didRemoveLinkLayerPort(const std::shared_ptr<AVBgPTPEthernetPort>&,
                                      const std::shared_ptr<AVBInterface>&) {}
  virtual void didRemoveInterfaceStreamingManager(const std::shared_ptr<AVBInterfaceStreamingManager>&,
                                                  const std::shared_ptr<AVBInterface>&) {}

  /// The interface's network controller has gone. Comes on the interface's notifications queue.
  virtual void didTerminateControllerForInterface(const std::shared_ptr<AVBInterface>&) {}
};

}  // namespace kelvane
