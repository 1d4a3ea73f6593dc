/*
 * Tests what an interface object reports about the hardware behind its name: address, link speed,
 * capability, AV mode and the descriptor for an entity model. The objects are created by name and
 * need no hardware, so tests remove, replace or alter the network's interfaces while keeping the
 * same object. Properties are changed through DriverFaults, failures of the AV mode switch are set
 * through the network configuration faults, and captured log lines show which steps ran.
 */
#include "kelvane/interface/interface.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kelvane/interface/hardware_interface.h"
#include "kelvane/interface/streaming_manager.h"
#include "kelvane/model/topology/avb_interface.h"
#include "kelvane/platform/in_memory_network.h"
#include "kelvane/platform/network_configuration.h"
#include "kelvane/platform/time_sync.h"
#include "tests/support/hex.h"
#include "tests/support/log_capture.h"

namespace kelvane {
namespace {

using test::hex;
using testing::ElementsAre;
using testing::IsEmpty;

class InterfaceTest : public testing::Test {
 protected:
  InterfaceTest() {
    // The three names cover the combinations used below: "on" is capable and enabled, "off" is
    // capable but not enabled, and "plain" is neither.
    network.addInterface({.name = "on", .macAddress = 0x020000123456, .displayName = "Stage"});
    network.addInterface({.name = "off", .avEnabled = false});
    network.addInterface({.name = "plain", .avCapable = false, .avEnabled = false});
  }

  // The faults are set through a free function rather than a member, so they are cleared here to
  // keep them from the next test.
  ~InterfaceTest() override { setNetworkConfigurationFaults({}); }

