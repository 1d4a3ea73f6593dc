#include "kelvane/interface/streaming_manager.h"

#include "kelvane/interface/diagnostic_text.h"
#include "kelvane/interface/interface.h"
#include "kelvane/platform/abi/network.h"
#include "kelvane/platform/abi/streams.h"
#include "kelvane/platform/log.h"
#include "kelvane/platform/text.h"

namespace kelvane {
namespace {

using namespace abi::stream_manager;
using Manager = AVBInterfaceStreamingManager;

constexpr unsigned kStreamIndexBits = 16;

std::uint64_t scalarOf(const std::optional<AVBMACAddress>& address) { return address ? address->toInteger() : 0; }

}  // namespace

std::shared_ptr<Manager> Manager::create(const std::shared_ptr<AVBInterface>& interface) {
  return interface ? make<Manager>(interface) : nullptr;
}

Result<std::uint16_t> Manager::nextAvailableStreamIndex() {
  const auto index = connection().query(Selector::NextStreamIndex);
  if (index) return static_cast<std::uint16_t>(*index);
  logError("%s %s failed with error 0x%08x\n", className(typeid(*this)).c_str(),
           "nextAvailableStreamIndex:error:", static_cast<std::uint32_t>(index.error().code()));
  return std::unexpected(index.error());
}

Result<> Manager::releaseStreamIndex(std::uint16_t index) { return call(Selector::ReleaseStreamIndex, {index}); }

std::uint64_t Manager::streamIDForStreamIndex(std::uint16_t index) const {
  const auto owner = interface();
  return scalarOf(owner ? owner->macAddress() : std::nullopt) << kStreamIndexBits | index;
}

Result<> Manager::createUserSpaceInputStreamWithID(std::uint64_t streamID, std::uint16_t vlanID,
                                                   std::uint8_t priorityCodePoint, const AVBMACAddress& destinationMAC,
                                                   std::uint32_t numberOfPackets, std::uint32_t headerSize,
                                                   std::uint32_t payloadSize) {
  return call(Selector::CreateUserSpaceInput, {streamID, vlanID, priorityCodePoint, destinationMAC.toInteger(),
                                               numberOfPackets, headerSize, payloadSize});
}

Result<> Manager::createUserSpaceInputStreamWithID(std::uint64_t streamID, std::uint16_t etherType,
                                                   std::uint16_t vlanID, std::uint8_t priorityCodePoint,
                                                   const AVBMACAddress& destinationMAC, std::uint32_t numberOfPackets,
                                                   std::uint32_t headerSize, std::uint32_t payloadSize) {
  return call(Selector::CreateUserSpaceInput, {streamID, vlanID, priorityCodePoint, destinationMAC.toInteger(),
                                               numberOfPackets, headerSize, payloadSize, etherType});
}

Result<> Manager::createUserSpaceOutputStreamWithID(std::uint64_t streamID, std::uint16_t vlanID,
                                                    std::uint8_t priorityCodePoint,
                                                    const std::optional<AVBMACAddress>& destinationMAC,
                                                    std::uint32_t numberOfPackets, std::uint32_t headerSize,
                                                    std::uint32_t payloadSize, std::uint64_t streamBandwidth) {
  if (auto refused = requireDestination(__func__, streamID, destinationMAC); !refused) return refused;
  return call(Selector::CreateUserSpaceOutput, {streamID, vlanID, priorityCodePoint, scalarOf(destinationMAC),
                                                numberOfPackets, headerSize, payloadSize, 0, streamBandwidth});
}

Result<> Manager::createUserSpaceOutputStreamWithID(std::uint64_t streamID, std::uint16_t etherType,
                                                    std::uint16_t vlanID, std::uint8_t priorityCodePoint,
                                                    const std::optional<AVBMACAddress>& destinationMAC,
                                                    std::uint32_t numberOfPackets, std::uint32_t headerSize,
                                                    std::uint32_t payloadSize, std::uint64_t streamBandwidth) {
  if (auto refused = requireDestination(__func__, streamID, destinationMAC); !refused) return refused;
  return call(Selector::CreateUserSpaceOutput,
              {streamID, vlanID, priorityCodePoint, scalarOf(destinationMAC), numberOfPackets, headerSize, payloadSize,
               0, streamBandwidth, etherType});
}

Result<> Manager::createIIDCFramletInputStreamWithID(std::uint64_t streamID, std::uint16_t vlanID,
                                                     std::uint8_t priorityCodePoint,
                                                     const std::optional<AVBMACAddress>& destinationMAC,
                                                     std::uint32_t maximumSurfacesPerSecond,
                                                     std::uint32_t maximumSurfaceDataLength,
                                                     std::uint32_t maximumSurfaceDataLengthPerPDU) {
  return call(Selector::CreateIIDCInput,
              {streamID, vlanID, priorityCodePoint, scalarOf(destinationMAC), maximumSurfacesPerSecond,
               maximumSurfaceDataLength, maximumSurfaceDataLengthPerPDU});
}

Result<> Manager::createIIDCFramletOutputStreamWithID(std::uint64_t streamID, std::uint16_t vlanID,
                                                      std::uint8_t priorityCodePoint,
                                                      const std::optional<AVBMACAddress>& destinationMAC,
                                                      std::uint32_t maximumSurfacesPerSecond,
                                                      std::uint32_t maximumSurfaceDataLength,
                                                      std::uint32_t maximumSurfaceDataLengthPerPDU,
                                                      std::uint64_t streamBandwidth) {
  if (auto refused = requireDestination(__func__, streamID, destinationMAC); !refused) return refused;
  return call(Selector::CreateIIDCOutput,
              {streamID, vlanID, priorityCodePoint, scalarOf(destinationMAC), maximumSurfacesPerSecond,
               maximumSurfaceDataLength, maximumSurfaceDataLengthPerPDU, streamBandwidth});
}

Result<> Manager::requireDestination(const char* operation, std::uint64_t streamID,
                                     const std::optional<AVBMACAddress>& destination) const {
  if (scalarOf(destination) != 0) return {};
  logError("%s %s: output stream 0x%016" PRIx64 " has no destination address\n", className(typeid(*this)).c_str(),
           operation, streamID);
  return std::unexpected(Error(KSReturn::BadArgument));
}

Result<> Manager::destroyInputStreamWithID(std::uint64_t streamID) { return call(Selector::DestroyInput, {streamID}); }

Result<> Manager::destroyOutputStreamWithID(std::uint64_t streamID) {
  return call(Selector::DestroyOutput, {streamID});
}

Result<std::uint64_t> Manager::getQueueMbufLaunchTimeOffset(std::uint32_t queue) {
  return connection().query(Selector::GetBufferLaunchTimeOffset, {queue});
}

Result<std::uint64_t> Manager::getQueuePhysicalLaunchTimeOffset(std::uint32_t queue) {
  return connection().query(Selector::GetPhysicalLaunchTimeOffset, {queue});
}

Result<> Manager::allocateBandwidth(std::uint64_t bandwidth, std::uint64_t streamID) {
  return call(Selector::AllocateBandwidth, {streamID, bandwidth});
}

Result<> Manager::releaseBandwidthForOutputStream(std::uint64_t streamID) {
  return call(Selector::ReleaseBandwidth, {streamID});
}

Plist Manager::ksregMatchingDictionaryForInterfaceName(std::string_view name) {
  return matching(kServiceClass, {}, matching({}, Plist::Dictionary{{std::string(abi::kInterfaceNameKey), name}}));
}

std::string Manager::diagnosticDescriptionForService(const ServiceHandle& service, std::string_view indent) {
  constexpr auto decimal = DiagnosticText::decimal<std::uint64_t>;
  return DiagnosticText(service, indent)
      .properties({
          {"Current Link Bandwidth", kCurrentBandwidthKey, decimal},
          {"Maximum Link Bandwidth", kMaxBandwidthKey, decimal},
          {"Allocated Link Bandwidth", kAllocatedBandwidthKey, decimal},
          {"Registered Link Bandwidth", kRegisteredBandwidthKey, decimal},
      })
      .text();
}

Queue Manager::makeCallbackQueue() const {
  return Queue("varnuco.kelvane." + className(typeid(*this)) + "." + interfaceName() + ".notifications");
}

void Manager::serviceTerminated() {
  if (const auto owner = interface()) owner->interfaceStreamingManagerTerminated(sharedSelf(this));
}

}  // namespace kelvane
