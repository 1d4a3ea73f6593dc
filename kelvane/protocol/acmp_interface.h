#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "kelvane/protocol/acmp_message.h"
#include "kelvane/protocol/control_protocol.h"
#include "kelvane/protocol/pending_commands.h"

namespace kelvane {

/// Receives an ACMP service's messages, on its callbacks queue: a client that blocks delays them all. The message is
/// borrowed. The result says whether the client consumed it, and changes nothing.
class AVB17221ACMPClient {
 public:
  virtual ~AVB17221ACMPClient() = default;

  virtual bool ACMPDidReceiveCommand(const AVB17221ACMPMessage& command,
                                     const std::shared_ptr<AVB17221ACMPInterface>& service) = 0;

  /// Every response, the client's own too, before it completes a command.
  virtual bool ACMPDidReceiveResponse(const AVB17221ACMPMessage& response,
                                      const std::shared_ptr<AVB17221ACMPInterface>& service) = 0;
};

/// One interface's service for IEEE 1722.1's connection management protocol. Every operation may be called from any
/// thread, a client's callback and a completion handler included.
class AVB17221ACMPInterface : public ControlProtocol<AVB17221ACMPInterface, AVB17221ACMPClient> {
 public:
  using ControlProtocol::ControlProtocol;

  static std::string_view KSClassName() { return abi::control::kACMPServiceClass; }
  [[nodiscard]] static Result<> addToInterfaceNamed(std::string_view name);
  [[nodiscard]] static Result<> removeFromInterfaceNamed(std::string_view name);

  static auto ACMPInterfaceWithInterface(const std::shared_ptr<AVBInterface>& interface) {
    return createOnInterface(interface);
  }
  static auto ACMPInterfaceWithInterfaceNamed(std::string_view name) { return createOnInterfaceNamed(name); }

  /// Where every message goes, responses too.
  static AVBMACAddress multicastDestinationAddress() {
    return AVBMACAddress::fromInteger(abi::control::kACMPMulticastAddress);
  }

  /// Sends a copy of `command` with the next sequence ID; false if it did not go out. Either way `handler` is called
  /// exactly once, on the callbacks queue, with:
  ///
  /// - no error and the response, whose status tells how the command fared;
  /// - `Timeout` and the command, after one resend. Each wait is 2 s for CONNECT_TX, 4.5 s for CONNECT_RX, 500 ms for
  ///   DISCONNECT_RX and 200 ms for the rest;
  /// - the reason and the command, if it cannot be sent or resent, as after the service's termination.
  bool sendACMPCommandMessage(const AVB17221ACMPMessage& command, CompletionHandler<AVB17221ACMPMessage> handler);

  /// Another name of the same.
  bool sendACMPSyncCommandMessage(const AVB17221ACMPMessage& command, CompletionHandler<AVB17221ACMPMessage> handler) {
    return sendACMPCommandMessage(command, std::move(handler));
  }

  /// Sends `message` as it is, and waits for nothing.
  [[nodiscard]] Result<> sendACMPMessage(const AVB17221ACMPMessage& message);
  [[nodiscard]] Result<> sendACMPResponseMessage(const AVB17221ACMPMessage& response) {
    return sendACMPMessage(response);
  }

  /// Gives `client` the messages meant for an entity: as a listener the RX messages and the responses to CONNECT_TX and
  /// DISCONNECT_TX, as a talker the rest. False if the entity has a client.
  ///
  /// The service holds the client until it is removed or the service ends, so a client that holds the interface must
  /// remove itself. Setting and removing wait for the callbacks queue.
  bool setHandler(std::shared_ptr<AVB17221ACMPClient> client, std::uint64_t entityID);
  void removeHandlerForEntityID(std::uint64_t entityID);
  void removeHandlerForGUID(std::uint64_t entityID) { removeHandlerForEntityID(entityID); }

 protected:
  void receivedControlFrameWithInfo(const AVB1722ControlFrameInfo& info, ByteView payload) override;
  void serviceTerminated() override;

 private:
  friend ControlProtocol;
  static constexpr bool kForgetsMonitorWhenRefused = false;

  ClientTable<AVB17221ACMPClient> handlers_{*this};
  PendingCommands<AVB17221ACMPMessage> pending_{*this};
};

}  // namespace kelvane
