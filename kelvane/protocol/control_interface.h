#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "kelvane/interface/kernel_client.h"
#include "kelvane/platform/abi/control.h"

namespace kelvane {

/// Told how a command ended: with its response, or else with an error and the command itself. May be empty.
template <class Message>
using CompletionHandler = std::function<void(const std::optional<Error>& error, const Message& message)>;

/// Moves IEEE 1722 control frames between one interface's driver service and a subclass, through two shared rings.
/// It knows nothing of what the frames mean. Every operation may be called from any thread.
///
/// After the driver has terminated the service the object lives on, but sends fail and nothing arrives.
class AVB1722ControlInterface : public KernelClient {
 public:
  /// Opens the service that is already attached to an interface, which is given as to one of the constructors. Null if
  /// there is none; throws `std::invalid_argument` without a name.
  template <std::derived_from<AVB1722ControlInterface> T = AVB1722ControlInterface, class... Arguments>
  static std::shared_ptr<T> create(Arguments&&... arguments) {
    return make<T>(std::forward<Arguments>(arguments)...);
  }

  AVB1722ControlInterface(Key key, std::string interfaceName) : KernelClient(key, std::move(interfaceName)) {}
  AVB1722ControlInterface(Key key, const std::shared_ptr<AVBInterface>& interface) : KernelClient(key, interface) {}

  // The service is looked up all the same.
  AVB1722ControlInterface(Key key, const ServiceHandle& /*service*/, std::string interfaceName)
      : KernelClient(key, std::move(interfaceName)) {}
  AVB1722ControlInterface(Key key, const ServiceHandle& /*service*/, const std::shared_ptr<AVBInterface>& interface)
      : KernelClient(key, interface) {}

  // Each protocol answers these for itself. This class has no service of its own to attach.
  static std::string_view KSClassName() { return abi::control::kServiceClass; }
  static Plist ksregMatchingDictionaryForInterfaceName(std::string_view name);
  [[nodiscard]] static Result<> addToInterfaceNamed(std::string_view name);
  [[nodiscard]] static Result<> removeFromInterfaceNamed(std::string_view name);
  static std::shared_ptr<AVB1722ControlInterface> createOnInterfaceNamed(std::string_view /*name*/) { return nullptr; }
  static std::shared_ptr<AVB1722ControlInterface> createOnInterface(
      const std::shared_ptr<AVBInterface>& /*interface*/) {
    return nullptr;
  }

  /// Where commands are numbered and sent, one at a time.
  // NOLINTNEXTLINE(bugprone-unchecked-optional-access): didOpen sets it before the object is handed out.
  const Queue& commandsQueue() const { return *commandsQueue_; }

  /// Asks for the frames that concern `entityID`, until it has been removed as often as it was added.
  bool addControlRoutingID(std::uint64_t entityID);
  bool removeControlRoutingID(std::uint64_t entityID);

  /// Sends the first `info.controlDataLength` bytes of `payload`. Fails with `BadArgument` if there are fewer, or more
  /// than the transmit ring or a frame holds, or if the message type or the status is too wide for its field.
  [[nodiscard]] Result<> sendControlFrameWithInfo(const AVB1722ControlFrameInfo& info, ByteView payload);

  std::string description() const;

 protected:
  /// A frame has arrived. On the callbacks queue; the arguments are borrowed.
  virtual void receivedControlFrameWithInfo(const AVB1722ControlFrameInfo& /*info*/, ByteView /*payload*/) {}

  /// Sends a frame, and if that fails once more, having slept for 10 ms.
  Result<> transmit(const ControlFrame& frame);

  /// Asks the driver for every frame, or for the routed ones only.
  bool setMonitorMode(bool enabled);

  Plist matchingDictionary() const override { return ksregMatchingDictionaryForInterfaceName(interfaceName()); }
  Queue makeCallbackQueue() const override { return Queue(queueLabel("callbacks")); }
  bool didOpen() override;

 private:
  template <class Message>
  friend class PendingCommands;

  void receivedControlFrameWithReadHead(std::uint64_t offset, std::uint64_t length);

  // Written only while starting up.
  std::optional<Queue> commandsQueue_;
  std::optional<Queue> transportQueue_;
  SharedMemory receiveRing_;
  SharedMemory transmitRing_;

  std::size_t writeOffset_ = 0;  // Transport queue.
  ControlFrame received_;        // Callbacks queue. Kept for its capacity.
};

}  // namespace kelvane
