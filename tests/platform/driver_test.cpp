/*
 * Exercises the driver through its nub connection, with an in-memory network supplying the
 * interfaces. Numbered calls add and remove requests for protocol services on an interface. The
 * tests then look at the published properties and services, and at whether the adapter can send.
 * Others cover identifiers, loading the nub again after it has gone, and the stages by which the
 * AV mode changes.
 */
#include "kelvane/platform/driver/driver.h"

#include <set>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kelvane/platform/abi/internal/nub.h"
#include "kelvane/platform/abi/network.h"
#include "kelvane/platform/driver/identifiers.h"
#include "kelvane/platform/in_memory_network.h"
#include "kelvane/platform/internal/host.h"
#include "kelvane/platform/local_services.h"
#include "kelvane/platform/network_configuration.h"
#include "kelvane/platform/semaphore.h"

namespace kelvane {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Interface names travel as numbers, with the first character in the lowest byte.
constexpr std::uint64_t kEn0 = 0x306E65;
// Only seven characters fit, so enp1s0f0 and enp1s0f1 share this number.
constexpr std::uint64_t kEnp1s0f = 0x66307331706E65;

class DriverTest : public testing::Test {
 protected:
  // Finds the interfaces that carry the key with the value true, so a key that is absent or false
  // keeps an interface out.
  static std::vector<std::string> interfacesWanting(const char* key) {
    std::vector<std::string> names;
    for (const auto& interface : findServices(matching("KSEthernetInterface", Plist::Dictionary{{key, true}}))) {
      names.push_back(*interface.property("Interface Name").string());
    }
    return names;
  }

  static ServiceHandle aecpOn(const char* name) {
    return findService(abi::interfaceServiceMatching("KSAVB17221AECPService", name));
  }

  // Sends an empty frame to learn whether the adapter is awake. The adapter is used without a
  // check, so the interface must exist.
  static bool canSendOn(const char* name) {
    return driver::Driver::shared().adapterNamed(name)->send(driver::OutgoingFrame()) == KSReturn::Success;
  }

