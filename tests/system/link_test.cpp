#include <linux/capability.h>
#include <sys/syscall.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kelvane/platform/abi/network.h"
#include "kelvane/platform/driver/driver.h"
#include "kelvane/platform/log.h"
#include "kelvane/platform/network_configuration.h"
#include "kelvane/platform/text.h"
#include "tests/support/capture.h"
#include "tests/support/hex.h"

namespace kelvane::test {
namespace {

using driver::Driver;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

constexpr std::uint16_t kExperimental = 0x88B5;
constexpr driver::MAC kGroup = 0x91E0F000FE00;

// Reports the frames of subtype 7 that it receives, and sends a tagged one to each address that it is told.
const Peer kStation("station", [](const Arguments& arguments) {
  const auto adapter = Driver::shared().adapterNamed(arguments[0]);
  if (adapter->openLink() != KSReturn::Success) return 1;
  const auto subscription = adapter->subscribe({kExperimental, 7, kGroup}, [](const driver::Frame& frame) {
    const auto tag = frame.vlan.value_or(driver::VLANTag());
    say("from %" PRIx64 " vlan %d/%d number %d", frame.source, tag.vlanID, tag.priority, frame.payload[1]);
  });
  say("ready");
  for (std::uint8_t number = 1; const auto line = hear(); ++number) {
    const Bytes payload{7, number};
    adapter->send({*scanHex64(*line), kExperimental, driver::VLANTag{2, 3}, payload});
  }
  return 0;
});

const Peer kWatcher("watcher", [](const Arguments&) {
  const Queue queue("watcher");
  const auto came = [](const ServiceHandle& interface) {
    say("came %s %012" PRIx64 " %" PRIu64, interface.property("Interface Name").string()->c_str(),
        ByteReader(*interface.property("KSMACAddress").data()).u48(),
        interface.parent().property("KSLinkSpeed").numberOr<std::uint64_t>());
  };
  const auto arrivals = Notification::onMatched("KSEthernetInterface", queue, came);
  const auto departures = Notification::onTerminated("KSEthernetInterface", queue, [](const ServiceHandle& interface) {
    say("went %s", interface.property("Interface Name").string()->c_str());
  });
  departures.drain();
  for (const auto& interface : arrivals.drain()) came(interface);
  hear();
  return 0;
});

// Switches AV mode on for one interface, and then tells the mode of each that arrives.
const Peer kEnabler("enabler", [](const Arguments& arguments) {
  enableAVMode(arguments[0]);
  const auto arrivals = Notification::onMatched("KSEthernetInterface", Queue("enabler"), [](const auto& interface) {
    const std::string name = *interface.property("Interface Name").string();
    const bool enabled = NetworkPreferences::open("test")->serviceForInterface(name)->avCapability == true;
    say("%s %s", name.c_str(), enabled ? "on" : "off");
  });
  arrivals.drain();
  say("ready");
  hear();
  return 0;
});

const Peer kUnprivileged("unprivileged", [](const Arguments&) {
  __user_cap_header_struct header{.version = _LINUX_CAPABILITY_VERSION_3};
  __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3]{};
  if (syscall(SYS_capset, &header, none) != 0) return 2;
  setLogSink([](const LogRecord& record) { say("%s", std::string(record.message).c_str()); });
  return NetworkPreferences::open("test")->setAVCapability(Wire::kInterfaceA, true) ? 1 : 0;
});

// Asks for everything on the ports that it is given, as the library does, and sends a discover on each.
const Peer kRequester("requester", [](const Arguments& names) {
  const Connection nub = Connection::open(findService(abi::kNubClass)).value();
  std::vector<Connection> connections;
  for (const std::string& name : names) {
    for (const auto& attachment : driver::attachments()) {
      if (nub.call(attachment.add, {abi::interfaceNameScalar(name)}) != KSReturn::Success) return 1;
    }
    const auto adp = findService(abi::interfaceServiceMatching("KSAVB17221EntityDiscovery", name));
    if (connections.emplace_back(Connection::open(adp).value()).call(0, {0}) != KSReturn::Success) return 2;
  }
  hear();
  return 0;
});

class LinkTest : public WireTest {
 protected:
  static ChildProcess startStation(const NetworkNamespace& where, const char* name) {
    ChildProcess station = kStation.start(where, {name});
    EXPECT_EQ(station.readLine(), "ready");
    return station;
  }

