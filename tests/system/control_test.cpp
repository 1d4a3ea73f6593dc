/*
 * Runs two station processes on either end of a veth pair, has each discover the other and send it
 * one AECP and one ACMP command, and checks the outcome twice. The stations' printed lines show
 * what the library reported; tshark's decoding of the captured frames shows what went over the
 * wire. A station first registers its handlers, then advertises and discovers, reports what it
 * found, and commands it each time the test writes a line.
 */
#include <set>

#include <gmock/gmock.h>

#include "kelvane/platform/semaphore.h"
#include "kelvane/platform/text.h"
#include "kelvane/protocol/entity_discovery.h"
#include "tests/support/capture.h"
#include "tests/support/control_peers.h"

namespace kelvane::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Waits for the first remote entity.
class Lookout : public AVB17221EntityDiscoveryDelegate {
 public:
  using Entity = const std::shared_ptr<AVB17221Entity>&;
  using Discovery = const std::shared_ptr<AVB17221EntityDiscovery>&;

  // first_ is set before the semaphore is signalled, so it is filled in when this returns. Each
  // call uses up one signal.
  std::shared_ptr<AVB17221Entity> wait() {
    found_.wait();
    return first_;
  }

  void didAddRemoteEntity(Entity entity, Discovery) override {
    // Later entities signal as well but do not replace the first.
    if (!first_) first_ = entity;
    found_.signal();
  }
  void didAddLocalEntity(Entity, Discovery) override {}
  void didRediscoverLocalEntity(Entity, Discovery) override {}
  void didRediscoverRemoteEntity(Entity, Discovery) override {}
  void didRemoveLocalEntity(Entity, Discovery) override {}
  void didRemoveRemoteEntity(Entity, Discovery) override {}
  void didUpdateLocalEntity(Entity, std::uint32_t, Discovery) override {}
  void didUpdateRemoteEntity(Entity, std::uint32_t, Discovery) override {}

 private:
  Semaphore found_;
  std::shared_ptr<AVB17221Entity> first_;
};

// Sends `other` one command of each protocol, and says how they ended.
void exchangeWith(const AVB17221Entity& other, AVBInterface& interface) {
  // The callbacks hold this local by reference, so each wait() must finish before the function
  // returns. Waiting after each command also fixes the order of the two printed lines.
  Semaphore ended;
  // The payload is a descriptor type and an index, two bytes each, high byte first: 0x0005 and
  // 0x0003, as the capture shows them below.
  auto read = aemCommand({0, 0x05, 0, 0x03});
  read.setTargetEntityID(other.entityID());
  read.setCommandType(AEMCommandType::GetStreamFormat);
  interface.aecp()->sendAEMCommand(read, other.macAddresses().front(), [&](const auto& error, const auto& response) {
    say("AECP %" PRIx64 ", %zu bytes", error->code(), response.commandSpecificData().size());
    ended.signal();
  });
  ended.wait();

  auto connect = acmpMessage(ACMPMessageType::ConnectRXCommand);
  connect.setListenerEntityID(other.entityID());
  connect.setStreamID(0x02000000000A0007);
  connect.setDestinationMAC(AVBMACAddress::fromInteger(0x91E0F000FE01));
  connect.setConnectionCount(3);
  connect.setFlags(ACMPFlags::StreamingWait);
  connect.setVlanID(2);
  interface.acmp()->sendACMPCommandMessage(connect, [&](const auto& error, const auto& response) {
    // On success the line names the station that answered, so the test can tell that the response
    // came from the far end.
    say("ACMP %s", error ? error->description().c_str() : response.sourceMAC()->stringRepresentation().c_str());
    ended.signal();
  });
  ended.wait();
}

// Takes an interface's name and an entity ID. It advertises that entity, and commands the one that it finds on request.
const Peer kStation("control-station", [](const Arguments& arguments) {
  enableAVMode(arguments.at(0));
  const auto interface = AVBInterface::create(arguments.at(0));
  AVB17221Entity own;
  own.setEntityID(scanHex64(arguments.at(1)).value());
  own.setTimeToLive(62);
  const auto entity = std::make_shared<EchoingEntity>();
  // Both handlers are in place before the entity is advertised, since the other station may send
  // commands as soon as it has found it.
  interface->aecp()->setCommandHandler(entity, own.entityID());
  interface->acmp()->setHandler(entity, own.entityID());

  const auto lookout = std::make_shared<Lookout>();
  const auto discovery = interface->entityDiscovery();
  // The delegate is set before discovery starts, so that the first remote entity cannot arrive
  // unreported and leave wait() blocked.
  discovery->setDiscoveryDelegate(lookout);
  discovery->primeIterators();
  if (!discovery->addLocalEntity(own) || !discovery->discoverEntities()) return 1;
  const auto other = lookout->wait();
  say("found %" PRIx64, other->entityID());

  while (hear()) exchangeWith(*other, *interface);
  return 0;
});

