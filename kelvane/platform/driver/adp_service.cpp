#include "kelvane/platform/driver/adp_service.h"

#include <utility>

#include "kelvane/platform/abi/internal/adp.h"
#include "kelvane/platform/driver/adp_entities.h"

namespace kelvane::driver {
namespace {

using abi::adp::Selector;

// Nothing unless there is one input for each field.
std::optional<Advertisement> advertisementOf(Scalars inputs) {
  Advertisement entity;
  const auto take = [&]<class... Fields>(Fields&... fields) {
    if (inputs.size() != 1 + sizeof...(fields)) return false;
    auto input = inputs.begin();
    entity.timeToLive = representableTimeToLive(*input++);
    ((fields = static_cast<Fields>(*input++)), ...);
    return true;
  };
  const bool whole = take(entity.entityID, entity.entityModelID, entity.entityCapabilities, entity.talkerStreamSources,
                          entity.talkerCapabilities, entity.listenerStreamSinks, entity.listenerCapabilities,
                          entity.controllerCapabilities, entity.gPTPGrandmasterID, entity.gPTPDomainNumber,
                          entity.associationID, entity.identifyControlIndex, entity.interfaceIndex);
  return whole ? std::optional(entity) : std::nullopt;
}

// All its state is guarded by the adapter's queue.
class ADPService final : public InterfaceService {
 public:
  ADPService(Key key, std::shared_ptr<Adapter> adapter)
      : InterfaceService(key, std::move(adapter), {abi::adp::kServiceClass}) {}

  std::shared_ptr<UserClient> newUserClient() override {
    perform([this] { return discover(abi::adp::kAllEntities); });
    return std::make_shared<Client>(*this);
  }

 private:
  class Client final : public UserClient {
   public:
    // The connection keeps `service` alive.
    explicit Client(ADPService& service) : service_(service) {}

    KSReturn call(std::uint32_t selector, Scalars inputs, MutableScalars outputs) override {
      if (!outputs.empty()) return KSReturn::BadArgument;
      return service_.perform(
          [&] { return closed_ ? KSReturn::NotOpen : service_.dispatch(Selector{selector}, inputs, *this); });
    }

    void close() override {
      service_.queue().sync([this] {
        closed_ = true;
        service_.local_.removeAllOf(*this);
      });
    }

   private:
    ADPService& service_;
    bool closed_ = false;
  };

  bool startUp() override {
    subscription_ = adapter().subscribe({kEtherTypeAVTP, ADPPDU::kSubtype, kADPMulticastAddress},
                                        weakly([this](const Frame& frame) { receive(frame); }));
    return true;
  }

  void stop() override {
    subscription_ = {};
    local_.clear();
    remote_.clear();
  }

  KSReturn dispatch(Selector selector, Scalars inputs, const Client& client) {
    switch (selector) {
      case Selector::Discover:
        return inputs.size() == 1 ? discover(inputs[0]) : KSReturn::BadArgument;
      case Selector::AddLocalEntity: {
        const auto advertisement = advertisementOf(inputs);
        return advertisement ? local_.add(*advertisement, client) : KSReturn::BadArgument;
      }
      case Selector::RemoveLocalEntity:
        return inputs.size() == 1 ? local_.remove(inputs[0]) : KSReturn::BadArgument;
      case Selector::ChangeGrandmaster:
        return inputs.size() == 2 ? local_.changeGrandmaster(inputs[0], inputs[1]) : KSReturn::BadArgument;
      case Selector::ChangeAssociationID:
        return inputs.size() == 3
                   ? local_.changeAssociationID(inputs[0], inputs[1], static_cast<std::uint32_t>(inputs[2]))
                   : KSReturn::BadArgument;
    }
    return KSReturn::Unsupported;
  }

  KSReturn discover(std::uint64_t entityID) const {
    return sendADP(adapter(), {ADPMessageType::EntityDiscover, {.entityID = entityID}});
  }

  void receive(const Frame& frame) {
    const auto pdu = ADPPDU::decode(frame.payload);
    if (!pdu || isMulticast(frame.source)) return;
    switch (pdu->messageType) {
      case ADPMessageType::EntityAvailable:
        return remote_.available(pdu->advertisement, frame.source);
      case ADPMessageType::EntityDeparting:
        return remote_.departing(pdu->advertisement.entityID, frame.source);
      case ADPMessageType::EntityDiscover:
        return local_.answerDiscover(pdu->advertisement.entityID);
    }
  }

  Adapter::Subscription subscription_;
  LocalEntities local_{*this};
  RemoteEntities remote_{*this};
};

}  // namespace

Services attachADP(const std::shared_ptr<Adapter>& adapter) {
  const auto service = Service::create<ADPService>(adapter);
  service->publish(adapter->interfaceService());
  return {service};
}

}  // namespace kelvane::driver
