#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kelvane/interface/gptp_port.h"
#include "kelvane/interface/hardware_interface.h"
#include "kelvane/platform/text.h"
#include "kelvane/platform/time_sync.h"
#include "kelvane/protocol/entity_discovery.h"
#include "tests/support/capture.h"

namespace kelvane::test {
namespace {

using testing::Contains;

// Advertises an entity with the domain's grandmaster, and keeps that current.
class Advertiser : public CNClockClient {
 public:
  Advertiser(const std::string& interfaceName, std::uint64_t entityID)
      : interface_(AVBEthernetInterface::create(interfaceName)), entityID_(entityID) {
    const auto entity = std::make_shared<AVB17221Entity>();
    entity->setEntityID(entityID);
    entity->setTimeToLive(10);
    interface_->entityDiscovery()->addLocalEntity(*entity).value();
  }

  void didEndClockGrandmasterChangeForClock(CNgPTPDomain& clock) override {
    const std::lock_guard lock(mutex_);
    const std::uint64_t grandmaster = clock.grandmasterIdentity();
    interface_->entityDiscovery()->changeEntityWithEntityID(entityID_, grandmaster).value();
    say("grandmaster %016" PRIx64, grandmaster);
  }

  std::shared_ptr<AVBgPTPEthernetPort> port() const { return interface_->linkLayerPort(); }

 private:
  const std::shared_ptr<AVBInterface> interface_;
  const std::uint64_t entityID_;
  std::mutex mutex_;  // Keeps an older grandmaster from overtaking a newer one.
};

const Peer kHost("gptp-host", [](const Arguments& arguments) {
  CNgPTPManager::sharedgPTPManager().setManagementSocketPath(arguments[1]);
  CNgPTPDomain& domain = CNgPTPManager::sharedgPTPManager().systemDomain();
  enableAVMode(arguments[0]);
  const auto advertiser = std::make_shared<Advertiser>(arguments[0], std::stoull(arguments[2]));
  const auto port = advertiser->port();
  domain.addClient(advertiser);
  advertiser->didEndClockGrandmasterChangeForClock(domain);
  while (hear()) {
    say("capable %d partner %016" PRIx64 "/%d hops %zu", port->isASCapable(), port->remoteClockIdentity(),
        port->remotePortNumber(), domain.gptpPath().size());
  }
  return 0;
});

// A ptp4l with gPTP's settings that leaves the system's clock alone and bears the delays of software timestamps.
class Ptp4l {
 public:
  Ptp4l(const NetworkNamespace& where, const std::string& interfaceName, const Arguments& settings)
      : socketPath(testing::TempDir() + formatted("kelvane-ptp4l-%d-%s", getpid(), interfaceName.c_str())),
        process_(command(interfaceName, settings), &where) {}
  ~Ptp4l() { std::filesystem::remove(socketPath); }

  const std::string socketPath;

 private:
  Arguments command(const std::string& interfaceName, const Arguments& settings) const {
    Arguments words{"ptp4l", "-q", "-2", "-P", "-S", "-i", interfaceName, "--uds_address=" + socketPath};
    words.insert(words.end(), {"--free_running=1", "--transportSpecific=1", "--ptp_dst_mac=01:80:C2:00:00:0E",
                               "--follow_up_info=1", "--assume_two_step=1", "--path_trace_enabled=1"});
    words.insert(words.end(), {"--neighborPropDelayThresh=100000000", "--min_neighbor_prop_delay=-100000000",
                               "--tx_timestamp_timeout=1000", "--logAnnounceInterval=-1", "--logSyncInterval=-3",
                               "--logMinPdelayReqInterval=-1"});
    words.insert(words.end(), settings.begin(), settings.end());
    return words;
  }

  ChildProcess process_;
};

class Ptp4lTest : public WireTest {
 protected:
  Ptp4lTest() : WireTest({"ptp4l"}) {}
};

TEST_F(Ptp4lTest, BothEndsAdvertiseTheGrandmasterThatPtp4lElected) {
  const Wire wire;
  Capture capture(wire.a, Wire::kInterfaceA);
  // An identity that neither host would have while running free.
  const Ptp4l master(wire.a, Wire::kInterfaceA, {"--priority1=100", "--clockIdentity=0a0b0c.fffe.0d0e0f"});
  const Ptp4l slave(wire.b, Wire::kInterfaceB, {"--priority1=248"});
  ChildProcess a = kHost.start(wire.a, {Wire::kInterfaceA, master.socketPath, "1"});
  ChildProcess b = kHost.start(wire.b, {Wire::kInterfaceB, slave.socketPath, "2"});

  ASSERT_TRUE(a.waitForLine("grandmaster 0a0b0cfffe0d0e0f"));
  ASSERT_TRUE(b.waitForLine("grandmaster 0a0b0cfffe0d0e0f"));
  b.writeLine("report");
  EXPECT_EQ(b.waitForLine("capable"), "capable 1 partner 0a0b0cfffe0d0e0f/1 hops 2");
  EXPECT_EQ(a.finish(), 0);
  EXPECT_EQ(b.finish(), 0);

  const auto advertised =
      capture.decode("ieee17221.message_type == 0", {"ieee17221.entity_id", "ieee17221.gptp_grandmaster_id"});
  EXPECT_THAT(advertised, Contains("0x0000000000000001 0x0a0b0cfffe0d0e0f"));
  EXPECT_THAT(advertised, Contains("0x0000000000000002 0x0a0b0cfffe0d0e0f"));
}

}  // namespace
}  // namespace kelvane::test
