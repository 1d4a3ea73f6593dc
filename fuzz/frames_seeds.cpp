// Valid conversations for frames_fuzzer.cpp to start from.

#include <string>

#include "fuzz/frames.h"
#include "fuzz/fuzzer.h"
#include "fuzz/models.h"
#include "kelvane/model/controls/control.h"
#include "kelvane/protocol/acmp_message.h"
#include "kelvane/protocol/aecp_constants.h"
#include "tests/support/hex.h"
#include "tests/support/sample_models.h"

namespace kelvane::fuzz {
namespace {

using test::hex;

constexpr std::uint64_t kATDECCGroup = 0x91E0F0010000;
// This and the next are the top two bits of the word that also holds the command type, so adding
// them leaves the type as it was.
constexpr std::uint16_t kUnsolicited = 0x8000;
constexpr std::uint16_t kControllerRequest = 0x4000;

Bytes frame(std::uint64_t destination, std::uint64_t source, const std::string& text, ByteView rest = {}) {
  // The padding matters: 0x0180C200000E would otherwise print as 11 digits, and the bytes after it
  // would no longer line up.
  Bytes bytes = hex(formatted("%012" PRIx64 " %012" PRIx64 " %s", destination, source, text.c_str()));
  patch(bytes, bytes.size(), rest);
  return bytes;
}

// `body` begins with the stream ID or what stands in its place.
Step control(std::uint64_t destination, std::uint64_t source, int subtype, int messageType, ByteView body) {
  // The header takes 18 bytes, with status and length left zero, so `body` starts at offset 18.
  // That is the offset addConnections() gives echo() along with a stream ID.
  return {FrameStep::ControlFrame,
          frame(destination, source, formatted("22f0 %02x %02x 0000", subtype, messageType), body)};
}

// The number fills two bytes, so one wait is at most 65535 ms.
Step wait(std::uint16_t milliseconds) { return {FrameStep::Wait, packed({}, milliseconds)}; }
Step peerDelay(std::uint16_t milliseconds) { return {FrameStep::PeerDelay, packed({}, milliseconds)}; }

Step echo(std::uint8_t back, std::uint8_t offset = 0, const char* bytes = "") {
  return {FrameStep::Echo, packed(hex(bytes), back, offset)};
}

// packed() writes each number as wide as its type, hence the conversion of `toPeer` to one byte.
// The value comes last and may be empty.
Step request(Request what, bool toPeer, std::uint16_t index = 0, const char* value = "") {
  return {FrameStep::Request, packed(hex(value), what, std::uint8_t{toPeer}, index)};
}

// Works from the inside out: the IDs and a sequence number, which is 1 in every message, go before
// `fields`, and control() puts the header before those.
Step aecp(AECPMessageType type, ByteView fields, std::uint64_t controllerID = kStrangerID) {
  return control(kEntityAddress, kStrangerAddress, kAECP, std::to_underlying(type),
                 packed(fields, kEntityID, controllerID, std::uint16_t{1}));
}

// The type stands at offset 18 + 16 + 2 = 36 of the frame, after header, IDs and sequence number,
// and the payload at 38.
Step command(AEMCommandType type, ByteView payload, std::uint64_t controllerID = kStrangerID) {
  return aecp(AECPMessageType::AEMCommand, packed(payload, type), controllerID);
}

Step notification(AEMCommandType type, ByteView payload, std::uint16_t flags = kUnsolicited) {
  // The OR yields an int, which must go back to 16 bits because packed() takes the width from the
  // type.
  const auto word = static_cast<std::uint16_t>(flags | std::to_underlying(type));
  return control(kControllerAddress, kPeerAddress, kAECP, std::to_underlying(AECPMessageType::AEMResponse),
                 packed(payload, kPeerID, kControllerID, std::uint16_t{1}, word));
}

// The stream ID is zero and the stranger acts as the controller. The 20 zero bytes cover the rest
// of the message, so both unique IDs are 0.
Step acmp(ACMPMessageType type, std::uint64_t talkerID, std::uint64_t listenerID) {
  return control(kATDECCGroup, kStrangerAddress, kACMP, std::to_underlying(type),
                 packed(hex("00*20"), std::uint64_t{0}, kStrangerID, talkerID, listenerID));
}

// In 0x2838 the low 11 bits are the length, 56 bytes after the entity ID, and the top five the
// valid time, 5 units of two seconds. Message type 0 announces an entity, 1 withdraws it and 2
// asks for it.
Step adp(int messageType, std::uint64_t entityID, int availableIndex) {
  return {FrameStep::Frame, frame(kATDECCGroup, kPeerAddress,
                                  formatted("22f0 fa %02x 2838 %016" PRIx64
                                            " 0200000000000042 00000508 0002 4001 0002 4001 00000000 %08x "
                                            "0200000000000007 00*20",
                                            messageType, entityID, availableIndex))};
}

// Names a block of 0xfe00 = 65024 addresses, so it conflicts with any address picked from that
// block. Types 1, 2 and 3 are probe, defend and announce.
Step maap(int messageType) {
  return {FrameStep::Frame,
          frame(0x91E0F000FF00, kStrangerAddress,
                formatted("22f0 fe %02x 0810 00*8 91e0f0000000 fe00 91e0f0000000 fe00", messageType))};
}

// One message with one vector of one value; `events` are its packed events.
Step msrp(int type, const std::string& value, const std::string& events, const char* vectorHeader = "0001") {
  // The zeros at the end close the attribute list. The vector header has the number of values in
  // its low 13 bits, so 0x2001 is one value with LeaveAll set as well.
  const Bytes list = hex(vectorHeader + (" " + value + " " + events + " 0000"));
  // Both lengths are measured, not stated by the caller. For the domain in addConnections() the
  // value has 4 bytes and the list 2 + 4 + 1 + 2 = 9.
  const Bytes message = packed(list, static_cast<std::uint8_t>(type), static_cast<std::uint8_t>(hex(value).size()),
                               static_cast<std::uint16_t>(list.size()));
  Bytes bytes = frame(0x0180C200000E, kStrangerAddress, "22ea 00", message);
  // A second end mark closes the whole packet. It lies outside the list's length.
  patch(bytes, bytes.size(), hex("0000"));
  return {FrameStep::Frame, bytes};
}

// Each payload goes to the entity as a command, and to the controller as a notification.
void addCommands(std::vector<Input>& inputs) {
  using enum AEMCommandType;
  const auto both = [](Input& input, AEMCommandType type, const Bytes& payload) {
    input.insert(input.end(), {command(type, payload), notification(type, payload)});
  };
  // Each call makes one conversation, whose commands act on the same state in turn, so a command
  // that undoes another has to follow it.
  const auto add = [&](std::initializer_list<std::pair<AEMCommandType, const char*>> commands) {
    // This refers into `inputs`, and holds only while nothing is appended to `inputs` itself.
    Input& input = inputs.emplace_back(Input{request(Request::Register, false)});
    for (const auto& [type, payload] : commands) both(input, type, hex(payload));
  };
  // The top flag bit in the last one releases what the first acquired. In the next line, flag 1
  // unlocks in the same way.
  add({{AcquireEntity, "00*16"}, {EntityAvailable, ""}, {AcquireEntity, "80 00*15"}});
  add({{LockEntity, "00*16"}, {LockEntity, "00000001 00*12"}, {ReadDescriptor, "0001 0000 001a 0001"}});
  add({{SetConfiguration, "0000 0000"}, {GetConfiguration, ""}, {SetAssociationID, "11*8"}, {GetAssociationID, ""}});
  add({{SetStreamFormat, "0005 0000 00a0040840000800"}, {GetStreamFormat, "0006 0001"}, {GetStreamInfo, "0005 0000"}});
  add({{SetVideoFormat, "0015 0000 00000006 0101 0004 028001e0"}, {GetVideoFormat, "0015 0000"}});
  add({{GetSensorFormat, "0016 0000"}, {SetStreamInfo, "0006 0000 00*44"}, {GetStreamInfo, "0006 0000"}});
  // A name fills 64 bytes: here one letter and 63 zeros, then 64 letters with no zero to end them.
  add({{SetName, "0005 0000 0000 0001 41 00*63"}, {SetName, "00*5 01 0000 41*64"}, {GetName, "0001 0001 00*4"}});
  add({{SetSamplingRate, "0002 0000 0000bb80"},
       {SetSamplingRate, "0015 0000 0000001e"},
       {GetSamplingRate, "0016 0000"}});
  add({{SetClockSource, "0024 0000 0001 0000"},
       {GetClockSource, "0024 0000"},
       {StartOperation, "000b 0000 0000 0001"}});
  add({{StartStreaming, "0006 0000"}, {StopStreaming, "0005 0000"}, {GetCounters, "0005 0000"}, {Reboot, "00*4"}});
  add({{GetAVBInfo, "0009 0000"}, {GetASPath, "00*4"}, {GetCounters, "0009 0000"}, {GetAudioMap, "000e 0000 00*4"}});
  add({{GetCounters, "00*4"}, {GetCounters, "000a 0000"}, {GetName, "00*8"}, {SetSamplingRate, "0016 0000 0000000a"}});
  add({{RegisterUnsolicitedNotification, ""}, {SetClockSource, "0024 00*6"}, {DeregisterUnsolicitedNotification, ""}});

  // The payloads are the controls' own current values, so each has the length that its control's
  // format needs.
  for (const auto& control : fullModel(kEntityID)->currentConfigurationObject()->controls()) {
    const Bytes payload =
        packed(control->value()->currentValueData(), DescriptorType::Control, control->descriptorIndex());
    // Unlike add(), this registers nothing first. back() below is the input added here, so each
    // control gets one conversation of four steps.
    both(inputs.emplace_back(), SetControl, payload);
    both(inputs.back(), GetControl, payload);
  }

  // An owner that is asked whether it is still there, and is or is not.
  const Step acquire = command(AcquireEntity, hex("00*16"));
  // The ID has to differ from that of `acquire`, or the owner would merely be asking again.
  const Step contest = command(AcquireEntity, hex("00*16"), kStrangerID + 1);
  inputs.push_back({acquire, contest, echo(0), echo(1), wait(1000)});
  inputs.push_back({request(Request::Acquire, false), contest, request(Request::Relinquish, false)});
  // By the standard a lock lapses after a minute, which this wait just exceeds.
  inputs.push_back({command(LockEntity, hex("00*16")), contest, wait(61'000)});

  inputs.push_back({aecp(AECPMessageType::AddressAccessCommand, hex("0001 0004 0000000000001000 00*4")),
                    aecp(AECPMessageType::LegacyAVCCommand, hex("0003 01ff30")),
                    aecp(AECPMessageType::VendorUniqueCommand, hex("001122334455 0102"))});
}

void addRequests(std::vector<Input>& inputs) {
  // Running up to Count gives a request added before it a seed with no change here.
  for (std::uint8_t number = 0; number < std::to_underlying(Request::Count); ++number) {
    const Request what{number};
    inputs.push_back({request(what, false, 0, "0000bb80 00*4"), peerDelay(5), request(what, true, 0, "0001 00*6"),
                      echo(0), wait(2000)});
  }
  // IN_PROGRESS, and no answer in time.
  inputs.push_back({peerDelay(1000), request(Request::GetControl, true), echo(0, 16, "48"), wait(700)});

  // More than may be in flight, to a peer that leaves meanwhile.
  Input& burst = inputs.emplace_back(10, request(Request::GetControl, true));
  // Replaces the first of the ten, which leaves nine requests after the delay.
  burst.front() = peerDelay(100);
  burst.insert(burst.end(), {wait(100), adp(1, kPeerID, 0)});

  const auto model = fullModel(kPeerID);
  for (const auto type : {DescriptorType::Entity, DescriptorType::Configuration, DescriptorType::AudioUnit,
                          DescriptorType::StreamPortInput, DescriptorType::Control}) {
    const auto object = model->objectOfType(type, 0, 1);
    // The descriptor goes last, behind its configuration, type and index, so its length needs no
    // field of its own.
    const Bytes place = packed(object->descriptorData(), object->configurationIndex(), type, std::uint16_t{0});
    inputs.push_back({{FrameStep::PeerDescriptor, place},
                      request(Request::Enumerate, true),
                      notification(AEMCommandType::SetControl, hex("001a 0000 0001"))});
  }
}

void addConnections(std::vector<Input>& inputs) {
  using enum ACMPMessageType;
  const std::string stream = formatted("%016" PRIx64, kStreamID);
  // These are 25 bytes: stream ID 8, destination 6, VLAN 2, frame size 2, frames per interval 2,
  // priority and rank 1, latency 4. The failed form below adds a bridge ID and a code, 9 more.
  const std::string talker = stream + " 91e0f0001234 0002 00e0 0001 70 000007d0";
  // Three events share a byte as 36a + 6b + c. JoinIn is 1, so one value gives 36 = 0x24, and the
  // two values of the domain below give 36 + 6 = 0x2a.
  const std::string joinIn = "24";
  // Leave is 5, and 5 * 36 = 0xb4. The `80` after it for listeners packs four to a byte: ready is
  // 2, and 2 * 64 = 0x80.
  const std::string leave = "b4";

  // The entity is talker and listener at once, so one command drives both roles. The queries stand
  // before the disconnect, while there is a connection to ask about.
  inputs.push_back({acmp(ConnectRXCommand, kEntityID, kEntityID), wait(2000), acmp(GetRXStateCommand, 0, kEntityID),
                    acmp(GetTXStateCommand, kEntityID, 0), acmp(GetTXConnectionCommand, kEntityID, 0),
                    acmp(DisconnectRXCommand, kEntityID, kEntityID), wait(1000)});

  // As a talker, against a station that wants its address, and for a listener that comes and goes.
  inputs.push_back({acmp(ConnectTXCommand, kEntityID, kStrangerID), echo(0), maap(2), wait(2000), maap(1), maap(3),
                    msrp(3, stream, joinIn + " 80"), msrp(3, stream, leave + " 80"), wait(2000),
                    acmp(DisconnectTXCommand, kEntityID, kStrangerID)});

  // As a listener, to a talker that answers, advertises, fails and withdraws.
  inputs.push_back({acmp(ConnectRXCommand, kStrangerID, kEntityID), echo(0, 18, stream.c_str()),
                    msrp(1, talker, joinIn), msrp(2, talker + " 8000020000000007 01", joinIn), wait(300),
                    command(AEMCommandType::GetStreamInfo, hex("0005 0000")), msrp(1, talker, leave, "2001"),
                    wait(2000), acmp(DisconnectRXCommand, kStrangerID, kEntityID), wait(500)});

  // To a talker that is silent, and to another meanwhile.
  inputs.push_back({acmp(ConnectRXCommand, kStrangerID, kEntityID), acmp(ConnectRXCommand, kPeerID, kEntityID),
                    wait(5000), acmp(ConnectRXCommand, kPeerID, kEntityID),
                    acmp(ConnectRXCommand, kStrangerID, kEntityID)});

  // Written out by hand because a VLAN message has no list length, which msrp() would put in.
  // 0x2003 is LeaveAll with three values, from VLAN 2 on, and 0x2b = 36 + 6 + 1 joins all three.
  const Step vlan{FrameStep::Frame, frame(0x0180C2000021, kStrangerAddress, "88f5 00 01 02 2003 0002 2b 0000 0000")};
  inputs.push_back({msrp(4, "05 02 0003", "2a", "0002"), vlan, wait(300), echo(0), wait(16'000)});
}

void addMirroring(std::vector<Input>& inputs) {
  using enum AEMCommandType;
  const Step mirror{FrameStep::Mirror, {}};
  // The two flags make 0xc000, which marks the notification as the peer's wish for a change.
  const auto asks = [](AEMCommandType type, const char* payload) {
    return notification(type, hex(payload), kUnsolicited | kControllerRequest);
  };
  inputs.push_back({mirror, request(Request::ConnectTwin, true), wait(4000),
                    asks(SetSamplingRate, "0002 0000 0000bb80"), asks(SetClockSource, "0024 0000 0001 0000"),
                    asks(SetName, "00*8 41*64"), wait(4000), asks(SetConfiguration, "00*4"), wait(4000),
                    asks(SetSamplingRate, "0002 0000 00017700"), wait(4000), request(Request::DisconnectTwin, true)});
  inputs.push_back({mirror, request(Request::Connect, true), request(Request::ClearConnections, true), wait(3000),
                    request(Request::ClearConnections, false)});
  // The peer refuses what it has asked for, so the twin has to go back.
  for (const Step& wish : {asks(SetClockSource, "0024 0000 0001 0000"), asks(SetSamplingRate, "0002 0000 0000bb80")}) {
    // Offset 16 is the status byte, with the status in its upper five bits: 0x58 is 11, not
    // supported, as 0x48 in addRequests() is 9.
    inputs.push_back({mirror, peerDelay(100), wish, echo(0, 16, "58"), wait(100), echo(0, 16, "58"), wait(4000)});
  }
  inputs.push_back({mirror, request(Request::ConnectTwin, false), adp(0, kPeerID, 0), wait(4000), adp(1, kPeerID, 0)});
}

}  // namespace

std::vector<Input> seeds() {
  // The first asks for every entity, by ID 0, and for this one, then a stranger comes and goes. In
  // the second the peer's index falls from 9 to 0, as after a restart, a frame announces this
  // entity's own ID, and 12 seconds outlast the 10 for which an announcement is valid.
  std::vector<Input> inputs{
      {adp(2, 0, 0), adp(2, kEntityID, 0), adp(0, kStrangerID, 1), adp(0, kStrangerID, 2), adp(1, kStrangerID, 3)},
      {adp(0, kPeerID, 9), wait(2500), adp(0, kPeerID, 0), adp(0, kEntityID, 5), wait(12'000)},
  };
  addCommands(inputs);
  addRequests(inputs);
  addConnections(inputs);
  addMirroring(inputs);
  return inputs;
}

}  // namespace kelvane::fuzz
