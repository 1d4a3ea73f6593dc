/*
 * Finds, loads and talks to the driver's nub. sharedNub() keeps one connection for the process and
 * gets it from avbNub(), which tries create() and, while that fails, alternates load requests with
 * new tries. Loading sets a property on the resources service, or goes through the loader service
 * when this process lacks the privilege. Interface requests share one helper that checks the name;
 * ID requests go straight to the connection. Handlers that wait for the nub are kept apart on a
 * queue of their own, and waiting does not itself load the nub.
 */
#include "kelvane/interface/nub.h"

#include <utility>
#include <vector>

#include "kelvane/interface/diagnostic_text.h"
#include "kelvane/platform/abi/internal/nub.h"
#include "kelvane/platform/internal/immortal.h"
#include "kelvane/platform/local_services.h"
#include "kelvane/platform/log.h"
#include "kelvane/platform/semaphore.h"
#include "kelvane/platform/text.h"

namespace kelvane {
namespace {

using namespace std::chrono_literals;
using enum abi::NubSelector;

constexpr int kLoadAttempts = 10;
constexpr Duration kLoadInterval = 10ms;
constexpr Duration kLoaderTimeout = 100ms;

// An empty name fails here and never reaches the driver. Any other name travels as the single
// scalar of the call, so the add and remove methods differ only in their selector.
Result<> requestForInterface(const Connection& connection, abi::NubSelector selector, std::string_view name) {
  if (name.empty()) return failure(KSReturn::BadArgument);
  return toResult(connection.call(selector, {abi::interfaceNameScalar(name)}));
}

// Neither the loader's answer nor a timeout is reported: avbNub() learns whether the load worked
// by trying create() again.
void askLoader() {
  const auto loader = LocalServiceConnection<OSTServiceProtocol>(abi::kLoaderServiceName).proxy();
  if (!loader) return;
  const auto answered = std::make_shared<Semaphore>();  // The answer may come after the wait has ended.
  loader->startService(abi::kLoaderNubName, [answered](bool) { answered->signal(); });
  std::ignore = answered->waitFor(kLoaderTimeout);
}

// Keeps handlers until the nub has been seen.
class ArrivalWatch {
 public:
  void add(Task handler) {
    // The bare this pointer relies on the watch being kept for good by notifyWhenNubIsAvailable().
    queue_.async([this, handler = std::move(handler)]() mutable {
      waiting_.push_back(std::move(handler));
      // A drain that yields something means that a nub has matched already, so the handler need
      // not wait for a callback. Once available_ is set, a late handler runs without a drain.
      if (available_ || !notification_.drain().empty()) nubArrived();
    });
  }

 private:
  void nubArrived() {
    available_ = true;
    // The list is emptied before the handlers run, so a second arrival cannot run them again.
    for (Task& handler : std::exchange(waiting_, {})) handler();
  }

