/*
 * Connects to the driver's service for one stream, maps its shared memory and sends it control
 * requests. didOpen() maps and clears the header, payload and descriptor regions, and
 * streamDescriptors() then gives access to the descriptors in place. Asynchronous callbacks arrive
 * on the object's own queue, which shutDown() empties after closing the connection and before the
 * regions go. An output stream adds a source address looked up at construction, a destination
 * address guarded by a mutex, and requests for packet updates and timing.
 */
#include "kelvane/interface/stream.h"

#include <algorithm>

#include "kelvane/interface/diagnostic_text.h"
#include "kelvane/interface/hardware_interface.h"
#include "kelvane/platform/internal/host.h"
#include "kelvane/platform/text.h"

namespace kelvane {
namespace {

using namespace abi::stream;
using Text = DiagnosticText;

// Returned as Text and not yet as a string, so that an output stream can append its own rows.
Text describeStream(const ServiceHandle& service, std::string_view indent) {
  return Text(service, indent)
      .properties({
          {"Stream ID", kStreamIDKey, Text::hex64},
          {"pid", kProcessIDKey, Text::decimal<std::int32_t>},
          {"Is Streaming", kIsStreamingKey, Text::boolean},
      });
}

}  // namespace

// An empty name is replaced by the text that orNull gives for no value.
std::string streamInterfaceName(std::string name) { return name.empty() ? orNull(std::nullopt) : std::move(name); }

Plist streamMatchingDictionary(std::string_view className, std::uint64_t streamID, Plist parent) {
  Plist properties;
  // The process ID keeps another process's stream with the same ID from matching.
  properties.set(kProcessIDKey, host::processID());
  properties.set(kStreamIDKey, streamID);
  return matching(className, std::move(properties), std::move(parent));
}

AVBStream::AVBStream(Key key, std::string_view className, std::uint64_t streamID, std::string interfaceName)
    : KernelClient(key, streamInterfaceName(std::move(interfaceName))), className_(className), streamID_(streamID) {}

std::uint32_t AVBStream::numberOfPackets() const { return property(kNumberOfPacketsKey).numberOr<std::uint32_t>(); }

std::span<AVBStream::PacketDescriptor> AVBStream::streamDescriptors() const {
  // The span looks into the mapped region itself, so it must not outlive the mapping. The division
  // drops an incomplete last descriptor: 100 bytes would hold 6 descriptors of 16 bytes.
  const MutableByteView bytes = descriptors_.bytes();
  return {reinterpret_cast<PacketDescriptor*>(bytes.data()), bytes.size() / sizeof(PacketDescriptor)};
}

// The callback does not hold this object, as other clients' do: release has to wait for it instead.
Result<> AVBStream::registerAsyncCallback(AsyncCallback callback) {
  if (!callback) return failure(KSReturn::BadArgument);
  return toResult(connection().callAsync(Selector::RegisterCallback, callbackQueue(), std::move(callback)));
}

Result<> AVBStream::deregisterAsyncCallback() { return call(Selector::DeregisterCallback); }

Result<> AVBStream::startStreaming() { return call(Selector::Start); }

Result<> AVBStream::stopStreaming() { return call(Selector::Stop); }

Result<> AVBStream::resetStream() { return call(Selector::Reset); }

std::string AVBStream::diagnosticDescriptionForService(const ServiceHandle& service, std::string_view indent) {
  return describeStream(service, indent).text();
}

// Closing stops the callbacks. The regions go with the members, once the last of those has returned.
void AVBStream::shutDown() {
  connection().close();
  // The empty block returns once the callbacks queued before it are done. It has to follow the
  // close, or a new callback could line up behind it and still use the regions.
  callbackQueue().sync([] {});
  KernelClient::shutDown();
}

Plist AVBStream::matchingDictionary() const { return streamMatchingDictionary(className_, streamID_); }

Queue AVBStream::makeCallbackQueue() const {
  // typeid names the most derived class only once construction is complete, so this must not run
  // from a constructor. The ID is padded to 16 digits: 1 becomes 0x0000000000000001.
  return Queue(formatted("varnuco.Kelvane.%s.0x%016" PRIx64 ".%s", className(typeid(*this)).c_str(), streamID_,
                         interfaceName().c_str()));
}

bool AVBStream::didOpen() {
  // Stops at the first region that cannot be mapped, leaving the later ones untouched.
  return map(Memory::Headers, headers_) && map(Memory::Payloads, payloads_) && map(Memory::Descriptors, descriptors_);
}

bool AVBStream::map(Memory type, SharedMemory& region) const {
  auto memory = connection().map(type);
  if (!memory) return false;
  region = std::move(*memory);
  // Clears whatever the memory held before, so a stream starts from zeroed descriptors.
  std::ranges::fill(region.bytes(), std::uint8_t{0});
  return true;
}

// The source address is looked up through this->interfaceName() because the parameter of that name
// has already been moved into the base class.
AVBOutputStream::AVBOutputStream(Key key, std::uint64_t streamID, AVBMACAddress destinationMAC, std::uint16_t vlanID,
                                 std::uint8_t priorityCodePoint, std::string interfaceName)
    : AVBStream(key, KSClassName(), streamID, std::move(interfaceName)),
      sourceMAC_(AVBEthernetInterface::macAddressForInterfaceNamed(this->interfaceName())),
      destinationMAC_(std::move(destinationMAC)),
      vlanID_(vlanID),
      priorityCodePoint_(priorityCodePoint) {}

// Returns a copy made under the lock, since the setter may swap the member meanwhile.
AVBMACAddress AVBOutputStream::destinationMAC() const {
  const std::lock_guard lock(mutex_);
  return destinationMAC_;
}

void AVBOutputStream::setDestinationMAC(AVBMACAddress address) {
  const std::lock_guard lock(mutex_);
  std::swap(destinationMAC_, address);  // An allocated address is given back outside the lock.
}

Result<> AVBOutputStream::updatePacketsFromInfoStartingAt(std::uint32_t start, std::uint32_t end) {
  return call(Selector::UpdatePackets, {start, end});
}

Result<std::uint64_t> AVBOutputStream::getLaunchTimeOffset() {
  return connection().query(Selector::GetLaunchTimeOffset);
}

Result<std::uint64_t> AVBOutputStream::getPrefetchDelay() { return connection().query(Selector::GetPrefetchDelay); }

Result<> AVBOutputStream::outputFrames(bool output) { return call(Selector::OutputFrames, {output}); }

std::string AVBOutputStream::diagnosticDescriptionForService(const ServiceHandle& service, std::string_view indent) {
  return describeStream(service, indent)
      .properties({
          {"Source MAC", kSourceMACKey, Text::macAddress},
          {"Output Frames", kOutputFramesKey, Text::boolean},
          {"EtherType", kEtherTypeKey, Text::hex16},
      })
      .text();
}

}  // namespace kelvane
