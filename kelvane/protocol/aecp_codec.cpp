/*
 * Translates AECP messages to control frames and back. Each supported class has a `write` and a
 * `read` for its own fields, and a row in `kKinds` ties the pair to a command type. Encoding finds
 * the row by the message's class, decoding by the frame's type; both handle the controller's
 * entity ID and the sequence ID first and leave the rest to the row. Failures collect in the
 * writer or reader and are checked once, before a result is returned. A new class needs both
 * functions and a row.
 */
#include "kelvane/protocol/internal/aecp_codec.h"

#include <array>

namespace kelvane {
namespace {

// Controller ID and sequence ID take 10 of these bytes; the AEM, address access and AVC layouts
// follow them with a 2-byte field.
constexpr std::size_t kCommonPayloadSize = 12;
// Counted from the start of the payload, so it includes the controller ID and sequence ID.
constexpr std::size_t kMinimumVendorPayloadSize = 38;
// The word with mode and length, 2 bytes, and the address, 8.
constexpr std::size_t kTLVHeaderSize = 10;

using TLVMode = BitField<AddressAccessMode, 15, 12>;
using TLVLength = BitField<std::size_t, 11, 0>;

// So whatever is too long for its length field fails the writer too.
static_assert(abi::control::kMaximumPayloadSize <= TLVLength::kMask);

void write(ByteWriter& writer, const AVB17221AECPAEMMessage& message) {
  writer.u16(message.rawCommandType()).bytes(message.commandSpecificData());
}

// The data has no length of its own and runs to the end of the payload, so it must be read last.
void read(ByteReader& reader, AVB17221AECPAEMMessage& message) {
  message.setRawCommandType(reader.u16());
  message.setCommandSpecificData(toBytes(reader.rest()));
}

void write(ByteWriter& writer, const AVB17221AECPAddressAccessMessage& message) {
  // A message without TLVs is refused: the failed writer makes `encodeAECP` return `BadArgument`.
  if (message.tlvs().empty()) writer.fail();
  // The cast loses nothing in a frame that goes out: a TLV takes at least 10 bytes and the buffer
  // holds at most 4095, so it is full long before 65536 of them.
  writer.u16(static_cast<std::uint16_t>(message.tlvs().size()));
  for (const auto& tlv : message.tlvs()) {
    // Mode in the top four bits, length in the lower twelve: a mode of value 1 with 8 bytes of
    // data gives 0x1008.
    const auto word = TLVLength::with(TLVMode::with(std::uint16_t{0}, tlv.mode()), tlv.memoryData().size());
    writer.u16(word).u64(tlv.address()).bytes(tlv.memoryData());
  }
}

void read(ByteReader& reader, AVB17221AECPAddressAccessMessage& message) {
  const std::size_t count = reader.u16();
  // Checked before the vector is made, as the count comes from the frame: a few bytes could
  // otherwise claim 65535 TLVs and have them allocated. Three TLVs need at least 30 bytes.
  if (!reader.fits(count, kTLVHeaderSize)) return reader.fail();
  std::vector<AVB17221AECPAddressAccessTLV> tlvs(count);
  for (auto& tlv : tlvs) {
    const std::uint16_t word = reader.u16();
    tlv.setMode(TLVMode::of(word));
    tlv.setAddress(reader.u64());
    tlv.setMemoryData(toBytes(reader.bytes(TLVLength::of(word))));
  }
  message.setTlvs(std::move(tlvs));
}

void write(ByteWriter& writer, const AVB17221AECPAVCMessage& message) {
  writer.u16(static_cast<std::uint16_t>(message.commandResponse().size())).bytes(message.commandResponse());
}

void read(ByteReader& reader, AVB17221AECPAVCMessage& message) {
  const std::size_t length = reader.u16();
  message.setCommandResponse(toBytes(reader.bytes(length)));
}

void write(ByteWriter& writer, const AVB17221AECPVendorMessage& message) {
  writer.u48(message.protocolID()).bytes(message.protocolSpecificData());
  // The position already counts 10 bytes of IDs and 6 of protocol ID, so data shorter than 22
  // bytes is padded. Four bytes of data end at 20 and get 18 zeros.
  if (writer.position() < kMinimumVendorPayloadSize) writer.zeros(kMinimumVendorPayloadSize - writer.position());
}

void read(ByteReader& reader, AVB17221AECPVendorMessage& message) {
  message.setProtocolID(reader.u48());
  // No length travels with the data, so padding comes back as part of it: 4 bytes sent are read as
  // 22.
  message.setProtocolSpecificData(toBytes(reader.rest()));
}

// How one class of message travels, after the controller's entity ID and the sequence ID.
struct Kind {
  AECPMessageType commandType;
  // Must be true of a message before it is given to `writeFields`, whose cast is unchecked.
  bool (*holds)(const AVB17221AECPMessage&);
  void (*writeFields)(ByteWriter&, const AVB17221AECPMessage&);
  std::unique_ptr<AVB17221AECPMessage> (*readFields)(ByteReader&);
};

// Makes the row for one class. The overloads of `write` and `read` are chosen by `Message`, and
// the lambdas capture nothing, so they convert to plain function pointers.
template <class Message>
constexpr Kind kind(AECPMessageType commandType) {
  return {commandType, [](const AVB17221AECPMessage& message) { return message.as<Message>() != nullptr; },
          [](ByteWriter& writer, const AVB17221AECPMessage& message) {
            write(writer, static_cast<const Message&>(message));
          },
          [](ByteReader& reader) -> std::unique_ptr<AVB17221AECPMessage> {
            auto message = std::make_unique<Message>();
            read(reader, *message);
            return message;
          }};
}

constexpr std::array kKinds{
    kind<AVB17221AECPAEMMessage>(AECPMessageType::AEMCommand),
    kind<AVB17221AECPAddressAccessMessage>(AECPMessageType::AddressAccessCommand),
    kind<AVB17221AECPAVCMessage>(AECPMessageType::LegacyAVCCommand),
    kind<AVB17221AECPVendorMessage>(AECPMessageType::VendorUniqueCommand),
};

// Null for a class without a row. The result points into the static table and stays valid.
const Kind* findKind(const AVB17221AECPMessage& message) {
  const auto found = std::ranges::find_if(kKinds, [&](const Kind& kind) { return kind.holds(message); });
  return found == kKinds.end() ? nullptr : &*found;
}

}  // namespace

// Judged by the class alone, so a response too yields its command's type, whatever `messageType`
// it holds.
std::optional<AECPMessageType> kindOf(const AVB17221AECPMessage& message) {
  const Kind* kind = findKind(message);
  return kind ? std::optional(kind->commandType) : std::nullopt;
}

// The frame's type comes from the message's class and `isResponse`, not from its own
// `messageType`. The target entity ID travels in the header's stream ID field.
Result<ControlFrame> encodeAECP(const AVB17221AECPMessage& message, bool isResponse) {
  const Kind* kind = findKind(message);
  if (!kind) return failure(KSReturn::BadArgument);

  std::array<std::uint8_t, abi::control::kMaximumPayloadSize> buffer;
  ByteWriter writer(buffer);
  writer.u64(message.controllerEntityID()).u16(message.sequenceID());
  kind->writeFields(writer, message);
  // Catches a message too long for the buffer as well as one its `write` refused.
  if (!writer.ok()) return failure(KSReturn::BadArgument);

  const AECPMessageType type = isResponse ? responseTypeOf(kind->commandType) : kind->commandType;
  // A vendor command goes out with `Success` whatever status the message holds; the other types
  // send theirs.
  const AECPStatus status = type == AECPMessageType::VendorUniqueCommand ? AECPStatus::Success : message.status();
  return ControlFrame{{.subtype = abi::control::kAECPSubtype,
                       .messageType = std::to_underlying(type),
                       .status = std::to_underlying(status),
                       .controlDataLength = static_cast<std::uint16_t>(writer.position()),
                       .streamID = message.targetEntityID()},
                      toBytes(writer.written())};
}

std::unique_ptr<AVB17221AECPMessage> decodeAECP(const AVB1722ControlFrameInfo& info, ByteView payload) {
  const AECPMessageType type{info.messageType};
  // Looks up the command type, so a response finds the same row as its command.
  const auto kind = std::ranges::find(kKinds, commandTypeOf(type), &Kind::commandType);
  if (kind == kKinds.end() || info.controlDataLength < kCommonPayloadSize) return nullptr;

  ByteReader reader(payload);
  const std::uint64_t controllerEntityID = reader.u64();
  const std::uint16_t sequenceID = reader.u16();
  auto message = kind->readFields(reader);
  // `readFields` returns a message even when the payload ran short, so this check must come before
  // it is used.
  if (!reader.ok()) return nullptr;

  message->setMessageType(type);
  message->setStatus(AECPStatus{info.status});
  message->setTargetEntityID(info.streamID);
  message->setControllerEntityID(controllerEntityID);
  message->setSequenceID(sequenceID);
  message->setSourceMAC(AVBMACAddress::fromInteger(info.sourceMAC));
  return message;
}

}  // namespace kelvane
