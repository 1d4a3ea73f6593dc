/*
 * Publishes the services that clients use to obtain identifiers and to have interfaces attached or
 * detached. A property request on the resources service or a start through the loader leads to
 * `loadNub`. A connection to the nub then gets a `NubClient`, which passes identifier calls to two
 * pools and attachment calls to the shared `Driver`.
 */
#include "kelvane/platform/driver/nub.h"

#include <mutex>

#include "kelvane/platform/abi/internal/nub.h"
#include "kelvane/platform/driver/driver.h"
#include "kelvane/platform/driver/faults.h"
#include "kelvane/platform/driver/identifiers.h"
#include "kelvane/platform/driver/service_tree.h"
#include "kelvane/platform/internal/immortal.h"
#include "kelvane/platform/local_services.h"

namespace kelvane::driver {
namespace {

using abi::NubSelector;
using NubLoading = DriverFaults::NubLoading;

IdentifierPool& entityIDs() {
  static const Immortal<IdentifierPool> pool("entity");
  return *pool;
}

IdentifierPool& entityModelIDs() {
  static const Immortal<IdentifierPool> pool("model");
  return *pool;
}

class NubClient final : public UserClient {
 public:
  // The counts of scalars choose the path: none in and one out asks for a value, one in and none
  // out hands one over. A known selector with the wrong shape therefore ends as `BadArgument`,
  // since each path knows only its own selectors.
  KSReturn call(std::uint32_t number, Scalars inputs, MutableScalars outputs) override {
    const auto selector = static_cast<NubSelector>(number);
    if (inputs.empty() && outputs.size() == 1) return answer(selector, outputs[0]);
    if (inputs.size() == 1 && outputs.empty()) return take(selector, inputs[0]);
    return KSReturn::BadArgument;
  }

 private:
  static KSReturn answer(NubSelector selector, std::uint64_t& output) {
    std::optional<std::uint64_t> value;
    switch (selector) {
      case NubSelector::GetMyEntityID:
        value = hostIdentity();
        break;
      case NubSelector::GetDynamicBaseID:
        value = IdentifierPool::base();
        break;
      case NubSelector::NextDynamicEntityID:
        value = entityIDs().allocate();
        break;
      case NubSelector::NextDynamicEntityModelID:
        value = entityModelIDs().allocate();
        break;
      default:
        return KSReturn::BadArgument;
    }
    // An empty value, as from a pool that has none to give, leaves the output untouched.
    if (!value) return KSReturn::NoResources;
    output = *value;
    return KSReturn::Success;
  }

  static KSReturn take(NubSelector selector, std::uint64_t input) {
    switch (selector) {
      case NubSelector::ReleaseDynamicEntityID:
        return entityIDs().release(input);
      case NubSelector::ReleaseDynamicEntityModelID:
        return entityModelIDs().release(input);
      case NubSelector::WantsAudioDriver:
        return KSReturn::Success;  // There is none to load or unload.
      default:
        // Selectors not handled above are looked up in the attachment table, with the scalar
        // unpacked into an interface name.
        return attachOrDetach(selector, abi::interfaceNameOfScalar(input));
    }
  }

  static KSReturn attachOrDetach(NubSelector selector, const std::string& name) {
    for (const Attachment& attachment : attachments()) {
      // The last field is true for a name that takes up the full scalar length.
      const Driver::Request request{&attachment, name, name.size() == abi::kInterfaceNameScalarLength};
      if (selector == attachment.add) return Driver::shared().addRequest(request);
      if (selector == attachment.remove) return Driver::shared().removeRequest(request);
    }
    return KSReturn::BadArgument;
  }
};

class Nub final : public Service {
 public:
  explicit Nub(Key key)
      : Service(key, {abi::kNubClass}, Plist::Dictionary{{std::string(abi::kNubEntityIDKey), hostIdentity()}}) {}

  std::shared_ptr<UserClient> newUserClient() override { return std::make_shared<NubClient>(); }
};

class Resources final : public Service {
 public:
  explicit Resources(Key key) : Service(key, {abi::kResourcesClass}) {}

  KSReturn requestProperty(std::string_view key, const Plist& value) override {
    if (key != abi::kLoadNubKey || value != Plist(abi::kLoadNubValue)) return KSReturn::Unsupported;
    // This path needs `Allowed`, while the loader turns down only `Refused`.
    if (Faults::shared().nubLoading != NubLoading::Allowed) return KSReturn::NotPrivileged;
    loadNub();
    return KSReturn::Success;
  }
};

class Loader final : public OSTServiceProtocol {
 public:
  void startService(std::string_view name, std::function<void(bool)> completion) override {
    // The outcome is settled on the caller's thread, and the queued block only carries it out. The
    // completion runs after `loadNub` has returned, so a client told true can look for the nub at
    // once.
    const bool starts = name == abi::kLoaderNubName && Faults::shared().nubLoading != NubLoading::Refused;
    Queue::global().async([starts, completion = std::move(completion)] {
      if (starts) loadNub();
      if (completion) completion(starts);
    });
  }
};

template <class T>
void publishOnce(std::string_view className) {
  // Each `T` has its own mutex. It is held across the search and the publishing, so two concurrent
  // calls cannot both find nothing and publish twice. A terminated service is no longer found, so
  // a later call publishes a new one.
  static const Immortal<std::mutex> mutex;
  const std::lock_guard lock(*mutex);
  ServiceTree& tree = ServiceTree::shared();
  if (tree.find(className).empty()) Service::create<T>()->publish(tree.root());
}

}  // namespace

void loadNub() { publishOnce<Nub>(abi::kNubClass); }

void loadResources() { publishOnce<Resources>(abi::kResourcesClass); }

void publishLoader() {
  if (!findLocalService(abi::kLoaderServiceName)) {
    publishLocalService(abi::kLoaderServiceName, std::make_shared<Loader>());
  }
}

}  // namespace kelvane::driver
