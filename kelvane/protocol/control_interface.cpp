#include "kelvane/protocol/control_interface.h"

#include <algorithm>

#include "kelvane/platform/abi/network.h"
#include "kelvane/platform/text.h"

namespace kelvane {
namespace {

using abi::control::FrameRing;
using abi::control::Memory;
using abi::control::Selector;

constexpr Duration kRetryDelay = std::chrono::milliseconds(10);

}  // namespace

Plist AVB1722ControlInterface::ksregMatchingDictionaryForInterfaceName(std::string_view name) {
  return abi::interfaceServiceMatching(KSClassName(), name);
}

Result<> AVB1722ControlInterface::addToInterfaceNamed(std::string_view /*name*/) {
  return failure(KSReturn::Unsupported);
}

Result<> AVB1722ControlInterface::removeFromInterfaceNamed(std::string_view /*name*/) {
  return failure(KSReturn::Unsupported);
}

bool AVB1722ControlInterface::didOpen() {
  const auto mapZeroed = [this](Memory type, SharedMemory& ring) {
    ring = connection().map(type).value_or(SharedMemory());
    std::ranges::fill(ring.bytes(), std::uint8_t{0});
    return !ring.bytes().empty();
  };
  if (!mapZeroed(Memory::ReceiveRing, receiveRing_) || !mapZeroed(Memory::TransmitRing, transmitRing_)) return false;

  transportQueue_.emplace(queueLabel("transport"));
  commandsQueue_.emplace(queueLabel("commands"));
  return registerCallback(Selector::ArmReports, [this](Scalars report) {
    if (report.size() >= 2) receivedControlFrameWithReadHead(report[0], report[1]);
  });
}

bool AVB1722ControlInterface::addControlRoutingID(std::uint64_t entityID) {
  return call(Selector::AddRoutingID, {entityID}).has_value();
}

bool AVB1722ControlInterface::removeControlRoutingID(std::uint64_t entityID) {
  return call(Selector::RemoveRoutingID, {entityID}).has_value();
}

bool AVB1722ControlInterface::setMonitorMode(bool enabled) {
  return call(Selector::SetMonitorMode, {std::uint64_t{enabled}}).has_value();
}

Result<> AVB1722ControlInterface::sendControlFrameWithInfo(const AVB1722ControlFrameInfo& info, ByteView payload) {
  const FrameRing ring(transmitRing_.bytes());
  const std::size_t length = AVB1722ControlFrameInfo::kSize + info.controlDataLength;
  if (info.controlDataLength > payload.size() || length > ring.size()) return failure(KSReturn::BadArgument);

  // The driver has taken the frame when the call returns, so the whole ring is free at every turn.
  // NOLINTNEXTLINE(bugprone-unchecked-optional-access): didOpen sets it before the object is handed out.
  return transportQueue_->sync([&] {
    const std::size_t start = writeOffset_;
    writeOffset_ = ring.write(start, info, payload.first(info.controlDataLength));
    return call(Selector::Transmit, {start, length});
  });
}

Result<> AVB1722ControlInterface::transmit(const ControlFrame& frame) {
  if (sendControlFrameWithInfo(frame.info, frame.payload)) return {};
  Clock::sleepFor(kRetryDelay);
  return sendControlFrameWithInfo(frame.info, frame.payload);
}

void AVB1722ControlInterface::receivedControlFrameWithReadHead(std::uint64_t offset, std::uint64_t length) {
  if (FrameRing(receiveRing_.bytes()).read(offset, length, received_)) {
    receivedControlFrameWithInfo(received_.info, received_.payload);
  }
}

std::string AVB1722ControlInterface::description() const {
  return formatted("<%s(%p)>", className(typeid(*this)).c_str(), static_cast<const void*>(this));
}

}  // namespace kelvane