  const Queue queue_{"varnuco.Kelvane.AVBNub.notification"};  // Guards the rest.
  const Notification notification_ =
      Notification::onMatched(matching(abi::kNubClass), queue_, [this](const ServiceHandle&) { nubArrived(); });
  std::vector<Task> waiting_;
  bool available_ = false;
};

}  // namespace

std::shared_ptr<AVBNub> AVBNub::sharedNub() {
  static const Immortal<Queue> queue("varnuco.Kelvane.AVBNub.shared");
  static const Immortal<std::shared_ptr<AVBNub>> shared;  // Guarded by the queue.
  return queue->sync([] {
    // The load retries run inside the sync, so concurrent callers wait and then share the one
    // connection. If loading fails, null is stored and each waiting caller starts a round of its
    // own.
    if (!*shared || (*shared)->connection().service().isTerminated()) *shared = avbNub();
    return *shared;
  });
}

std::shared_ptr<AVBNub> AVBNub::avbNub() {
  auto nub = create();
  // If the nub never appears, this makes 11 tries to open it and sleeps 10 x 10 ms = 100 ms. Each
  // round that goes through askLoader() can wait another 100 ms, so the waits add up to about 1.1
  // s at worst.
  for (int attempt = 0; !nub && attempt < kLoadAttempts; ++attempt) {
    loadAVBNub();
    Clock::sleepFor(kLoadInterval);
    nub = create();
  }
  return nub;
}

std::shared_ptr<AVBNub> AVBNub::create() {
  auto connection = Connection::open(findService(matching(abi::kNubClass)));
  return connection ? std::shared_ptr<AVBNub>(new AVBNub(std::move(*connection))) : nullptr;
}

void AVBNub::loadAVBNub() {
  const ServiceHandle resources = findService(matching(abi::kResourcesClass));
  if (!resources) return logStandardOutput("Could not get the KSResources service.\n");
  // Only a lack of privilege is handed to the loader. Any other result ends here and shows in the
  // next create().
  if (resources.setProperty(abi::kLoadNubKey, abi::kLoadNubValue) == KSReturn::NotPrivileged) askLoader();
}

void AVBNub::notifyWhenNubIsAvailable(Task handler) {
  static const Immortal<ArrivalWatch> watch;
  // nubArrived() calls its handlers without a check, so an empty one has to be stopped here.
  if (handler) watch->add(std::move(handler));
}

std::string AVBNub::diagnosticDescriptionForService(const ServiceHandle& service, std::string_view indent) {
  return DiagnosticText(service, indent)
      .properties({{"Entity ID", abi::kNubEntityIDKey, DiagnosticText::hex64}})
      .text();
}

Result<> AVBNub::addAVBClientToInterfaceNamed(std::string_view name) const {
  return requestForInterface(connection_, AddAVBClient, name);
}

Result<> AVBNub::removeAVBClientFromInterfaceNamed(std::string_view name) const {
  return requestForInterface(connection_, RemoveAVBClient, name);
}

Result<> AVBNub::addMVRPClientToInterfaceNamed(std::string_view name) const {
  return requestForInterface(connection_, AddMVRPClient, name);
}

Result<> AVBNub::removeMVRPClientFromInterfaceNamed(std::string_view name) const {
  return requestForInterface(connection_, RemoveMVRPClient, name);
}

Result<> AVBNub::addMSRPClientToInterfaceNamed(std::string_view name) const {
  return requestForInterface(connection_, AddMSRPClient, name);
}

Result<> AVBNub::removeMSRPClientFromInterfaceNamed(std::string_view name) const {
  return requestForInterface(connection_, RemoveMSRPClient, name);
}

Result<> AVBNub::add17221AECPServiceToInterfaceNamed(std::string_view name) const {
  return requestForInterface(connection_, AddAECPService, name);
}

Result<> AVBNub::remove17221AECPServiceFromInterfaceNamed(std::string_view name) const {
  return requestForInterface(connection_, RemoveAECPService, name);
}

Result<> AVBNub::add17221ACMPServiceToInterfaceNamed(std::string_view name) const {
  return requestForInterface(connection_, AddACMPService, name);
}

Result<> AVBNub::remove17221ACMPServiceFromInterfaceNamed(std::string_view name) const {
  return requestForInterface(connection_, RemoveACMPService, name);
}

Result<> AVBNub::add1722MAAPServiceToInterfaceNamed(std::string_view name) const {
  return requestForInterface(connection_, AddMAAPService, name);
}

Result<> AVBNub::remove1722MAAPServiceFromInterfaceNamed(std::string_view name) const {
  return requestForInterface(connection_, RemoveMAAPService, name);
}

Result<> AVBNub::add17221ADPServiceToInterfaceNamed(std::string_view name) const {
  return requestForInterface(connection_, AddADPService, name);
}

Result<> AVBNub::remove17221ADPServiceFromInterfaceNamed(std::string_view name) const {
  return requestForInterface(connection_, RemoveADPService, name);
}

Result<std::uint64_t> AVBNub::getMyEntityID() const { return connection_.query(GetMyEntityID); }

Result<std::uint64_t> AVBNub::getDynamicBaseID() const { return connection_.query(GetDynamicBaseID); }

Result<std::uint64_t> AVBNub::nextAvailableDynamicEntityID() const { return connection_.query(NextDynamicEntityID); }

Result<> AVBNub::releaseDynamicEntityID(std::uint64_t entityID) const {
  return toResult(connection_.call(ReleaseDynamicEntityID, {entityID}));
}

Result<std::uint64_t> AVBNub::nextAvailableDynamicEntityModelID() const {
  return connection_.query(NextDynamicEntityModelID);
}

Result<> AVBNub::releaseDynamicEntityModelID(std::uint64_t entityModelID) const {
  return toResult(connection_.call(ReleaseDynamicEntityModelID, {entityModelID}));
}

Result<> AVBNub::wantsAudioDriver(bool wanted) const { return toResult(connection_.call(WantsAudioDriver, {wanted})); }

std::uint64_t AVBNub::myEntityID() const {
  const ServiceHandle service = connection_.service();
  // The request is made only when there is no service handle; a missing property does not lead to
  // it.
  return service ? service.property(abi::kNubEntityIDKey).numberOr<std::uint64_t>() : getMyEntityID().value_or(0);
}

std::string AVBNub::description() const {
  return formatted("<AVBNub(%p) MyEntityID 0x%016" PRIx64 ">", static_cast<const void*>(this), myEntityID());
}

}  // namespace kelvane
