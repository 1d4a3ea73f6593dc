/*
 * Declares the streams that this station offers and reports those that its peers advertise.
 * `registerStreamID` packs a stream's parameters into numbers for the driver; in the other
 * direction `attributeOf` unpacks an event's words into an attribute, which is handed to each
 * client together with this talker. The attribute can also work out the bandwidth that its stream
 * takes up on the wire.
 */
#include "kelvane/interface/msrp_talker.h"

#include "kelvane/interface/interface.h"
#include "kelvane/platform/abi/network.h"

namespace kelvane {
namespace {

using namespace abi::mrp;

// Preamble, Ethernet header, tag, check sequence and gap, and one byte for the difference between the clocks.
constexpr std::uint32_t kFrameOverhead = 43;
constexpr std::uint32_t kBitsPerByte = 8;

// Class A sends every 125 microseconds and class B every 250. For any other class the factor of 1
// makes the bandwidth the number of bits in a single interval.
std::uint32_t intervalsPerSecond(std::uint8_t trafficClass) {
  constexpr std::uint32_t kClassA = 8000;
  constexpr std::uint32_t kClassB = 4000;
  return trafficClass == kTrafficClassA ? kClassA : trafficClass == kTrafficClassB ? kClassB : 1;
}

// The caller must have checked for `kTalkerWordCount` words, since nothing is checked here.
AVBMSRPTalkerAttribute attributeOf(const CallbackWords& words) {
  AVBMSRPTalkerAttribute attribute;
  attribute.setStreamID(words.getWide(kStreamIDWord));
  // The address sits in the low 48 bits of the wide value. One built this way carries no lease, so
  // copies of the attribute hold no allocation.
  attribute.setDestinationMAC(AVBMACAddress::fromInteger(words.getWide(kDestinationWord)));
  attribute.setVlanID(words.get<std::uint16_t>(kTalkerVLANIDWord));
  attribute.setMaximumFrameSize(words.get<std::uint16_t>(kMaximumFrameSizeWord));
  attribute.setMaximumFramesPerInterval(words.get<std::uint16_t>(kMaximumIntervalFramesWord));
  attribute.setPriority(words.get<std::uint8_t>(kPriorityWord));
  attribute.setRank(words.get<std::uint8_t>(kRankWord));
  attribute.setAccumulatedLatency(words.get(kAccumulatedLatencyWord));
  attribute.setFailureBridgeID(words.getWide(kFailureBridgeIDWord));
  attribute.setFailureCode(words.get<std::uint8_t>(kFailureCodeWord));
  return attribute;
}

}  // namespace

// In bits per second, overhead included: one frame of 100 bytes per interval in class A takes (100
// + 43) * 1 * 8000 * 8 = 9,152,000, and half of that in class B. The overhead counts once per
// frame, so many small frames cost more than one large one. The result has 32 bits and can express
// at most 4,294,967,295.
std::uint32_t AVBMSRPTalkerAttribute::bandwidthForTrafficClass(std::uint8_t trafficClass) const {
  return (maximumFrameSize_ + kFrameOverhead) * maximumFramesPerInterval_ * intervalsPerSecond(trafficClass) *
         kBitsPerByte;
}

std::shared_ptr<AVBMSRPTalker> AVBMSRPTalker::create(const std::shared_ptr<AVBInterface>& interface) {
  return make<AVBMSRPTalker>(interface);
}

std::shared_ptr<AVBMSRPTalker> AVBMSRPTalker::create(std::string interfaceName) {
  return make<AVBMSRPTalker>(std::move(interfaceName));
}

Plist AVBMSRPTalker::ksregMatchingDictionaryForInterfaceName(std::string_view name) {
  return abi::interfaceServiceMatching(KSClassName(), name);
}

bool AVBMSRPTalker::registerStreamID(std::uint64_t streamID, const AVBMACAddress& destinationMac, std::uint16_t vlanID,
                                     std::uint16_t maxFrameSize, std::uint16_t maxIntervalFrames, std::uint8_t priority,
                                     std::uint8_t rank, std::uint32_t accumulatedLatency) {
  // The order is the driver's argument order and must not change. The destination goes as an
  // integer, 91:e0:f0:00:fe:01 being 0x91E0F000FE01, and its lease is not kept: for an address
  // allocated through MAAP, the caller has to hold a copy for as long as the stream is declared.
  return declare({streamID, destinationMac.toInteger(), vlanID, maxFrameSize, maxIntervalFrames, priority, rank,
                  accumulatedLatency});
}

std::string AVBMSRPTalker::diagnosticDescriptionForService(const ServiceHandle& service, std::string_view indent) {
  using Text = DiagnosticText;
  // The stream ID has to stay first, because `describeMRPAttributes` makes the first row the
  // heading of each attribute.
  return describeMRPAttributes({service, indent},
                               {
                                   {"Stream ID", kStreamIDKey, Text::hex64},
                                   {"Destination MAC", kDestinationMACKey, Text::macAddress},
                                   {"VLAN ID", kVLANIDKey, Text::decimal<std::uint16_t>},
                                   {"Max Frame Size", kMaxFrameSizeKey, Text::decimal<std::uint16_t>},
                                   {"Max Interval Frames", kMaxIntervalFramesKey, Text::decimal<std::uint16_t>},
                                   {"Priority", kPriorityKey, Text::decimal<std::uint8_t>},
                                   {"Rank", kRankKey, Text::decimal<std::uint8_t>},
                                   {"Accumulated Latency", kAccumulatedLatencyKey, Text::decimal<std::uint32_t>},
                                   {"Failure Bridge ID", kFailureBridgeIDKey, Text::hex64},
                                   {"Failure Code", kFailureCodeKey, Text::decimal<std::uint8_t>},
                               });
}

void AVBMSRPTalker::didRegister(const CallbackWords& words) {
  // An event that is too short is dropped whole, before `attributeOf` reads any of its words.
  if (!words.has(kTalkerWordCount)) return;
  const AVBMSRPTalkerAttribute attribute = attributeOf(words);
  for (const auto& client : clients()) client->didRegisterTalkerAttribute(attribute, sharedSelf(this));
}

// Clients get just the stream ID, so they must find by it whatever they stored when the attribute
// was registered.
void AVBMSRPTalker::didDeregister(const CallbackWords& words) {
  if (!words.has(kStreamIDWordCount)) return;
  for (const auto& client : clients())
    client->didDeregisterTalkerStreamID(words.getWide(kStreamIDWord), sharedSelf(this));
}

void AVBMSRPTalker::serviceTerminated() {
  // As the interface is passed the talker itself, it can tell which one has ended. Without an
  // interface the end goes unreported here.
  if (const auto owner = interface()) owner->msrpTalkerTerminated(sharedSelf(this));
}

}  // namespace kelvane
