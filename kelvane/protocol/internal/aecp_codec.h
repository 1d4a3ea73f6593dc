#pragma once

#include <memory>
#include <optional>

#include "kelvane/platform/abi/control.h"
#include "kelvane/protocol/aecp_message.h"

namespace kelvane {

/// The command type of `message`'s class, whatever its `messageType` says. Nothing for the bare base class.
std::optional<AECPMessageType> kindOf(const AVB17221AECPMessage& message);

/// The frame that carries `message` as a command or a response of its class's kind, without addresses. Fails with
/// `BadArgument` if it does not fit one Ethernet frame, or is an address access without TLVs.
Result<ControlFrame> encodeAECP(const AVB17221AECPMessage& message, bool isResponse);

/// Null for an unknown message type, and for a payload that holds less than its fields say.
std::unique_ptr<AVB17221AECPMessage> decodeAECP(const AVB1722ControlFrameInfo& info, ByteView payload);

}  // namespace kelvane