  ManualClock clock_;
  InMemoryNetwork network_;
  Connection nub_ = Connection::open(findService("KSAVBNub")).value();
};

TEST_F(DriverTest, EachRequestIsCountedAndShownOnItsInterfaceOnly) {
  network_.addInterface({.name = "en0"});
  // en01 begins with en0, so a request matched by prefix would wrongly show up on it as well.
  network_.addInterface({.name = "en01"});
  const std::pair<int, const char*> requests[] = {
      {4, "WantsMVRP"},
      {6, "WantsMSRP"},
      {8, "Wants17221AECPService"},
      {10, "Wants17221ACMPService"},
      {12, "Wants1722MAAPService"},
      {14, "Wants17221ADPService"},
  };
  // Each number adds a request and the next one removes it. Two adds and one removal leave the
  // interface wanted, the second removal clears it, and a third finds nothing to remove.
  for (const auto& [add, key] : requests) {
    SCOPED_TRACE(key);
    EXPECT_EQ(nub_.call(add, {kEn0}), KSReturn::Success);
    EXPECT_EQ(nub_.call(add, {kEn0}), KSReturn::Success);
    EXPECT_EQ(nub_.call(add + 1, {kEn0}), KSReturn::Success);
    EXPECT_THAT(interfacesWanting(key), ElementsAre("en0"));
    EXPECT_EQ(nub_.call(add + 1, {kEn0}), KSReturn::Success);
    EXPECT_THAT(interfacesWanting(key), IsEmpty());
    EXPECT_EQ(nub_.call(add + 1, {kEn0}), KSReturn::NotFound);
    EXPECT_FALSE(canSendOn("en0"));
  }
  // A call without its argument is refused, as is 16, the number after the last pair.
  EXPECT_EQ(nub_.call(8), KSReturn::BadArgument);
  EXPECT_EQ(nub_.call(16, {kEn0}), KSReturn::BadArgument);
}

TEST_F(DriverTest, ACutNameReachesBothPortsButWakesOnlyTheOneThatIsOpened) {
  network_.addInterface({.name = "enp1s0f0", .avEnabled = false});
  network_.addInterface({.name = "enp1s0f1", .avEnabled = false});
  ASSERT_EQ(abi::interfaceNameScalar("enp1s0f1"), kEnp1s0f);
  ASSERT_EQ(nub_.call(8, {kEnp1s0f}), KSReturn::Success);
  EXPECT_TRUE(aecpOn("enp1s0f0"));

  // Both ports offer the service, but opening it on one wakes that port alone. The connection is
  // kept in a variable so that it stays open during the checks.
  const auto connection = Connection::open(aecpOn("enp1s0f1"));
  EXPECT_TRUE(canSendOn("enp1s0f1"));
  EXPECT_FALSE(canSendOn("enp1s0f0"));
  EXPECT_EQ(nub_.call(9, {kEnp1s0f}), KSReturn::Success);
}

TEST_F(DriverTest, ARequestOutlastsItsServiceAndItsInterface) {
  // With no such interface the request fails and is not counted, which is why a single removal at
  // the end is enough.
  EXPECT_EQ(nub_.call(8, {kEn0}), KSReturn::NoDevice);
  network_.addInterface({.name = "en0"});
  const auto first = aecpOn("en0");
  ASSERT_TRUE(first);

  EXPECT_TRUE(network_.terminateService("en0", "KSAVB17221AECPService"));
  EXPECT_FALSE(aecpOn("en0"));
  network_.republishServices("en0");
  const auto second = aecpOn("en0");
  // Publishing again yields a new service and does not bring the terminated one back to life.
  EXPECT_TRUE(second && second != first);

  network_.removeInterface("en0");
  EXPECT_TRUE(second.isTerminated());
  network_.addInterface({.name = "en0"});
  // The request made before the removal still holds, so the service returns along with the
  // interface.
  EXPECT_TRUE(aecpOn("en0"));
  EXPECT_EQ(nub_.call(9, {kEn0}), KSReturn::Success);
  EXPECT_FALSE(aecpOn("en0"));
}

TEST_F(DriverTest, IdentifiersCarryTheHostsAddressAndAreGivenOutOnce) {
  const std::uint64_t address = host::macAddress();
  const std::uint64_t entityID = nub_.query(18).value();
  // FFFE goes between the two halves of the address: 0x020304050607 becomes 0x020304FFFE050607.
  EXPECT_EQ(entityID, (address >> 24) << 40 | 0xFFFE000000 | (address & 0xFFFFFF));
  EXPECT_EQ(nub_.service().property("EntityID"), Plist(entityID));
  const std::uint64_t base = nub_.query(24).value();
  // The address moves up 16 bits and the lowest bit of its first byte is set: 0x020304050607 gives
  // 0x0303040506070000.
  EXPECT_EQ(base, address << 16 | 0x0100000000000000);

  for (const int next : {19, 21}) {
    // A pool of the same purpose stands for another process.
    driver::IdentifierPool otherProcess(next == 19 ? "model" : "entity");
    std::set<std::uint64_t> ours;
    std::set<std::uint64_t> all;
    for (int i = 0; i < 100; ++i) {
      // Each identifier goes into both sets, while those of the other pool go only into all. 200
      // distinct values therefore mean no repeats within a pool or between the two.
      all.insert(*ours.insert(nub_.query(next).value()).first);
      all.insert(otherProcess.allocate().value());
    }
    EXPECT_EQ(all.size(), 200);
    for (const std::uint64_t identifier : all) {
      EXPECT_EQ(identifier >> 16, base >> 16);
      // The call after the allocating one gives an identifier back. It accepts those handed out
      // through this nub, and each only once.
      EXPECT_EQ(nub_.call(next + 1, {identifier}), ours.contains(identifier) ? KSReturn::Success : KSReturn::NotFound);
    }
    EXPECT_EQ(nub_.call(next + 1, {*ours.begin()}), KSReturn::NotFound);
  }
}

TEST_F(DriverTest, TheNubIsLoadedThroughTheResourcesOrTheLoader) {
  DriverFaults faults;
  const auto resources = findService("KSResources");
  faults.terminate(findService("KSAVBNub"));
  EXPECT_EQ(resources.setProperty("KSAVB", "KSService"), KSReturn::Success);
  // Setting the property again succeeds, but must not produce a second nub.
  EXPECT_EQ(resources.setProperty("KSAVB", "KSService"), KSReturn::Success);
  EXPECT_EQ(findServices("KSAVBNub").size(), 1);

  faults.terminate(findService("KSAVBNub"));
  faults.setNubLoading(DriverFaults::NubLoading::ThroughLoader);
  EXPECT_EQ(resources.setProperty("KSAVB", "KSService"), KSReturn::NotPrivileged);
  EXPECT_FALSE(findService("KSAVBNub"));
  Semaphore started;
  // The reply may come later, so the test waits for it. That also keeps the captured semaphore
  // alive until it is signalled.
  LocalServiceConnection<OSTServiceProtocol>("varnuco.ostrel").proxy()->startService("AVBNub", [&](bool) {
    started.signal();
  });
  started.wait();
  EXPECT_TRUE(findService("KSAVBNub"));
}

TEST_F(DriverTest, AVModeChangesOnlyOnceSetCommittedAndApplied) {
  network_.addInterface({.name = "en0", .avEnabled = false});
  network_.addInterface({.name = "en1", .avCapable = false});
  auto preferences = NetworkPreferences::open("test").value();
  EXPECT_FALSE(preferences.serviceForInterface("en2"));
  EXPECT_EQ(preferences.serviceForInterface("en1")->avCapability, std::nullopt);
  EXPECT_FALSE(preferences.setAVCapability("en1", true));

  // The && chain fixes the order: set, apply, commit. Applying before the commit changes nothing,
  // so the value stays false until the second applyChanges().
  EXPECT_TRUE(preferences.setAVCapability("en0", true) && preferences.applyChanges() && preferences.commitChanges());
  EXPECT_EQ(preferences.serviceForInterface("en0")->avCapability, false);
  EXPECT_TRUE(preferences.applyChanges());
  EXPECT_EQ(preferences.serviceForInterface("en0")->avCapability, true);
}

}  // namespace
}  // namespace kelvane
