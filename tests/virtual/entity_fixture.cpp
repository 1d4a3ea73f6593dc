/*
 * Plays the controllers' side of a conversation with an entity and supplies a device whose hooks
 * report what reached them. A command passes from send() through sendAECP() to sendFrame(), which
 * puts it on the tap and settles the clock, so that immediate reactions are there on return.
 * Reading goes the other way, from frames() through sent() to ask(), and empties the tap, so each
 * look sees only what came since the last. The sequence counter links the two: sendAECP() advances
 * it and ask() compares the answer with it.
 */
#include "tests/virtual/entity_fixture.h"

#include <bit>

#include "kelvane/interface/hardware_interface.h"
#include "kelvane/model/formats/stream_format.h"
#include "kelvane/model/formats/video_format.h"
#include "kelvane/platform/text.h"
#include "tests/support/sample_models.h"

namespace kelvane::test {
namespace {

constexpr int kAECP = 0xFB;
// Combined with the ID by a bitwise or: 0xA gives 02:00:01:00:00:0a. IDs have to fit in the lower
// 24 bits.
constexpr std::uint64_t kControllerAddresses = 0x020001000000;

}  // namespace

std::ostream& operator<<(std::ostream& stream, const Answer& answer) {
  stream << "status " << answer.status << ": ";
  for (const std::uint8_t byte : answer.payload) stream << formatted("%02x", byte);
  return stream;
}

std::ostream& operator<<(std::ostream& stream, const Sent& sent) {
  return stream << formatted("to %" PRIx64 " type %04x ", sent.to, sent.commandType) << sent.answer;
}

// The call is noted before the delay, so a test can see it while the hook is still busy. The
// status is read afterwards, so a change made meanwhile counts.
AECPStatus Device::called(std::string call) {
  calls.add(std::move(call));
  if (delay.load() > 0s) Clock::sleepFor(delay);
  return status;
}

AECPStatus Device::setConfigurationTo(std::uint16_t configuration) {
  return called(formatted("configuration %u", configuration));
}

AECPStatus Device::setVideoClusterFormatSpecific(AVB17221AEMVideoCluster&, const AVB17221AEMVideoFormatSpecific& format,
                                                 const AVB17221AEMVideoAspectRatio&, std::uint16_t colorSpace,
                                                 const AVB17221AEMVideoSize&) {
  return called(formatted("video %u %u", format.word(), colorSpace));
}

AECPStatus Device::setStream(AVB17221AEMStream& stream, const AVB17221AEMStreamFormat& format) {
  const AECPStatus result = called(formatted("format %" PRIx64, format.streamFormat()));
  return result == AECPStatus::Success ? AVBVirtualEntity::setStream(stream, format) : result;
}

// The status set by the test is ignored here, unlike in setStream(): the base stops the stream
// regardless and its result is returned.
AECPStatus Device::stopStream(AVB17221AEMStream& stream) {
  called("stop");
  return AVBVirtualEntity::stopStream(stream);
}

// Casting from octets fixes the byte order in memory whatever the host's endianness: the flags are
// 80 00 00 00 and the last counter is 01 02 03 04.
AECPStatus Device::getStream(AVB17221AEMStream&, CounterBlock counters, std::uint32_t& validFlags) {
  using Octets = std::array<std::uint8_t, 4>;
  validFlags = std::bit_cast<std::uint32_t>(Octets{0x80, 0, 0, 0});
  counters.back() = std::bit_cast<std::uint32_t>(Octets{1, 2, 3, 4});
  return called("counters");
}

// Name index 3 of stream input 1 in configuration 2 is noted as "name 3 of 5:1 in 2: Out".
AECPStatus Device::setObjectOfType(DescriptorType type, std::uint16_t index, std::uint16_t configuration,
                                   const std::string& name, std::uint16_t nameIndex) {
  return called(
      formatted("name %u of %u:%u in %u: %s", nameIndex, std::to_underlying(type), index, configuration, name.c_str()));
}

AECPStatus Device::setAssociationID(std::uint64_t associationID) {
  return called(formatted("association %" PRIx64, associationID));
}

AECPStatus Device::setAudioUnit(AVB17221AEMAudioUnit&, const AVB17221AEMSamplingRate& rate) {
  return called(formatted("audio rate %u", rate.word()));
}

AECPStatus Device::setVideoClusterSamplingRate(AVB17221AEMVideoCluster&, const AVB17221AEMSamplingRate& rate) {
  return called(formatted("video rate %u", rate.word()));
}

AECPStatus Device::setSensorCluster(AVB17221AEMSensorCluster&, const AVB17221AEMSamplingRate& rate) {
  return called(formatted("sensor rate %u", rate.word()));
}

AECPStatus Device::setClockDomain(AVB17221AEMClockDomain&, std::uint16_t source) {
  return called(formatted("clock %u", source));
}

// Of a list of numbers only the first is noted, so the list must not be empty. Other kinds of
// value leave just "control".
AECPStatus Device::setControl(AVB17221AEMControl&, const ControlValues& values) {
  const auto* numbers = std::get_if<List<ControlNumber>>(&values);
  return called(numbers ? formatted("control %d", numbers->front().as<int>()) : "control");
}

// Adds to the ID passed in, so 0 becomes 5 and a test can tell that the hook's value was used.
// This happens even if the status is a failure.
AECPStatus Device::startOperation(std::uint16_t operation, DescriptorType type, std::uint16_t index,
                                  std::uint16_t& operationID) {
  operationID += 5;
  return called(formatted("operation %u on %u:%u", operation, std::to_underlying(type), index));
}

std::shared_ptr<AVBVirtualStream> Device::createOutputStreamForUniqueID(std::uint16_t uniqueID) {
  if (!makesStreams) return nullptr;
  auto stream = std::make_shared<TestStream>(uniqueID);
  stream->setStreamID(0x5100 + uniqueID);
  return stream;
}

// The network is declared before the interface and so already exists when addInterface() uses it.
EntityTest::EntityTest() : interface_(addInterface("mem0")) {}

std::shared_ptr<AVBInterface> EntityTest::addInterface(const char* name) {
  InMemoryNetwork::Interface description;
  description.name = name;
  network_.addInterface(description);
  return AVBEthernetInterface::create(name);
}

std::shared_ptr<AVB17221AEMEntity> EntityTest::model(std::uint64_t entityID) {
  auto entity = everyTypeEntity(entityID);
  entity->setCurrentConfiguration(1);
  return entity;
}

void EntityTest::sendFrame(std::uint64_t station, int subtype, int messageType, int status, std::uint64_t streamID,
                           const Bytes& body) {
  // 14 bytes of Ethernet header and 12 of control header precede the body. Status and length share
  // a word, five bits above eleven: status 4 with a body of 28 bytes gives 0x201c.
  Bytes frame(26 + body.size());
  ByteWriter(frame)
      .u48(subtype == kAECP ? kEntityAddress : 0x91E0F0010000)
      .u48(kControllerAddresses | station)
      .u16(0x22F0)
      .number(subtype << 8 | messageType, 2)
      .number(status << 11 | body.size(), 2)
      .u64(streamID)
      .bytes(body);
  tap_->send(frame);
  clock_.settle();
}

void EntityTest::sendAECP(std::uint64_t controller, int messageType, int status, ByteView fields,
                          std::uint64_t target) {
  Bytes body(10 + fields.size());
  // Incremented before use, so the counter still holds the number of the latest command when ask()
  // checks the answer.
  ByteWriter(body).u64(controller).u16(++sequenceID_).bytes(fields);
  sendFrame(controller, kAECP, messageType, status, target, body);
}

void EntityTest::send(std::uint64_t controller, std::uint16_t commandType, ByteView payload, int status) {
  Bytes fields(2 + payload.size());
  ByteWriter(fields).u16(commandType).bytes(payload);
  sendAECP(controller, 0, status, fields);
}

std::vector<Bytes> EntityTest::frames(int subtype) {
  std::vector<Bytes> found;
  for (const Bytes& frame : tap_->take()) {
    ByteReader reader(frame);
    const std::uint64_t destination = reader.u48();
    reader.skip(6);
    if (reader.u16() != 0x22F0 || reader.u8() != subtype) continue;
    const bool isCommand = (reader.u8() & 1) == 0;
    const std::size_t length = reader.u16() & 0x7FF;
    const std::uint64_t target = reader.u64();
    // A command goes to its target, a response to the controller, whose ID is the next field and
    // is read only in that case.
    if (subtype == kAECP) {
      EXPECT_EQ(destination, kControllerAddresses | (isCommand ? target : reader.u64()));
    }
    reader.seek(14);
    // Cuts off any padding behind the control data: a length of 28 yields 40 bytes.
    found.push_back(toBytes(reader.bytes(12 + length)));
  }
  return found;
}

std::vector<Sent> EntityTest::sent() {
  std::vector<Sent> messages;
  for (const Bytes& frame : frames(kAECP)) {
    ByteReader reader(frame);
    const bool isCommand = (reader.u16() & 0xF) == 0;
    Answer answer(reader.u16() >> 11, "");
    std::uint64_t entity = reader.u64();
    std::uint64_t other = reader.u64();
    // In a response the entity's ID comes first and the controller's second. In a command from the
    // entity it is the controller, so the two are swapped.
    if (isCommand) std::swap(entity, other);
    EXPECT_EQ(entity, kEntityID);
    const std::uint16_t sequenceID = reader.u16();
    const std::uint16_t commandType = reader.u16();
    answer.payload = toBytes(reader.rest());
    messages.push_back({other, commandType, answer, sequenceID});
  }
  return messages;
}

Answer EntityTest::ask(std::uint64_t controller, std::uint16_t commandType, std::string_view payload) {
  send(controller, commandType, payload);
  const auto messages = sent();
  // Frames left unread from earlier steps would break the count of one, so the tap must hold no
  // other AEM frames beforehand. On failure the status is -1, which five bits on the wire cannot
  // give.
  const bool isAnswer = messages.size() == 1 && messages[0].to == controller &&
                        messages[0].commandType == commandType && messages[0].sequenceID == sequenceID_;
  EXPECT_TRUE(isAnswer) << "command " << commandType << ": " << testing::PrintToString(messages);
  return isAnswer ? messages[0].answer : Answer(-1, "");
}

}  // namespace kelvane::test
