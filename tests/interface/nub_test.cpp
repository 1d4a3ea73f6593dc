/*
 * Runs the nub client against an in-memory driver whose failures and properties the tests control
 * through `faults`. Calls reach that driver as a selector with scalars, and an interceptor can
 * note them in `events` and choose the answer. The rest covers how the nub's service is loaded on
 * demand, when a shared nub is replaced, and when availability handlers run. Waiting happens in
 * virtual time, so the exact milliseconds spent on retries can be asserted.
 */
#include "kelvane/interface/nub.h"

#include <cstring>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kelvane/interface/central_manager.h"
#include "kelvane/platform/in_memory_network.h"
#include "tests/support/events.h"
#include "tests/support/log_capture.h"

namespace kelvane {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::IsEmpty;
using NubLoading = DriverFaults::NubLoading;

class NubTest : public testing::Test {
 protected:
  // Sets the loading mode before the service goes away, so whatever reacts to the termination
  // already meets the new mode.
  void unload(NubLoading loading) {
    faults.setNubLoading(loading);
    faults.terminate(findService("KSAVBNub"));
  }

  ManualClock clock;
  InMemoryNetwork network;
  test::Events events;
  DriverFaults faults;
};

TEST_F(NubTest, SendsNamesCutToSevenBytesAndPassesRefusalsOn) {
  const auto nub = AVBNub::avbNub();
  faults.intercept([&](const ServiceHandle&, std::uint32_t selector, Scalars inputs) {
    // Views the first scalar as its eight bytes in memory, which is where names are packed; `true`
    // therefore shows up as \1 and seven zeros.
    std::string bytes(8, '\0');
    std::memcpy(bytes.data(), inputs.data(), bytes.size());
    events.add(std::to_string(selector) + " " + bytes);
    return KSReturn::NoSpace;
  });
  EXPECT_EQ(nub->add17221AECPServiceToInterfaceNamed("en0"), failure(KSReturn::NoSpace));
  EXPECT_EQ(nub->removeMSRPClientFromInterfaceNamed("bridge100"), failure(KSReturn::NoSpace));
  EXPECT_EQ(nub->wantsAudioDriver(true), failure(KSReturn::NoSpace));
  // An empty name and the unsupported activation are answered without asking the driver, so
  // neither appears among the events below.
  EXPECT_EQ(nub->addMVRPClientToInterfaceNamed(""), failure(KSReturn::BadArgument));
  EXPECT_EQ(nub->activateAVBOnInterfaceNamed("en0"), failure(KSReturn::Unsupported));
  using namespace std::string_literals;
  // "bridge100" keeps its first seven characters and the eighth byte stays zero. The `s` suffix
  // matters: a plain literal would end at its first zero byte.
  EXPECT_THAT(events.take(), ElementsAre("8 en0\0\0\0\0\0"s, "7 bridge1\0"s, "23 \1\0\0\0\0\0\0\0"s));
}

TEST_F(NubTest, KnowsTheHostsEntityID) {
  const auto nub = AVBNub::sharedNub();
  EXPECT_EQ(nub, AVBNub::sharedNub());
  EXPECT_EQ(nub->getMyEntityID(), AVBInterface::myEntityID());
  EXPECT_NE(nub->dynamicBaseID(), 0);

  const ServiceHandle service = nub->connection().service();
  // The property changes under a nub that is already open, so the description must read it afresh.
  faults.setProperty(service, "EntityID", 0xAB);
  EXPECT_THAT(nub->description(), testing::EndsWith(") MyEntityID 0x00000000000000ab>"));
  EXPECT_EQ(AVBNub::diagnosticDescriptionForService(service, ">"), ">+KSAVBNub\n>    Entity ID: 0x00000000000000ab\n");
  faults.setProperty(service, "EntityID", {});
  EXPECT_EQ(nub->myEntityID(), 0);
}

TEST_F(NubTest, DynamicIDsGoBackToThePoolThatTheyCameFrom) {
  const auto nub = AVBNub::sharedNub();
  const std::uint64_t entityID = AVBCentralManager::nextAvailableDynamicEntityID();
  // The wrong pool is tried first: its refusal must leave the ID allocated, or the proper release
  // after it would fail.
  EXPECT_FALSE(nub->releaseDynamicEntityModelID(entityID));
  EXPECT_TRUE(nub->releaseDynamicEntityID(entityID));

  faults.intercept([&](const ServiceHandle&, std::uint32_t selector, Scalars) {
    events.add(std::to_string(selector));
    return KSReturn::NoResources;
  });
  // A refused allocation yields all ones. The releases report nothing, but still reach the driver
  // as selectors 20 and 22.
  EXPECT_EQ(AVBCentralManager::nextAvailableDynamicEntityModelID(), ~0UL);
  AVBCentralManager::releaseDynamicEntityModelID(1);
  AVBCentralManager::releaseDynamicEntityID(1);
  EXPECT_THAT(events.take(), ElementsAre("19", "20", "22"));
}

TEST_F(NubTest, IsLoadedDirectlyOrThroughTheLoader) {
  for (const NubLoading loading : {NubLoading::Allowed, NubLoading::ThroughLoader}) {
    unload(loading);
    EXPECT_FALSE(AVBNub::create());
    EXPECT_TRUE(AVBNub::avbNub());
  }
  // Both rounds together take 20 ms, in keeping with the 10 ms per request that the ten failed
  // ones below add up to.
  EXPECT_EQ(clock.elapsed(), 20ms);
}

TEST_F(NubTest, GivesUpAfterTenLoadRequests) {
  const test::LogCapture log;
  unload(NubLoading::Allowed);
  // Without this service each load request fails and logs one line, so the log count equals the
  // number of tries.
  faults.terminate(findService("KSResources"));
  EXPECT_FALSE(AVBNub::avbNub());
  EXPECT_EQ(clock.elapsed(), 100ms);
  EXPECT_EQ(log.count("Could not get the KSResources service."), 10);
}

TEST_F(NubTest, TheSharedNubIsTriedAgainUntilItOpens) {
  unload(NubLoading::Refused);
  // While no nub can be opened, callers get their failure values, and the failure is not
  // remembered: once loading is allowed, the next call succeeds.
  EXPECT_EQ(AVBCentralManager::nextAvailableDynamicEntityID(), ~0UL);
  EXPECT_EQ(AVBInterface::myEntityID(), 0);
  faults.setNubLoading(NubLoading::Allowed);
  EXPECT_NE(AVBInterface::myEntityID(), 0);
  unload(NubLoading::Allowed);
  EXPECT_NE(AVBCentralManager::nextAvailableDynamicEntityID(), ~0UL) << "a terminated nub is replaced";
}

TEST_F(NubTest, EachHandlerHearsOnceThatTheNubIsAvailable) {
  unload(NubLoading::Allowed);
  AVBNub::notifyWhenNubIsAvailable([&] { events.add("first"); });
  AVBNub::notifyWhenNubIsAvailable([&] { events.add("second"); });
  clock.settle();
  EXPECT_THAT(events.take(), IsEmpty());

  // The second load finds both handlers already served, so they add nothing more.
  for (int load = 0; load < 2; ++load) {
    AVBNub::loadAVBNub();
    clock.settle();
    unload(NubLoading::Allowed);
  }
  // The nub has been unloaded again by now, yet this handler is still called: having been
  // available once is enough.
  AVBNub::notifyWhenNubIsAvailable([&] { events.add("late"); });
  clock.settle();
  EXPECT_THAT(events.take(), ElementsAre("first", "second", "late"));
}

}  // namespace
}  // namespace kelvane