  static std::vector<std::string> groupsIn(const NetworkNamespace& where) {
    return ChildProcess({"ip", "maddress"}, &where).readAllLines();
  }
};

TEST_F(LinkTest, FramesCrossTheWireAndReachOtherProcessesOnTheInterfaceButNotTheirSender) {
  const Wire wire;
  Capture capture(wire.b, Wire::kInterfaceB);
  ChildProcess sender = startStation(wire.a, Wire::kInterfaceA);
  ChildProcess neighbour = startStation(wire.a, Wire::kInterfaceA);
  ChildProcess remote = startStation(wire.b, Wire::kInterfaceB);

  sender.writeLine("91e0f000fe00");
  EXPECT_EQ(remote.readLine(), "from 2000000000a vlan 2/3 number 1");
  EXPECT_EQ(neighbour.readLine(), "from 2000000000a vlan 2/3 number 1");

  // To a stranger, which only the neighbour may see, and then to the remote station.
  sender.writeLine("0200000000ff");
  sender.writeLine("02000000000b");
  EXPECT_EQ(neighbour.readLine(), "from 2000000000a vlan 2/3 number 2");
  EXPECT_EQ(remote.readLine(), "from 2000000000a vlan 2/3 number 3");

  remote.writeLine("02000000000a");
  EXPECT_EQ(sender.readLine(), "from 2000000000b vlan 2/3 number 1");
  EXPECT_THAT(capture.decode("eth.dst.ig == 1", {"eth.dst", "vlan.id", "vlan.priority", "vlan.etype", "frame.len"}),
              ElementsAre("91:e0:f0:00:fe:00 2 3 0x88b5 60"));
  EXPECT_EQ(sender.finish(), 0);
}

TEST_F(LinkTest, JoinsItsGroupDropsUnwantedFramesAndSurvivesTheInterfaceGoingDown) {
  const Wire wire;
  wire.a.ip({"link", "set", Wire::kInterfaceA, "mtu", "9000"});
  wire.b.ip({"link", "set", Wire::kInterfaceB, "mtu", "9000"});
  ChildProcess station = startStation(wire.a, Wire::kInterfaceA);
  EXPECT_THAT(groupsIn(wire.a), Contains(HasSubstr("91:e0:f0:00:fe:00")));
  wire.a.ip({"link", "set", Wire::kInterfaceA, "down"});
  wire.a.ip({"link", "set", Wire::kInterfaceA, "up"});
  waitUntilRunning({wire.b, Wire::kInterfaceB});

  BareSocket stranger(Wire::kInterfaceB, kExperimental, &wire.b);
  for (const char* rest : {"88B6 0701", "88B5 0802", "88B5", "88B5 0703 00*3000", "88B5 0704"}) {
    stranger.send(hex(std::string("91E0F000FE00 020000000077 ") + rest));
  }
  EXPECT_EQ(station.readLine(), "from 20000000077 vlan 0/0 number 4");
  EXPECT_EQ(station.finish(), 0);
}

TEST_F(LinkTest, InterfacesComeAndGoWithLinux) {
  const Wire wire;
  ChildProcess watcher = kWatcher.start(wire.a);
  EXPECT_EQ(watcher.readLine(), "came veth0 02000000000a 10000000000");
  addVethPair({wire.a, "late0", 0x020000000011}, {wire.b, "late1", 0x020000000012});
  EXPECT_EQ(watcher.readLine(), "came late0 020000000011 10000000000");

  wire.a.ip({"link", "set", "late0", "down"});
  wire.a.ip({"link", "set", "late0", "name", "renamed0"});
  EXPECT_EQ(watcher.readLine(), "went late0");
  EXPECT_THAT(watcher.readLine().value_or(""), HasSubstr("came renamed0 020000000011"));
  wire.b.ip({"link", "delete", Wire::kInterfaceB});
  EXPECT_EQ(watcher.readLine(), "went veth0");
  EXPECT_EQ(watcher.finish(), 0);
}

TEST_F(LinkTest, AnInterfaceThatIsPluggedInAgainKeepsItsAVMode) {
  const Wire wire;
  ChildProcess peer = kEnabler.start(wire.a, {Wire::kInterfaceA});
  ASSERT_EQ(peer.readLine(), "ready");
  wire.b.ip({"link", "delete", Wire::kInterfaceB});
  addVethPair({wire.a, "other0", 0x020000000011}, {wire.b, "other1", 0x020000000012});
  EXPECT_EQ(peer.readLine(), "other0 off");
  addVethPair({wire.a, Wire::kInterfaceA, Wire::kAddressA}, {wire.b, Wire::kInterfaceB, Wire::kAddressB});
  EXPECT_EQ(peer.readLine(), "veth0 on");
  EXPECT_EQ(peer.finish(), 0);
}

TEST_F(LinkTest, WithoutTheCapabilityAVModeIsRefusedAndTheLogNamesIt) {
  const Wire wire;
  ChildProcess peer = kUnprivileged.start(wire.a);
  EXPECT_THAT(peer.readAllLines(), ElementsAre(HasSubstr("CAP_NET_RAW")));
  EXPECT_EQ(peer.finish(), 0);
}

TEST_F(LinkTest, PortsWhoseNamesBeginAlikeWorkAloneAndTogether) {
  const NetworkNamespace host;
  const NetworkNamespace outside;
  addVethPair({host, "enp1s0f0", 0x020000000010}, {outside, "far0", 0x020000000020});
  addVethPair({host, "enp1s0f1", 0x020000000011}, {outside, "far1", 0x020000000021});
  const auto isAVTP = [](ByteView frame) { return ByteReader(frame.subspan(12)).u16() == driver::kEtherTypeAVTP; };
  {
    Capture unasked(outside, "far0");
    Capture asked(outside, "far1");
    ChildProcess peer = kRequester.start(host, {"enp1s0f1"});
    EXPECT_TRUE(asked.waitFor(isAVTP));
    EXPECT_EQ(peer.finish(), 0);
    EXPECT_THAT(unasked.frames(), IsEmpty());
  }
  Capture first(outside, "far0");
  Capture second(outside, "far1");
  ChildProcess peer = kRequester.start(host, {"enp1s0f0", "enp1s0f1"});
  ASSERT_TRUE(first.waitFor(isAVTP) && second.waitFor(isAVTP));
  EXPECT_THAT(first.decode("ieee17221", {"eth.src"}), Contains("02:00:00:00:00:10"));
  EXPECT_THAT(second.decode("ieee17221", {"eth.src"}), Contains("02:00:00:00:00:11"));
  EXPECT_EQ(peer.finish(), 0);
}

}  // namespace
}  // namespace kelvane::test
