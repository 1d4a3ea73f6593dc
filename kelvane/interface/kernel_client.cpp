/*
 * Takes a driver client through its life. Starting up makes the queue, finds the service, connects
 * if the subclass needs it, lets the subclass finish opening and then watches for termination; the
 * first step that fails ends the attempt. The owning interface is held weakly and behind a mutex,
 * so a client does not keep it alive and its owner can be changed from another thread.
 */
#include "kelvane/interface/kernel_client.h"

#include <stdexcept>
#include <utility>

#include "kelvane/interface/interface.h"
#include "kelvane/platform/text.h"

namespace kelvane {

std::string requireInterfaceName(std::string name) {
  if (name.empty()) throw std::invalid_argument("interface name must be specified");
  return name;
}

KernelClient::KernelClient(Key key, std::string interfaceName)
    : Managed(key), interfaceName_(requireInterfaceName(std::move(interfaceName))) {}

// A null interface becomes an empty name, which the delegated constructor rejects by throwing.
KernelClient::KernelClient(Key key, const std::shared_ptr<AVBInterface>& interface)
    : KernelClient(key, interface ? interface->interfaceName() : std::string()) {
  interface_ = interface;
}

std::shared_ptr<AVBInterface> KernelClient::interface() const {
  const std::lock_guard lock(interfaceMutex_);
  return interface_.lock();
}

void KernelClient::setInterface(const std::shared_ptr<AVBInterface>& interface) {
  const std::lock_guard lock(interfaceMutex_);
  interface_ = interface;
}

bool KernelClient::startUp() {
  // Comes first because the callbacks registered in `didOpen()` and the termination watch are
  // delivered on this queue.
  callbackQueue_ = makeCallbackQueue();
  service_ = findService(matchingDictionary());
  if (!service_) return false;
  if (needsConnection()) {
    auto connection = Connection::open(service_);
    if (!connection) return false;
    connection_ = std::move(*connection);
  }
  if (!didOpen()) return false;

  // Held weakly because the client owns this notification: a strong reference here would be a
  // cycle that keeps the client alive.
  termination_ = Notification::onInterest(service_, callbackQueue(), weakly([this](ServiceMessage message) {
                                            if (message == ServiceMessage::Terminated) serviceTerminated();
                                          }));
  return true;
}

void KernelClient::shutDown() {
  termination_ = {};
  connection_.close();
}

std::string KernelClient::queueLabel(std::string_view role) const {
  std::string label = "varnuco.Kelvane." + className(typeid(*this)) + "." + interfaceName_;
  if (!role.empty()) label.append(".").append(role);
  return label;
}

}  // namespace kelvane