  ManualClock clock;
  InMemoryNetwork network;
  DriverFaults faults;
};

TEST_F(InterfaceTest, NeedsANameButNoHardware) {
  EXPECT_THAT([] { AVBEthernetInterface::create(""); },
              testing::ThrowsMessage<std::invalid_argument>("interface name must be specified"));
  // "on" exists, but not as a Wi-Fi interface, so this object has no hardware: its speed is 0 and
  // it has no address.
  const auto unknown = AVBWiFiInterface::create("on");
  EXPECT_EQ(unknown->linkSpeed(), 0);
  EXPECT_FALSE(unknown->macAddress());
  EXPECT_THAT(unknown->description(), testing::MatchesRegex(R"(<AVBWiFiInterface\(0x[0-9a-f]+\): on>)"));
}

TEST_F(InterfaceTest, ListsInterfacesByKindAndCapability) {
  EXPECT_THAT(AVBWiFiInterface::allInterfaces(), IsEmpty());
  network.addInterface({.name = "air", .kind = InMemoryNetwork::Kind::WiFi});
  // Has the right class but no properties, and must appear neither in the lists nor in the count
  // of four.
  faults.publish({"KSEthernetInterface"}, {});

  // Wi-Fi interfaces count as Ethernet ones too, so "air" is in both lists.
  EXPECT_THAT(AVBEthernetInterface::allInterfaces(), ElementsAre("on", "off", "plain", "air"));
  EXPECT_THAT(AVBEthernetInterface::supportedInterfaces(), ElementsAre("on", "off", "air"));
  EXPECT_THAT(AVBWiFiInterface::supportedInterfaces(), ElementsAre("air"));
  EXPECT_EQ(findServices(AVBEthernetInterface::ksregMatchingDictionaryForAnyInterface()).size(), 4);
  EXPECT_EQ(findService(AVBWiFiInterface::ksregMatchingDictionaryForInterfaceName("air")).parent(),
            findService(AVBWiFiInterface::ksregMatchingDictionaryForNetworkController()));
}

TEST_F(InterfaceTest, TakesItsAddressFromTheInterfaceOrElseTheController) {
  const auto interface = AVBEthernetInterface::create("on");
  const ServiceHandle service = findService(AVBEthernetInterface::ksregMatchingDictionaryForInterfaceName("on"));
  // Eight bytes are not a MAC address. A malformed property gives no address at all, not the
  // controller's.
  faults.setProperty(service, "KSMACAddress", hex("0102030405060708"));
  EXPECT_FALSE(interface->macAddress());

  // With the property gone, the controller's address is used and the object keeps it.
  faults.setProperty(service, "KSMACAddress", {});
  EXPECT_EQ(interface->macAddress(), AVBMACAddress::fromInteger(0x020000123456));

  faults.setProperty(service, "KSMACAddress", hex("020000abcdef"));
  // The lookup by name reads the property afresh and sees the change; the object does not.
  EXPECT_EQ(AVBEthernetInterface::macAddressForInterfaceNamed("on"), AVBMACAddress::fromInteger(0x020000ABCDEF));
  EXPECT_EQ(interface->macAddress(), AVBMACAddress::fromInteger(0x020000123456)) << "kept once found";
}

TEST_F(InterfaceTest, TakesTheAddressOfAnInterfaceOfItsNameThatIsBack) {
  const auto interface = AVBEthernetInterface::create("on");
  ASSERT_EQ(interface->streamingManager()->streamIDForStreamIndex(1), 0x0200001234560001u);
  std::uint64_t previous = 0x020000123456;
  // Two rounds show that the kept address is replaced each time an interface of the name returns,
  // not just the first time.
  for (const std::uint64_t address : {0x0200000000B2, 0x0200000000C3}) {
    network.removeInterface("on");
    EXPECT_EQ(interface->macAddress(), AVBMACAddress::fromInteger(previous)) << "the last one found, meanwhile";
    network.addInterface({.name = "on", .macAddress = address});
    EXPECT_EQ(interface->macAddress(), AVBMACAddress::fromInteger(address));
    // The stream ID is the address shifted up 16 bits with the index below it: 0x0200000000B2 and
    // index 1 give 0x0200000000B20001.
    EXPECT_EQ(interface->streamingManager()->streamIDForStreamIndex(1), address << 16 | 1);
    EXPECT_EQ(interface->avbInterfaceDescriptor()->macAddress(), AVBMACAddress::fromInteger(address));
    previous = address;
  }
}

TEST_F(InterfaceTest, TheFrameTimeFollowsTheLinkSpeed) {
  const test::LogCapture log;
  const auto interface = AVBEthernetInterface::create("on");
  // The time is that of 12,336 bits, rounded up to whole nanoseconds: at 2.5 Gbit/s, 4934.4
  // becomes 4935. A speed of 0 is treated as 100 Mbit/s, and only that case is logged.
  const std::pair<std::uint64_t, std::uint32_t> kCases[] = {
      {100'000'000, 123'360}, {1'000'000'000, 12'336}, {2'500'000'000, 4'935}, {10'000'000'000, 1'234}, {0, 123'360}};
  for (const auto& [speed, nanoseconds] : kCases) {
    network.setLinkSpeed("on", speed);
    EXPECT_EQ(interface->maximumFrameTime(), nanoseconds) << speed;
  }
  EXPECT_THAT(log.lines(),
              ElementsAre("Maximum frame time being determined from 100Mbit since link speed is currently 0"));
}

TEST_F(InterfaceTest, SwitchesAVModeWhereItIsPossible) {
  const test::LogCapture log;
  // Neither an incapable nor an unknown interface gets as far as a logged step, and the display
  // name falls back to the name itself.
  for (const char* name : {"plain", "unknown"}) {
    EXPECT_FALSE(AVBInterface::enableAVBOnInterfaceNamed(name));
    EXPECT_FALSE(AVBInterface::isAVBCapableInterfaceNamed(name));
    EXPECT_EQ(AVBInterface::localizedDisplayNameForInterfaceNamed(name), name);
  }

  const auto interface = AVBInterface::create("off");
  EXPECT_TRUE(interface->isStreamingCapable());
  EXPECT_FALSE(interface->isStreamingEnabled());
  EXPECT_TRUE(AVBInterface::enableAVBOnInterfaceNamed("off"));
  EXPECT_TRUE(interface->isStreamingEnabled());

  // A failed authorisation is logged, but the switch goes on without it and still succeeds.
  setNetworkConfigurationFaults({.authorizationStatus = 7});
  EXPECT_TRUE(AVBInterface::disableAVBOnInterfaceNamed("off"));
  EXPECT_FALSE(interface->isStreamingEnabled());
  EXPECT_THAT(log.lines(), ElementsAre("attempting to enable AV mode returned YES", "commit changes returned YES",
                                       "apply changes returned YES", "Creating the authorisation failed: status = 7",
                                       "attempting to disable AV mode returned YES", "commit changes returned YES",
                                       "apply changes returned YES"));
}

TEST_F(InterfaceTest, ASwitchFailsIfAnyStepDoesButTakesThemAll) {
  // One step fails in each round, yet the other two still run: two lines say YES and one says NO,
  // and the result is false.
  for (const auto& fault : {NetworkConfigurationFaults{.set = true}, {.commit = true}, {.apply = true}}) {
    const test::LogCapture log;
    setNetworkConfigurationFaults(fault);
    EXPECT_FALSE(AVBInterface::enableAVBOnInterfaceNamed("off"));
    EXPECT_EQ(log.count("returned YES"), 2);
    EXPECT_EQ(log.count("returned NO"), 1);
  }
  setNetworkConfigurationFaults({.open = true});
  EXPECT_FALSE(AVBInterface::disableAVBOnInterfaceNamed("on"));
  // "on" has AV mode enabled, so this false comes from the configuration that could not be opened.
  EXPECT_FALSE(AVBInterface::isAVBEnabledOnInterfaceNamed("on"));
}

TEST_F(InterfaceTest, DescribesItselfForAnEntityModel) {
  CNgPTPManager::sharedgPTPManager().systemDomain().setState(
      {.clockIdentity = 0x0102030405060708, .ports = {{"on", {.portNumber = 9}}}});
  const auto descriptor = AVBEthernetInterface::create("on")->avbInterfaceDescriptor();
  // "Stage" takes 5 bytes and 59 zeros fill the name up to 64. The clock identity and the port
  // number 9 at the end come from the domain state set above.
  EXPECT_EQ(
      descriptor->descriptorData(),
      hex("0009 0000 5374616765 00*59 ffff 020000123456 0007 0102030405060708 f8 f8 436a ef ef 00 fd 00 00 0009"));

  const test::LogCapture log;
  // Without hardware or a port in the domain there is still a descriptor, with port number 0 and
  // the interface's name.
  const auto bare = AVBInterface::create("unknown")->avbInterfaceDescriptor();
  EXPECT_EQ(bare->portNumber(), 0);
  EXPECT_EQ(bare->objectName(), "unknown");
}

}  // namespace
}  // namespace kelvane
