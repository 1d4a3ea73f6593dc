#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "kelvane/protocol/aecp_message.h"
#include "kelvane/protocol/control_protocol.h"
#include "kelvane/protocol/pending_commands.h"

namespace kelvane {

/// Receives an AECP service's messages, on its callbacks queue: a client that blocks delays them all. The message is
/// borrowed. The result says whether the client consumed it, and changes nothing.
class AVB17221AECPClient {
 public:
  virtual ~AVB17221AECPClient() = default;

  virtual bool AECPDidReceiveCommand(const AVB17221AECPMessage& command,
                                     const std::shared_ptr<AVB17221AECPInterface>& service) = 0;

  /// Every response, unsolicited and repeated ones too, before it completes a command.
  virtual bool AECPDidReceiveResponse(const AVB17221AECPMessage& response,
                                      const std::shared_ptr<AVB17221AECPInterface>& service) = 0;
};

/// Adapts the handler of a command of one kind. Sound because a command ends with itself or a response of its kind.
template <class Kind>
CompletionHandler<AVB17221AECPMessage> forAnyKind(CompletionHandler<Kind> handler) {
  if (!handler) return nullptr;
  return [handler = std::move(handler)](const std::optional<Error>& error, const AVB17221AECPMessage& message) {
    handler(error, static_cast<const Kind&>(message));
  };
}

/// One interface's service for IEEE 1722.1's enumeration and control protocol. Every operation may be called from any
/// thread, a client's callback and a completion handler included.
///
///     auto command = AVB17221AECPAEMMessage::commandMessage();
///     ...
///     interface->aecp()->sendAEMCommand(command, address, [](const auto& error, const auto& response) {
///       if (error->is(KSReturn::Success)) use(response.status(), response.commandSpecificData());
///     });
class AVB17221AECPInterface : public ControlProtocol<AVB17221AECPInterface, AVB17221AECPClient> {
 public:
  /// A frame's destination; without one it goes to the zero address, and so reaches only this host.
  using Address = std::optional<AVBMACAddress>;

  using ControlProtocol::ControlProtocol;

  static std::string_view KSClassName() { return abi::control::kAECPServiceClass; }
  [[nodiscard]] static Result<> addToInterfaceNamed(std::string_view name);
  [[nodiscard]] static Result<> removeFromInterfaceNamed(std::string_view name);

  static auto AECPInterfaceWithInterface(const std::shared_ptr<AVBInterface>& interface) {
    return createOnInterface(interface);
  }
  static auto AECPInterfaceWithInterfaceNamed(std::string_view name) { return createOnInterfaceNamed(name); }

  /// Sends a copy of `command` with the next sequence ID; false if it did not go out. Either way `handler` is called
  /// exactly once, on the callbacks queue, with:
  ///
  /// - an error of code 0 and the response, whose status tells how the command fared;
  /// - `Timeout` and the command, after one resend. Each wait is 250 ms, or 2 s for legacy AVC, and an AEM response
  ///   IN_PROGRESS adds another, until the command has been open for `inProgressLimit`;
  /// - `ServiceGone` and the command, if the driver terminates the service;
  /// - the reason and the command, if it cannot be sent: `BadArgument` if it does not fit one frame;
  /// - no error and the command, as soon as a vendor-unique command is sent. Its response goes to the response handler.
  ///
  /// If the message type is not the command of the message's class, `handler` gets `BadArgument` before this returns.
  bool sendCommand(const AVB17221AECPMessage& command, const Address& address,
                   CompletionHandler<AVB17221AECPMessage> handler);

  /// Whether the caller may block until a response of this service comes: not on its callbacks queue, where completion
  /// handlers and clients run, since the response would wait for the caller and the caller for it, for ever. There it
  /// logs an error that names `operation`.
  bool mayAwaitResponse(const char* operation) const;

  /// How long IN_PROGRESS responses may keep a command open in all, so that an entity cannot hold up its caller for
  /// ever. A new limit applies to the commands sent after it.
  static constexpr Duration kDefaultInProgressLimit = std::chrono::seconds(10);
  Duration inProgressLimit() const { return inProgressLimit_; }
  void setInProgressLimit(Duration limit) { inProgressLimit_ = limit; }

  // The same for one kind, whatever the message type says.
  bool sendAEMCommand(const AVB17221AECPAEMMessage& command, const Address& address,
                      CompletionHandler<AVB17221AECPAEMMessage> handler);
  bool sendAddressAccessCommand(const AVB17221AECPAddressAccessMessage& command, const Address& address,
                                CompletionHandler<AVB17221AECPAddressAccessMessage> handler);
  bool sendLegacyAVCCommand(const AVB17221AECPAVCMessage& command, const Address& address,
                            CompletionHandler<AVB17221AECPAVCMessage> handler);
  bool sendVendorUniqueCommand(const AVB17221AECPVendorMessage& command, const Address& address,
                               CompletionHandler<AVB17221AECPVendorMessage> handler);

