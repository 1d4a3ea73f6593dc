// The `publish` example, as a foreign controller and tshark see it.

#include <chrono>
#include <csignal>
#include <map>
#include <optional>
#include <ranges>
#include <string>

#include <gmock/gmock.h>

#include "kelvane/platform/text.h"
#include "tests/support/capture.h"
#include "tests/support/hex.h"

namespace kelvane::test {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;

class Publish : public WireTest {
 protected:
  Publish() : WireTest({"setpriv"}) {}
};

// A control frame to entity 0xE1: `header` up to the subtype and message type, then `body` after the target.
Bytes controlFrame(const std::string& header, ByteView body) {
  Bytes frame = hex(header);
  frame.resize(std::max<std::size_t>(26 + body.size(), 60));
  ByteWriter writer(frame);
  writer.seek(16);
  writer.number(body.size(), 2).u64(0xE1).bytes(body);
  return frame;
}

// Sends a frame from B, and returns the status of the answer to it.
int statusOf(BareSocket& socket, const char* header, ByteView body) {
  const Bytes frame = controlFrame(header, body);
  socket.send(frame);
  for (ByteView answer; !(answer = socket.receive()).empty();) {
    if (answer[14] == frame[14] && answer[15] == frame[15] + 1) return answer[16] >> 3;
  }
  return -1;
}

// `publish` on A as entity 0xE1, and a foreign station on B.
struct PublishedEntity {
  /// Whether it has said that it has published.
  bool published() { return publish.readLine() == "published 0x00000000000000e1"; }

  /// Whether it leaves cleanly on a signal.
  bool leaves() {
    publish.signal(SIGTERM);
    return publish.finish() == 0;
  }

