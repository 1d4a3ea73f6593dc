/*
 * Plays an entity on an in-memory network. A tap hands over each frame, `receive` parses it, and a
 * command for this entity is logged, given a default response, shown to the test's script and
 * answered at once or after a delay. The tap, the timers and the test's calls share their state by
 * running on one queue. Some of these calls nest, such as `advertise` within `receive`, so `sync`
 * has to run its task directly when already on the queue.
 */
#include "tests/support/scripted_entity.h"

#include <algorithm>
#include <utility>

#include "kelvane/protocol/aem_payloads.h"
#include "kelvane/protocol/internal/aecp_codec.h"
#include "tests/support/sample_models.h"

namespace kelvane::test {
namespace {

constexpr std::uint16_t kEtherType = 0x22F0;
constexpr std::uint8_t kAECP = 0xFB;
constexpr std::uint8_t kACMP = 0xFC;
constexpr std::uint64_t kMulticast = 0x91E0'F001'0000;
// Two addresses of 6 bytes and an EtherType of 2.
constexpr std::size_t kEthernetHeaderSize = 14;
// Subtype and message type take 1 byte each, the word of status and length 2, and the stream ID 8.
constexpr std::size_t kControlHeaderSize = 12;
using Status = BitField<std::uint8_t, 15, 11>;
using Length = BitField<std::uint16_t, 10, 0>;

// Keeps the low 40 bits of the ID behind the octet 0x06, which marks a locally administered
// unicast address. 0x0011223344556677 gives 06:33:44:55:66:77. Entities on one network must differ
// in those 40 bits.
std::uint64_t addressOf(std::uint64_t entityID) { return 0x0600'0000'0000 | (entityID & 0xFF'FFFF'FFFF); }

Bytes controlPDU(std::uint8_t subtype, std::uint8_t messageType, std::uint8_t status, std::uint64_t streamID,
                 ByteView payload) {
  Bytes pdu(kControlHeaderSize + payload.size());
  // The status takes the upper 5 bits and the length the lower 11: status 7 with 20 bytes gives
  // 0x3814. A payload may thus have at most 2047 bytes.
  const auto word = Status::with(static_cast<std::uint16_t>(payload.size()), status);
  ByteWriter(pdu).u8(subtype).u8(messageType).u16(word).u64(streamID).bytes(payload);
  return pdu;
}

// Tells which of the two entity IDs in an ACMP message names the addressee: the listener's for
// these three types, the talker's for others.
bool isForListener(ACMPMessageType type) {
  using enum ACMPMessageType;
  return type == ConnectRXCommand || type == DisconnectRXCommand || type == GetRXStateCommand;
}

}  // namespace

ScriptedEntity::ScriptedEntity(InMemoryNetwork& network, const std::shared_ptr<AVB17221AEMEntity>& model)
    : entityID_(model->entityID()),
      advertisement_{.timeToLive = 62,
                     .entityID = entityID_,
                     .entityModelID = model->entityModelID(),
                     .entityCapabilities = model->entityCapabilities()} {
  // The descriptors are kept as bytes from here on, so a later change to the model does not show
  // in the answers; `setDescriptor` is the way to change them.
  for (const auto& object : allDescriptors(model)) {
    setDescriptor(object->configurationIndex(), object->descriptorType(), object->descriptorIndex(),
                  object->descriptorData());
  }
  // On the queue, so that a frame which another thread delivers meanwhile waits until `tap_` is
  // set, which sending needs.
  queue_.sync([&] {
    tap_ = network.addTap([this](ByteView frame) { queue_.sync([&] { receive(frame); }); });
    advertise();
  });
}

ScriptedEntity::~ScriptedEntity() {
  // After this step no delayed answer is left to run, and a frame that still arrives is ignored.
  // The tap goes afterwards and outside the queue, because its callback itself enters the queue.
  queue_.sync([this] {
    silent_ = true;
    delayed_.clear();
  });
  tap_.reset();
}

void ScriptedEntity::advertise(const std::function<void(driver::Advertisement&)>& change) {
  queue_.sync([&] {
    present_ = true;
    // Raised before `change` runs, so a test can still set an index of its own. What `change`
    // alters stays for later advertisements too.
    ++advertisement_.availableIndex;
    if (change) change(advertisement_);
    sendADP(driver::ADPMessageType::EntityAvailable);
  });
}

void ScriptedEntity::depart() {
  queue_.sync([this] {
    // Ends the replies to discovery until the next `advertise`. Commands are still answered;
    // `setSilent` stops those.
    present_ = false;
    sendADP(driver::ADPMessageType::EntityDeparting);
  });
}

void ScriptedEntity::onAEM(Script<AEM> script) {
  queue_.sync([&] { aemScript_ = std::move(script); });
}
void ScriptedEntity::onAddressAccess(Script<AddressAccess> script) {
  queue_.sync([&] { addressAccessScript_ = std::move(script); });
}
void ScriptedEntity::onACMP(Script<ACMP> script) {
  queue_.sync([&] { acmpScript_ = std::move(script); });
}
void ScriptedEntity::setSilent(bool silent) {
  queue_.sync([&] { silent_ = silent; });
}
void ScriptedEntity::setDelay(Duration delay) {
  // Applies to commands that arrive from now on; answers already waiting keep their delay.
  queue_.sync([&] { delay_ = delay; });
}
void ScriptedEntity::setCapacity(std::size_t commands) {
  queue_.sync([&] { capacity_ = commands; });
}

void ScriptedEntity::setDescriptor(std::uint16_t configuration, DescriptorType type, std::uint16_t index,
                                   Bytes descriptor) {
  queue_.sync([&] { descriptors_[{configuration, type, index}] = std::move(descriptor); });
}

void ScriptedEntity::setMemory(std::uint64_t address, Bytes contents) {
  queue_.sync([&] {
    memoryAddress_ = address;
    memory_ = std::move(contents);
  });
}

void ScriptedEntity::notify(AEMCommandType type, const Bytes& payload, const std::function<void(AEM&)>& change) {
  queue_.sync([&] {
    // A controller is in this map once its registration command has arrived. With none registered,
    // nothing is sent.
    for (const auto& [controllerID, address] : registered_) {
      auto message = AEM::responseMessage();
      message.setTargetEntityID(entityID_);
      message.setControllerEntityID(controllerID);
      message.setCommandType(type);
      message.setUnsolicited(true);
      message.setCommandSpecificData(payload);
      // Runs last and once for each controller, so it can override the fields set above.
      if (change) change(message);
      send(message, address);
    }
  });
}

void ScriptedEntity::send(const AVB17221AECPMessage& message, std::uint64_t destinationMAC) {
  // The message's own type decides how it is encoded, so a test can send commands to a controller
  // as well as responses. `takeAEMResponses` returns the AEM answers.
  const auto [info, payload] = encodeAECP(message, isResponse(message.messageType())).value();
  queue_.sync(
      [&] { sendFrame(destinationMAC, controlPDU(kAECP, info.messageType, info.status, info.streamID, payload)); });
}

std::vector<ScriptedEntity::AEM> ScriptedEntity::takeAEMCommands() {
  return queue_.sync([this] { return std::exchange(aemCommands_, {}); });
}

std::vector<ScriptedEntity::AEM> ScriptedEntity::takeAEMResponses() {
  return queue_.sync([this] { return std::exchange(aemResponses_, {}); });
}

std::vector<ScriptedEntity::AddressAccess> ScriptedEntity::takeAddressAccessCommands() {
  return queue_.sync([this] { return std::exchange(addressAccessCommands_, {}); });
}

std::vector<ScriptedEntity::ACMP> ScriptedEntity::takeACMPCommands() {
  return queue_.sync([this] { return std::exchange(acmpCommands_, {}); });
}

std::size_t ScriptedEntity::takePeakInFlight() {
  // Answers still waiting are not forgotten by this: the next one counts them again through
  // `inFlight_`.
  return queue_.sync([this] { return std::exchange(peakInFlight_, 0); });
}

void ScriptedEntity::receive(ByteView frame) {
  ByteReader reader(frame);
  AVB1722ControlFrameInfo info;
  info.destinationMAC = reader.u48();
  info.sourceMAC = reader.u48();
  const std::uint16_t etherType = reader.u16();
  const std::uint8_t subtype = reader.u8();
  info.messageType = reader.u8();
  const std::uint16_t word = reader.u16();
  info.status = Status::of(word);
  info.controlDataLength = Length::of(word);
  info.streamID = reader.u64();
  // Takes as many bytes as the header states, so padding at the end of a frame is left out.
  const ByteView payload = reader.bytes(info.controlDataLength);
  // One check covers the reads above: a frame that is too short fails here, before anything has
  // been acted on.
  if (silent_ || !reader.ok() || etherType != kEtherType) return;

  // The decoder reads the control header itself, so it gets the frame from just behind the
  // Ethernet header.
  if (const auto adp = driver::ADPPDU::decode(frame.subspan(kEthernetHeaderSize));
      adp && subtype == driver::ADPPDU::kSubtype) {
    // AECP commands are picked out by their destination address. ACMP travels by multicast, so
    // `receiveACMP` compares entity IDs instead.
    if (present_ && adp->messageType == driver::ADPMessageType::EntityDiscover) advertise();
  } else if (subtype == kAECP && info.destinationMAC == addressOf(entityID_)) {
    if (const auto message = decodeAECP(info, payload)) receiveAECP(*message);
  } else if (subtype == kACMP && payload.size() >= ACMP::kPayloadSize) {
    ACMP command(payload.first<ACMP::kPayloadSize>());
    command.setMessageType(static_cast<ACMPMessageType>(info.messageType));
    receiveACMP(command);
  }
}

template <class Message>
void ScriptedEntity::answerAECP(const Message& command, std::vector<Message>& log, const Script<Message>& script) {
  // Logged before the capacity check, so a test also sees the commands that go unanswered.
  log.push_back(command);
  if (inFlight_ >= capacity_) return;
  Message response = command;
  response.setMessageType(responseTypeOf(command.messageType()));
  // The default answer is ready before the script sees it, so a script changes just what it cares
  // about. If the script returns false nothing is sent, but a registration made by `fill` stands.
  fill(response);
  if (script && !script(command, response)) return;
  // The response is captured by value because the command may be gone when the delay ends. It
  // still carries the command's source address, which is now the destination.
  afterDelay([this, response] { send(response, response.sourceMAC()->toInteger()); });
}

void ScriptedEntity::receiveAECP(const AVB17221AECPMessage& message) {
  if (message.messageType() == AECPMessageType::AEMCommand) {
    answerAECP(*message.as<AEM>(), aemCommands_, aemScript_);
  } else if (message.messageType() == AECPMessageType::AEMResponse) {
    aemResponses_.push_back(*message.as<AEM>());
  } else if (message.messageType() == AECPMessageType::AddressAccessCommand) {
    answerAECP(*message.as<AddressAccess>(), addressAccessCommands_, addressAccessScript_);
  }
}

void ScriptedEntity::receiveACMP(const ACMP& command) {
  const auto addressee = isForListener(command.messageType()) ? command.listenerEntityID() : command.talkerEntityID();
  if (isResponse(command.messageType()) || addressee != entityID_) return;
  acmpCommands_.push_back(command);
  ACMP response = command;
  response.setMessageType(responseTypeOf(command.messageType()));
  fill(response);
  if (acmpScript_ && !acmpScript_(command, response)) return;
  afterDelay([this, response] {
    std::array<std::uint8_t, ACMP::kPayloadSize> payload{};
    response.setPayload(payload);
    // Goes to the multicast address, unlike an AECP response, which returns to the sender.
    sendFrame(kMulticast, controlPDU(kACMP, std::to_underlying(response.messageType()),
                                     std::to_underlying(response.status()), response.streamID(), payload));
  });
}

void ScriptedEntity::fill(AEM& response) {
  if (response.commandType() == AEMCommandType::RegisterUnsolicitedNotification) {
    // One address for each controller: registering again replaces the earlier one, so it does not
    // double the notifications.
    registered_[response.controllerEntityID()] = response.sourceMAC()->toInteger();
  } else if (response.commandType() == AEMCommandType::DeregisterUnsolicitedNotification) {
    registered_.erase(response.controllerEntityID());
  } else if (response.commandType() == AEMCommandType::ReadDescriptor) {
    // The response began as a copy of the command, so its data is still the request at this point.
    const auto read = aem::decode<aem::ReadDescriptor>(response.commandSpecificData()).value();
    const auto entry = descriptors_.find({read.configurationIndex, read.target.type, read.target.index});
    if (entry == descriptors_.end()) return response.setStatus(AECPStatus::NoSuchDescriptor);
    response.setCommandSpecificData(aem::encode(aem::Descriptor{read.configurationIndex, entry->second}));
  }
}

void ScriptedEntity::fill(AddressAccess& response) const {
  auto tlvs = response.tlvs();
  for (auto& tlv : tlvs) {
    ByteReader reader(memory_);
    // The offset is relative to the start of the block: with memory at 0x1000, address 0x1008
    // reads from byte 8. An address below the start wraps round to a huge offset.
    reader.seek(tlv.address() - memoryAddress_);
    const ByteView block = reader.bytes(tlv.memoryData().size());
    // One unreadable block fails the whole response, which then keeps the TLVs of the command,
    // since the changes were made to a copy.
    if (!reader.ok()) return response.setStatus(AECPStatus::AddressInvalid);
    tlv.setMemoryData(toBytes(block));
  }
  response.setTlvs(std::move(tlvs));
}

void ScriptedEntity::fill(ACMP& response) {
  const std::uint16_t sink = response.listenerUniqueID();
  if (response.messageType() == ACMPMessageType::ConnectRXResponse) {
    // Keyed by the listener's sink, so connecting a sink again replaces its talker, and the count
    // is still 1.
    connections_[sink] = response;
    response.setConnectionCount(1);
  } else if (response.messageType() == ACMPMessageType::DisconnectRXResponse) {
    if (connections_.erase(sink) == 0) response.setStatus(ACMPStatus::NotConnected);
  } else if (response.messageType() == ACMPMessageType::GetRXStateResponse && connections_.contains(sink)) {
    // The talker comes from the stored connection, not from the command. For a sink without one,
    // the response goes out with the command's fields.
    response.setTalkerEntityID(connections_[sink].talkerEntityID());
    response.setTalkerUniqueID(connections_[sink].talkerUniqueID());
    response.setConnectionCount(1);
  }
}

void ScriptedEntity::afterDelay(Task respond) {
  // Counts this answer along with those waiting: with two in flight, a third makes the peak 3.
  // Without a delay the peak is 1.
  peakInFlight_ = std::max(peakInFlight_, inFlight_ + 1);
  if (delay_ == Duration::zero()) return respond();
  ++inFlight_;
  // Spent timers are cleared here and not in their own callbacks, where a timer would destroy the
  // task that is running.
  std::erase_if(delayed_, [](const Timer& timer) { return !timer.isPending(); });
  delayed_.emplace_back().start(queue_, delay_, [this, respond = std::move(respond)]() mutable {
    // Frees the place first, so that a command prompted by this answer finds capacity.
    --inFlight_;
    respond();
  });
}

void ScriptedEntity::sendADP(driver::ADPMessageType type) {
  sendFrame(kMulticast, driver::ADPPDU{type, advertisement_}.encode());
}

void ScriptedEntity::sendFrame(std::uint64_t destinationMAC, ByteView pdu) {
  // Checked when sending, so an answer that was already waiting when silence began is withheld
  // too.
  if (silent_) return;
  Bytes frame(kEthernetHeaderSize + pdu.size());
  ByteWriter(frame).u48(destinationMAC).u48(addressOf(entityID_)).u16(kEtherType).bytes(pdu);
  tap_->send(frame);
}

}  // namespace kelvane::test