  // Other names of the first three.
  bool sendAEMSyncCommand(const AVB17221AECPAEMMessage& command, const Address& address,
                          CompletionHandler<AVB17221AECPAEMMessage> handler) {
    return sendAEMCommand(command, address, std::move(handler));
  }
  bool sendAASyncCommand(const AVB17221AECPAddressAccessMessage& command, const Address& address,
                         CompletionHandler<AVB17221AECPAddressAccessMessage> handler) {
    return sendAddressAccessCommand(command, address, std::move(handler));
  }
  bool sendLegacyAVCSyncCommand(const AVB17221AECPAVCMessage& command, const Address& address,
                                CompletionHandler<AVB17221AECPAVCMessage> handler) {
    return sendLegacyAVCCommand(command, address, std::move(handler));
  }

  /// Sends `response` as it is. `BadArgument` if its message type is not the response of its class, or it does not fit
  /// one frame.
  [[nodiscard]] Result<> sendResponse(const AVB17221AECPMessage& response, const Address& address);

  // The same for one kind, whatever the message type says.
  [[nodiscard]] Result<> sendAEMResponse(const AVB17221AECPAEMMessage& response, const Address& address) {
    return sendMessage(response, address, true);
  }
  [[nodiscard]] Result<> sendAddressAccessResponse(const AVB17221AECPAddressAccessMessage& response,
                                                   const Address& address) {
    return sendMessage(response, address, true);
  }
  [[nodiscard]] Result<> sendLegacyAVCResponse(const AVB17221AECPAVCMessage& response, const Address& address) {
    return sendMessage(response, address, true);
  }
  [[nodiscard]] Result<> sendVendorUniqueResponse(const AVB17221AECPVendorMessage& response, const Address& address) {
    return sendMessage(response, address, true);
  }

  // These send one frame, with the message's own sequence ID, and wait for nothing.
  [[nodiscard]] Result<> sendAEMMessage(const AVB17221AECPAEMMessage& message, const Address& address,
                                        bool isResponse) {
    return sendMessage(message, address, isResponse);
  }
  [[nodiscard]] Result<> sendAAMessage(const AVB17221AECPAddressAccessMessage& message, const Address& address,
                                       bool isResponse) {
    return sendMessage(message, address, isResponse);
  }
  [[nodiscard]] Result<> sendLegacyAVCMessage(const AVB17221AECPAVCMessage& message, const Address& address,
                                              bool isResponse) {
    return sendMessage(message, address, isResponse);
  }

  // The commands to an entity, and the responses to a controller, each have at most one client. The service holds it
  // until it is removed or the service ends, so a client that holds the interface must remove itself. Setting fails if
  // the place is taken. All of these wait for the callbacks queue.
  bool setCommandHandler(std::shared_ptr<AVB17221AECPClient> client, std::uint64_t entityID);
  void removeCommandHandlerForEntityID(std::uint64_t entityID);
  bool setResponseHandler(std::shared_ptr<AVB17221AECPClient> client, std::uint64_t controllerEntityID);
  void removeResponseHandlerForControllerEntityID(std::uint64_t controllerEntityID);

  // Older names for the command handlers.
  bool setHandler(std::shared_ptr<AVB17221AECPClient> client, std::uint64_t entityID) {
    return setCommandHandler(std::move(client), entityID);
  }
  void removeHandlerForEntityID(std::uint64_t entityID) { removeCommandHandlerForEntityID(entityID); }
  void removeHandlerForGUID(std::uint64_t entityID) { removeCommandHandlerForEntityID(entityID); }

 protected:
  void receivedControlFrameWithInfo(const AVB1722ControlFrameInfo& info, ByteView payload) override;
  void serviceTerminated() override;

 private:
  friend ControlProtocol;
  static constexpr bool kForgetsMonitorWhenRefused = true;

  bool submit(const AVB17221AECPMessage& command, const Address& address,
              CompletionHandler<AVB17221AECPMessage> handler);
  Result<> sendMessage(const AVB17221AECPMessage& message, const Address& address, bool isResponse);
  void match(const AVB17221AECPMessage& response);

  ClientTable<AVB17221AECPClient> commandHandlers_{*this};
  ClientTable<AVB17221AECPClient> responseHandlers_{*this};
  PendingCommands<AVB17221AECPMessage> pending_{*this};
  std::atomic<Duration> inProgressLimit_ = kDefaultInProgressLimit;
};

}  // namespace kelvane