// A peer that is slow to answer is sent its command again.
std::vector<std::string> withoutRepeats(std::vector<std::string> lines) {
  // Keeps the first of equal lines and the order of the rest: x, y, x becomes x, y. A repeated
  // command gives an equal line because the decoded fields, sequence ID included, are the same.
  std::set<std::string> seen;
  std::erase_if(lines, [&](const std::string& line) { return !seen.insert(line).second; });
  return lines;
}

class ControlOnAWire : public WireTest {};

TEST_F(ControlOnAWire, TwoProcessesDiscoverAndCommandEachOther) {
  const Wire wire;
  // Starts before the stations do, so that their first frames are captured.
  Capture capture(wire.a, Wire::kInterfaceA);
  ChildProcess a = kStation.start(wire.a, {Wire::kInterfaceA, "a1"});
  ChildProcess b = kStation.start(wire.b, {Wire::kInterfaceB, "b1"});
  // Each station prints this before it listens for "go". Without discovery there is nobody to
  // command, hence ASSERT.
  ASSERT_EQ(a.readLine(), "found b1");
  ASSERT_EQ(b.readLine(), "found a1");

  a.writeLine("go");
  EXPECT_EQ(a.readLine(), "AECP 0, 4 bytes");
  EXPECT_EQ(a.readLine(), "ACMP 02:00:00:00:00:0b");
  b.writeLine("go");
  EXPECT_EQ(b.readLine(), "AECP 0, 4 bytes");
  EXPECT_EQ(b.readLine(), "ACMP 02:00:00:00:00:0a");
  EXPECT_EQ(a.finish(), 0);
  EXPECT_EQ(b.finish(), 0);

  EXPECT_THAT(capture.malformed(), IsEmpty());
  // A response carries the same target as its command, so one filter finds both: message type 0
  // from A, then 1 from B. The control data length of 16 is 8 bytes of controller ID, 2 of
  // sequence ID, 2 of command type and 4 of payload. That makes a 42-byte frame, seen here padded
  // to 60.
  EXPECT_THAT(
      withoutRepeats(
          capture.decode("ieee17221.target_guid == 0xb1",
                         {"eth.src", "eth.dst", "frame.len", "ieee17221.message_type", "ieee17221.status",
                          "ieee17221.control_data_length", "ieee17221.controller_guid", "ieee17221.sequence_id",
                          "ieee17221.command_type", "ieee17221.descriptor_type", "ieee17221.descriptor_index"})),
      ElementsAre("02:00:00:00:00:0a 02:00:00:00:00:0b 60 0 0x00 16 0xc0c0000000000001 0 0x0009 0x0005 0x0003",
                  "02:00:00:00:00:0b 02:00:00:00:00:0a 60 1 0x00 16 0xc0c0000000000001 0 0x0009 0x0005 0x0003"));

  // Shared by command and response, because the handler is expected to return each of these fields
  // unchanged. Only the source address and the message type, 6 or 7, differ; both go to the
  // multicast address, unlike the AECP frames above.
  const std::string stream =
      " 0 44 0x02000000000a0007 0xc0c0000000000001 0xa0a0000000000002 0x0001 0x0002 91:e0:f0:00:fe:01 3 0x0008 0x0002";
  EXPECT_THAT(
      withoutRepeats(
          capture.decode("ieee17221.listener_guid == 0xb1",
                         {"eth.src", "eth.dst", "ieee17221.message_type", "ieee17221.status_field",
                          "ieee17221.control_data_length", "ieee17221.stream_id", "ieee17221.controller_guid",
                          "ieee17221.talker_guid", "ieee17221.talker_unique_id", "ieee17221.listener_unique_id",
                          "ieee17221.dest_mac", "ieee17221.connection_count", "ieee17221.flags", "ieee17221.vlan_id"})),
      ElementsAre("02:00:00:00:00:0a 91:e0:f0:01:00:00 6" + stream, "02:00:00:00:00:0b 91:e0:f0:01:00:00 7" + stream));
}

}  // namespace
}  // namespace kelvane::test