  const Wire wire;
  BareSocket socket{Wire::kInterfaceB, 0x22F0, &wire.b};
  ChildProcess publish{{exampleProgram("publish"), Wire::kInterfaceA, "--entity-id", "0xe1"}, &wire.a};
};

// Registers `controller` from the station's address, and returns the status of the answer. Its sequence ID is the
// controller's, cut to 16 bits.
int registerAt(BareSocket& socket, const std::string& station, std::uint64_t controller) {
  const auto sequenceID = static_cast<std::uint16_t>(controller);
  Bytes body(12);
  ByteWriter(body).u64(controller).u16(sequenceID).u16(0x24);
  socket.send(controlFrame("02000000000a " + station + " 22f0 fb00", body));
  for (ByteView answer; !(answer = socket.receive()).empty();) {
    ByteReader reader(answer.subspan(26));
    if (answer[14] == 0xFB && answer[15] == 1 && reader.u64() == controller && reader.u16() == sequenceID) {
      return answer[16] >> 3;
    }
  }
  return -1;
}

// The controller that an AEM response of the command type is for, if the frame is one.
std::optional<std::uint64_t> aemResponseTo(ByteView frame, std::uint16_t commandType) {
  ByteReader reader(frame);
  reader.seek(14);
  if (reader.u16() != 0xFB01) return std::nullopt;
  reader.seek(26);
  const std::uint64_t controller = reader.u64();
  reader.skip(2);
  return reader.u16() == commandType && reader.ok() ? std::optional(controller) : std::nullopt;
}

TEST_F(Publish, AnswersDecodeAndItDepartsOnASignal) {
  const Wire wire;
  Capture capture(wire.b, Wire::kInterfaceB);
  BareSocket socket(Wire::kInterfaceB, 0x22F0, &wire.b);
  ChildProcess publish({exampleProgram("publish"), Wire::kInterfaceA, "--entity-id", "0xe1", "--controls", "3"},
                       &wire.a);
  ASSERT_EQ(publish.readLine(), "published 0x00000000000000e1");

  const auto aem = [&](const std::string& command) {
    return statusOf(socket, "02000000000a 02000000000b 22f0 fb00", hex("00000000000000c1 0000" + command));
  };
  for (const char* descriptor :
       {"0000 0000", "0001 0000", "0002 0000", "0005 0000", "0006 0000", "0009 0000", "000a 0000", "000c 0000",
        "000d 0000", "000e 0000", "000f 0000", "0014 0001", "0017 0001", "001a 0002", "0024 0000"}) {
    EXPECT_EQ(aem(std::string("0004 0000 0000") + descriptor), 0) << descriptor;
  }
  for (const char* command :
       {"0000 00*16", "0001 00*16", "0002", "0006 0000 0000", "0007", "0008 0005 0000 00a0020840000800",
        "0009 0006 0000", "0010 00*8 4e6577 00*61", "0011 00*8", "0014 0002 0000 0000bb80", "0015 0002 0000",
        "0016 0024 00*6", "0017 0024 0000", "0018 001a 0002 fffa", "0019 001a 0002", "0022 0006 0000", "0024",
        "0027 0009 0000", "0028 0000 0000"}) {
    EXPECT_EQ(aem(command), 0) << command;
  }
  EXPECT_EQ(statusOf(socket, "91e0f0010000 02000000000b 22f0 fc00", hex("00*7 c1 00*7 e1 00*7 f1 00*20")), 0);
  EXPECT_EQ(aem("000f 0006 0000"), 0);

  publish.signal(SIGTERM);
  EXPECT_EQ(publish.finish(), 0);
  EXPECT_TRUE(capture.waitFor([](ByteView frame) { return frame[14] == 0xFA && frame[15] == 1; }));

  EXPECT_THAT(capture.malformed(), IsEmpty());
  EXPECT_THAT(capture.decode("ieee17221.entity_name", {"ieee17221.entity_name"}), ElementsAre("Kelvane example"));
  EXPECT_THAT(capture.decode("ieee17221.mac_address", {"ieee17221.mac_address"}), Contains("02:00:00:00:00:0a"));
}

TEST_F(Publish, AnswersNothingToAGroupAddress) {
  const Wire wire;
  Capture capture(wire.b, Wire::kInterfaceB);
  BareSocket socket(Wire::kInterfaceB, 0x22F0, &wire.b);
  ChildProcess publish({exampleProgram("publish"), Wire::kInterfaceA, "--entity-id", "0xe1"}, &wire.a);
  ASSERT_EQ(publish.readLine(), "published 0x00000000000000e1");

  // A real controller, which sorts after the forged ones.
  const char* fromB = "02000000000a 02000000000b 22f0 fb00";
  ASSERT_EQ(statusOf(socket, fromB, hex("0000000000002000 0000 0024")), 0);
  std::vector<Bytes> forged;
  for (int i = 0; i < 1024; ++i) {
    forged.push_back(
        controlFrame("02000000000a ffffffffffff 22f0 fb00", hex(formatted("%016x 0000 0024", 0x1000 + i))));
  }
  const std::vector<ByteView> frames(forged.begin(), forged.end());
  socket.send(frames);
  EXPECT_EQ(statusOf(socket, fromB, hex("00000000000000c1 0001 0010 00*8 4e6577 00*61")), 0);

  // The real controller hears of the new name last.
  EXPECT_TRUE(capture.waitFor([](ByteView frame) {
    return frame[14] == 0xFB && frame[15] == 1 &&
           std::ranges::equal(frame.subspan(26, 12), hex("0000000000002000 0000 8010"));
  }));
  EXPECT_EQ(std::ranges::count_if(capture.frames(),
                                  [](ByteView frame) { return std::ranges::equal(frame.first(6), hex("ff*6")); }),
            0);
}

// The talker's MAAP on a real link: each probe has its window, even the last.
TEST_F(Publish, AnAddressDefendedInAnswerToItsFourthProbeStaysOutOfTheConnection) {
  const Wire wire;
  BareSocket socket(Wire::kInterfaceB, 0x22F0, &wire.b);
  ChildProcess publish({exampleProgram("publish"), Wire::kInterfaceA, "--entity-id", "0xe1"}, &wire.a);
  ASSERT_EQ(publish.readLine(), "published 0x00000000000000e1");

  socket.send(controlFrame("91e0f0010000 02000000000b 22f0 fc00", hex("00*7 c1 00*7 e1 00*7 f1 00*20")));
  std::uint64_t probed = 0;
  int probes = 0;
  std::optional<std::uint64_t> connected;
  for (ByteView frame; !connected && !(frame = socket.receive()).empty();) {
    ByteReader reader(frame);
    if (frame[14] == 0xFE && frame[15] == 0x01) {
      reader.seek(26);
      const std::uint64_t address = reader.u48();
      if (probes == 0) probed = address;
      if (address == probed && ++probes == 4) {
        Bytes defend = hex("02000000000a 02000000000b 22f0 fe02 0810 00*8 00*16 00*18");
        ByteWriter writer(defend);
        writer.seek(26);
        writer.u48(address).u16(1).u48(address).u16(1);
        socket.send(defend);
      }
    } else if (frame[14] == 0xFC && frame[15] == 0x01) {
      EXPECT_EQ(frame[16] >> 3, 0);
      reader.seek(54);
      connected = reader.u48();
    }
  }
  ASSERT_EQ(probes, 4);
  ASSERT_TRUE(connected);
  EXPECT_NE(*connected, probed);

  publish.signal(SIGTERM);
  EXPECT_EQ(publish.finish(), 0);
}

TEST_F(Publish, OneStationCannotTakeEveryRegistration) {
  PublishedEntity entity;
  ASSERT_TRUE(entity.published());

  std::map<int, int> answers;
  for (std::uint64_t controller = 0x1000; controller < 0x1000 + 1100; ++controller) {
    ++answers[registerAt(entity.socket, "02000000000b", controller)];
  }
  EXPECT_THAT(answers, ElementsAre(testing::Pair(0, 16), testing::Pair(8, 1084)));
  EXPECT_EQ(registerAt(entity.socket, "02000000000c", 0xC3), 0);
  EXPECT_TRUE(entity.leaves());
}

TEST_F(Publish, InventedStationsHearOfAChangeNoMoreThanTheTableHolds) {
  PublishedEntity entity;
  ASSERT_TRUE(entity.published());
  BareSocket& socket = entity.socket;

  // Sixteen controllers at each of 64 invented addresses. The first to register have the highest IDs, and so are told
  // last: once 0xffff has heard, everybody has.
  std::map<int, int> answers;
  std::uint64_t controller = 0x10000;
  for (int station = 0; station < 64; ++station) {
    for (int count = 0; count < 16; ++count) {
      ++answers[registerAt(socket, formatted("0200000010%02x", station), --controller)];
    }
  }
  EXPECT_THAT(answers, ElementsAre(testing::Pair(0, 64), testing::Pair(8, 960)));

  Capture capture(entity.wire.b, Wire::kInterfaceB);
  EXPECT_EQ(
      statusOf(socket, "02000000000a 02000000000b 22f0 fb00", hex("00000000000000c1 0001 0010 00*8 4e6577 00*61")), 0);
  ASSERT_TRUE(capture.waitFor([](ByteView frame) { return aemResponseTo(frame, 0x8010) == 0xFFFF; }));
  EXPECT_EQ(
      std::ranges::count_if(capture.frames(), [](ByteView frame) { return aemResponseTo(frame, 0x8010).has_value(); }),
      64);
  EXPECT_TRUE(entity.leaves());
}

TEST_F(Publish, AnswersEveryContenderForAnEntityWhoseOwnerIsSilent) {
  PublishedEntity entity;
  ASSERT_TRUE(entity.published());
  BareSocket& socket = entity.socket;

  // The owner, which never answers the probe of whether it is still there.
  const char* fromB = "02000000000a 02000000000b 22f0 fb00";
  ASSERT_EQ(statusOf(socket, fromB, hex("00000000000000c1 0000 0000 00*16")), 0);
  std::vector<Bytes> contenders;
  for (std::uint64_t controller = 0x2000; controller < 0x2000 + 200; ++controller) {
    Bytes body(28);
    ByteWriter(body).u64(controller).u16(1).u16(0x0000);
    contenders.push_back(controlFrame(fromB, body));
  }
  const std::vector<ByteView> frames(contenders.begin(), contenders.end());
  socket.send(frames);

  // The final answers, not IN_PROGRESS, within 6 s.
  std::map<std::uint64_t, int> answers;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(6);
  for (auto now = std::chrono::steady_clock::now(); answers.size() < 200 && now < deadline;
       now = std::chrono::steady_clock::now()) {
    socket.setTimeout(std::chrono::ceil<std::chrono::milliseconds>(deadline - now));
    for (const ByteView answer : socket.receiveBatch()) {
      const auto controller = aemResponseTo(answer, 0x0000);
      if (const int status = controller ? answer[16] >> 3 : -1; controller && status != 9) {
        EXPECT_TRUE(answers.emplace(*controller, status).second) << *controller;
      }
    }
  }
  EXPECT_EQ(answers.size(), 200U);
  std::map<int, int> statuses;
  for (const int status : answers | std::views::values) ++statuses[status];
  EXPECT_THAT(statuses, ElementsAre(testing::Pair(0, 1), testing::Pair(4, 199)));
  EXPECT_TRUE(entity.leaves());
}

TEST_F(Publish, NamesItsEntityAfterTheInterfaceItPublishesOn) {
  const NetworkNamespace host;
  addVethPair({host, "veth0", 0x0200000000A1}, {host, "veth1", 0x0200000000B2});
  ChildProcess first({exampleProgram("publish"), "veth0"}, &host);
  ASSERT_EQ(first.readLine(), "published 0x020000fffe0000a1");
  ChildProcess second({exampleProgram("publish"), "veth1"}, &host);
  EXPECT_EQ(second.readLine(), "published 0x020000fffe0000b2");

  for (ChildProcess* publish : {&first, &second}) {
    publish->signal(SIGTERM);
    EXPECT_EQ(publish->finish(), 0);
  }
}

TEST_F(Publish, SaysInOneLineWhyItCannotStart) {
  const Wire wire;
  const std::string program = exampleProgram("publish");
  for (const auto& [command, line] : std::vector<std::pair<std::string, std::string>>{
           {program + " veth0 --controls many", "usage: publish <interface> [--entity-id HEX] [--controls N]"},
           {program + " veth9", "veth9: no such Ethernet interface"},
           {"setpriv --bounding-set -net_raw " + program + " veth0",
            "veth0: AV mode needs the CAP_NET_RAW capability"}}) {
    ChildProcess publish({"sh", "-c", command + " 2>&1"}, &wire.a);
    EXPECT_THAT(publish.readAllLines(), ElementsAre(line));
    EXPECT_NE(publish.finish(), 0);
  }
}

}  // namespace
}  // namespace kelvane::test
