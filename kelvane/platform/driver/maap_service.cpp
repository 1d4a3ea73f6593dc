#include <optional>
#include <set>

#include "kelvane/platform/abi/reservation.h"
#include "kelvane/platform/driver/maap.h"
#include "kelvane/platform/driver/reservation_services.h"
#include "kelvane/platform/semaphore.h"

namespace kelvane::driver {
namespace {

using abi::maap::Selector;
using maap::Allocator;

class MAAPService final : public InterfaceService {
 public:
  MAAPService(Key key, std::shared_ptr<Adapter> adapter)
      : InterfaceService(key, std::move(adapter), {abi::maap::kServiceClass}) {}

  std::shared_ptr<UserClient> newUserClient() override;

  /// On the queue, until the service is terminated.
  // NOLINTNEXTLINE(bugprone-unchecked-optional-access): `perform` calls this only between startUp and stop.
  Allocator& allocator() { return *allocator_; }

 private:
  bool startUp() override {
    allocator_.emplace(adapter().macAddress(), queue(), [this](MAC destination, ByteView payload) {
      adapter().send({.destination = destination, .etherType = kEtherTypeAVTP, .payload = payload});
    });
    subscription_ =
        adapter().subscribe({kEtherTypeAVTP, maap::kSubtype, maap::kGroupAddress},
                            [this](const Frame& frame) { allocator_->receive(frame.source, frame.payload); });
    return true;
  }

  void stop() override {
    subscription_ = {};
    allocator_.reset();
  }

  // Guarded by the queue.
  std::optional<Allocator> allocator_;
  Adapter::Subscription subscription_;
};

// A connection can give back only what it allocated, and gives back the rest when it closes.
class MAAPClient final : public UserClient {
 public:
  explicit MAAPClient(std::shared_ptr<MAAPService> service) : service_(std::move(service)) {}

  KSReturn call(std::uint32_t selector, Scalars inputs, MutableScalars outputs) override {
    switch (Selector{selector}) {
      case Selector::Allocate:
        return inputs.size() == 1 && outputs.size() == 2 ? allocate(inputs[0], outputs) : KSReturn::BadArgument;
      case Selector::Deallocate:
        return inputs.size() == 1 ? deallocate(inputs[0]) : KSReturn::BadArgument;
      default:
        return KSReturn::Unsupported;
    }
  }

  // There are no events: an address that has been handed out never changes.
  KSReturn callAsync(std::uint32_t selector, AsyncReference /*events*/) override {
    return Selector{selector} == Selector::RegisterCallback ? KSReturn::Success : KSReturn::Unsupported;
  }

  void close() override {
    service_->perform([this] {
      closed_ = true;
      for (const Allocator::Reference reference : std::exchange(references_, {}))
        service_->allocator().release(reference);
      return KSReturn::Success;
    });
  }

 private:
  // Waits off the queue, so that any number of callers probe side by side.
  KSReturn allocate(MAC suggestion, MutableScalars outputs) {
    Semaphore done;
    std::optional<Allocator::Allocation> allocation;
    Allocator::Reference reference = 0;
    const KSReturn begun = service_->perform([&] {
      if (closed_) return KSReturn::NotOpen;
      reference = service_->allocator().allocate(suggestion, [&](std::optional<Allocator::Allocation> result) {
        allocation = result;
        done.signal();
      });
      references_.insert(reference);
      return KSReturn::Success;
    });
    if (begun != KSReturn::Success) return begun;
    done.wait();

    if (!allocation)
      return deallocate(reference) == KSReturn::ServiceGone ? KSReturn::ServiceGone : KSReturn::NoResources;
    outputs[0] = allocation->address;
    outputs[1] = allocation->reference;
    return KSReturn::Success;
  }

  KSReturn deallocate(Allocator::Reference reference) {
    return service_->perform([&] {
      if (references_.erase(reference) == 0) return KSReturn::NotFound;
      service_->allocator().release(reference);
      return KSReturn::Success;
    });
  }

  const std::shared_ptr<MAAPService> service_;
  // Guarded by the service's queue.
  std::set<Allocator::Reference> references_;
  bool closed_ = false;
};

std::shared_ptr<UserClient> MAAPService::newUserClient() { return std::make_shared<MAAPClient>(sharedSelf(this)); }

}  // namespace

Services attachMAAP(const std::shared_ptr<Adapter>& adapter) {
  const auto service = Service::create<MAAPService>(adapter);
  service->publish(adapter->interfaceService());
  return {service};
}

}  // namespace kelvane::driver
