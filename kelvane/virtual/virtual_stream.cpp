#include "kelvane/virtual/virtual_stream.h"

#include "kelvane/interface/interface.h"
#include "kelvane/interface/msrp_domain.h"
#include "kelvane/interface/msrp_listener.h"
#include "kelvane/virtual/internal/entity_services.h"

namespace kelvane {
namespace {

constexpr std::uint64_t kBitsPerByte = 8;
constexpr std::uint64_t kFrameOverheadBits = 192;
constexpr std::uint64_t kIntervalsPerSecond = 8000;
constexpr std::uint8_t kOrdinaryRank = 1;

template <class Service>
std::shared_ptr<Service> serviceFor(const AVBVirtualStream& stream, ServiceGetter<Service> getter) {
  const auto entity = stream.virtualEntity();
  return entity ? serviceOf(*entity, getter) : nullptr;
}

// Not the stream's own address: a stream that has been removed and made anew is still the same sink.
AVBMSRPSink sinkOf(const AVBVirtualStream& stream) { return {stream.virtualEntity().get(), stream.uniqueID()}; }

}  // namespace

std::uint64_t AVBVirtualStream::maximumBandwidth() const {
  return maximumIntervalFrames() * (maximumFrameSize() * kBitsPerByte + kFrameOverheadBits) * kIntervalsPerSecond;
}

bool AVBVirtualStream::registerMSRPTalker() {
  const std::uint8_t trafficClass =
      hasFlag(acmpFlags(), ACMPFlags::ClassB) ? abi::mrp::kTrafficClassB : abi::mrp::kTrafficClassA;
  std::uint8_t priority = 0;
  std::uint16_t vlan = vlanID();
  if (const auto domain = serviceFor(*this, &AVBInterface::msrpDomain)) {
    priority = domain->priorityForTrafficClass(trafficClass);
    if (vlan == 0) vlan = domain->vlanIDForTrafficClass(trafficClass);
  }
  const auto service = serviceFor(*this, &AVBInterface::msrpTalker);
  return service &&
         service->registerStreamID(streamID(), destinationMAC().value_or(AVBMACAddress()), vlan, maximumFrameSize(),
                                   maximumIntervalFrames(), priority, kOrdinaryRank, accumulatedLatency());
}

bool AVBVirtualStream::deregisterMSRPTalker() {
  const auto service = serviceFor(*this, &AVBInterface::msrpTalker);
  return service && service->deregisterStreamID(streamID());
}

bool AVBVirtualStream::registerMSRPListener() {
  const auto service = serviceFor(*this, &AVBInterface::msrpListener);
  return service && service->registerStreamID(streamID(), sinkOf(*this));
}

bool AVBVirtualStream::deregisterMSRPListener() {
  const auto service = serviceFor(*this, &AVBInterface::msrpListener);
  return service && service->deregisterStreamID(streamID(), sinkOf(*this));
}

Plist AVBVirtualStream::debugInfoDictionary() const {
  Plist info = Plist::Dictionary{{"StreamID", streamID()},
                                 {"ACMPFlags", std::to_underlying(acmpFlags())},
                                 {"VLANID", vlanID()},
                                 {"Connected", connected()},
                                 {"StreamingWait", streamingWait()},
                                 {"ListenerReady", listenerReady()}};
  if (const auto address = destinationMAC()) info.set("DestinationMAC", address->stringRepresentation());
  return info;
}

}  // namespace kelvane
