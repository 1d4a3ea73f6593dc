/*
 * Tests how an interface creates, shares, announces and gives up its services, such as MVRP, AECP
 * or the streaming manager. A table of slots drives the tests that hold for each service, and the
 * fixture tests below them cover order, concurrency and release. Two records are compared
 * throughout: the messages that Witness delegates and entities receive, and the selectors the
 * interface sends to its nub to attach or detach a service. An interceptor notes those selectors
 * and can answer in the nub's place. Time runs on a manual clock, so retries and waits show up as
 * elapsed time.
 */
#include <ranges>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kelvane/interface/gptp_port.h"
#include "kelvane/interface/hardware_interface.h"
#include "kelvane/platform/in_memory_network.h"
#include "kelvane/platform/semaphore.h"
#include "kelvane/protocol/aecp_interface.h"
#include "tests/support/events.h"
#include "tests/support/log_capture.h"

namespace kelvane {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;
using Interface = std::shared_ptr<AVBInterface>;
// A plain reference, so a Witness never becomes an owner of what it is told about. The checks that
// a service has expired depend on that.
template <class T>
using Ref = const std::shared_ptr<T>&;

// Notes each message as "<name> +<service>" or "<name> -<service>".
class Witness : public AVBInterfaceDelegate {
 public:
  Witness(std::string name, test::Events& events) : name_(std::move(name)), events_(events) {}

  void didAddInterfaceStreamingManager(Ref<AVBInterfaceStreamingManager>, Ref<AVBInterface>) override {
    note("+streamingManager");
  }
  void didRemoveInterfaceStreamingManager(Ref<AVBInterfaceStreamingManager>, Ref<AVBInterface>) override {
    note("-streamingManager");
  }
  void didAddMVRP(Ref<AVBMVRP>, Ref<AVBInterface>) override { note("+mvrp"); }
  void didRemoveMVRP(Ref<AVBMVRP>, Ref<AVBInterface>) override { note("-mvrp"); }
  void didAddMSRPDomain(Ref<AVBMSRPDomain>, Ref<AVBInterface>) override { note("+msrpDomain"); }
  void didRemoveMSRPDomain(Ref<AVBMSRPDomain>, Ref<AVBInterface>) override { note("-msrpDomain"); }
  void didAddMSRPListener(Ref<AVBMSRPListener>, Ref<AVBInterface>) override { note("+msrpListener"); }
  void didRemoveMSRPListener(Ref<AVBMSRPListener>, Ref<AVBInterface>) override { note("-msrpListener"); }
  void didAddMSRPTalker(Ref<AVBMSRPTalker>, Ref<AVBInterface>) override { note("+msrpTalker"); }
  void didRemoveMSRPTalker(Ref<AVBMSRPTalker>, Ref<AVBInterface>) override { note("-msrpTalker"); }
  void didAddEntityDiscovery(Ref<AVB17221EntityDiscovery>, Ref<AVBInterface>) override { note("+entityDiscovery"); }
  void didRemoveEntityDiscovery(Ref<AVB17221EntityDiscovery>, Ref<AVBInterface>) override { note("-entityDiscovery"); }
  void didAddLinkLayerPort(Ref<AVBgPTPEthernetPort>, Ref<AVBInterface>) override { note("+linkLayerPort"); }
  void didRemoveLinkLayerPort(Ref<AVBgPTPEthernetPort>, Ref<AVBInterface>) override { note("-linkLayerPort"); }
  void didAddAECP(Ref<AVB17221AECPInterface>, Ref<AVBInterface>) override { note("+aecp"); }
  void didRemoveAECP(Ref<AVB17221AECPInterface>, Ref<AVBInterface>) override { note("-aecp"); }
  void didAddACMP(Ref<AVB17221ACMPInterface>, Ref<AVBInterface>) override { note("+acmp"); }
  void didRemoveACMP(Ref<AVB17221ACMPInterface>, Ref<AVBInterface>) override { note("-acmp"); }
  void didAddMAAP(Ref<AVB1722MAAP>, Ref<AVBInterface>) override { note("+maap"); }
  void didRemoveMAAP(Ref<AVB1722MAAP>, Ref<AVBInterface>) override { note("-maap"); }

  // Runs inside the delegate call itself, so a test can block the report or release the interface
  // in the middle of it.
  std::function<void()> afterEach;

 private:
  void note(const char* message) {
    // Recorded before the callback runs, so the message counts even if the callback waits or drops
    // the interface.
    events_.add(name_ + " " + message);
    if (afterEach) afterEach();
  }

  const std::string name_;
  test::Events& events_;
};

// One row for each service: how to get it, the class it is published under, what the nub is asked
// and how the log names it.
struct Slot {
  std::string name;
  // Returns the type-erased pointer so that getters of different types fit one signature; identity
  // and lifetime can still be compared.
  std::function<std::shared_ptr<void>(AVBInterface&)> get;
  std::string_view serviceClass;
  // Selectors expected when the service is first obtained. The gPTP port needs no request, and the
  // three MSRP services share selector 6.
  std::vector<std::string> attachRequests;
  std::string title;
};

const std::vector<Slot>& slots() {
  static const std::vector<Slot> kSlots = {
      {"streamingManager", &AVBInterface::streamingManager, "KSAVBInterfaceStreamManager", {"2"}, "streaming manager"},
      {"mvrp", &AVBInterface::mvrp, "KSMVRP", {"4"}, "MVRP"},
      {"msrpDomain", &AVBInterface::msrpDomain, "KSMSRPDomain", {"6"}, "MSRP domain"},
      {"msrpListener", &AVBInterface::msrpListener, "KSMSRPListener", {"6"}, "MSRP Listener"},
      {"msrpTalker", &AVBInterface::msrpTalker, "KSMSRPTalker", {"6"}, "MSRP Talker"},
      {"entityDiscovery", &AVBInterface::entityDiscovery, "KSAVB17221EntityDiscovery", {"14"}, "Entity discovery"},
      {"linkLayerPort", &AVBInterface::linkLayerPort, "KSChronelEthernetPort", {}, "gPTP"},
      {"aecp", &AVBInterface::aecp, "KSAVB17221AECPService", {"8"}, "AECP"},
      {"acmp", &AVBInterface::acmp, "KSAVB17221ACMPService", {"10"}, "ACMP"},
      {"maap", &AVBInterface::maap, "KSAVB1722MAAPService", {"12"}, "MAAP"},
  };
  return kSlots;
}

class InterfaceServicesTest : public testing::Test {
 protected:
  InterfaceServicesTest() {
    network.addInterface({.name = "mem0"});
    // Installed before the interface is created, so that no request to the nub is missed.
    faults.intercept([this](const ServiceHandle& service, std::uint32_t selector, Scalars) {
      // An empty result leaves the call to take its normal course, so services other than the nub
      // are neither recorded nor changed.
      if (!service.conformsTo("KSAVBNub")) return std::optional<KSReturn>();
      requests.add(std::to_string(selector));
      // Empty by default, which lets the request through; a value becomes the nub's answer, be it
      // an error or a mere claim of success.
      return nubRefusal;
    });
    interface = AVBEthernetInterface::create("mem0");
    interface->setInterfaceDelegate(delegate);
  }

  // Lets queued work finish while the event lists and the network it may use are still alive.
  ~InterfaceServicesTest() override { clock.settle(); }

  std::vector<std::string> messages() {
    clock.settle();
    return events.take();
  }

  // Keeps `queue` busy for a millisecond.
  static void stall(const Queue& queue) {
    queue.async([] { Clock::sleepFor(1ms); });
  }

  ManualClock clock;
  InMemoryNetwork network;
  test::Events events;
  test::Events requests;  // The nub's selectors.
  std::optional<KSReturn> nubRefusal;
  DriverFaults faults;
  const std::shared_ptr<Witness> delegate = std::make_shared<Witness>("delegate", events);
  // The last member, so it is torn down before the network, the interceptor and the event lists.
  Interface interface;
};

class EachServiceTest : public InterfaceServicesTest, public testing::WithParamInterface<Slot> {
 protected:
  const Slot& slot = GetParam();
  // Appended to a witness's name, this gives the whole message, for example "delegate +mvrp".
  const std::string added = " +" + slot.name;
  const std::string removed = " -" + slot.name;
};

INSTANTIATE_TEST_SUITE_P(, EachServiceTest, testing::ValuesIn(slots()), [](const auto& row) { return row.param.name; });

TEST_P(EachServiceTest, IsAttachedAndAnnouncedOnFirstUseOnly) {
  const auto gone = std::make_shared<Witness>("gone", events);
  interface->addVirtualEntity(std::make_shared<Witness>("first", events));
  interface->addVirtualEntity(gone);
  interface->addVirtualEntity(std::make_shared<Witness>("second", events));
  // Removed before the service exists, so "gone" must be missing from the announcements; the
  // others hear in the order they were added, after the delegate.
  interface->removeVirtualEntity(*gone);
  EXPECT_THAT(requests.take(), IsEmpty());
  EXPECT_FALSE(findService(slot.serviceClass));

  const auto service = slot.get(*interface);
  ASSERT_TRUE(service);
  // Taken without settling the clock first: the announcements are complete when the getter
  // returns.
  EXPECT_THAT(events.take(), ElementsAre("delegate" + added, "first" + added, "second" + added));
  // A second call must return the same object with no new message or request, which the next two
  // checks confirm.
  EXPECT_EQ(slot.get(*interface), service);
  EXPECT_THAT(messages(), IsEmpty());
  EXPECT_THAT(requests.take(), ElementsAreArray(slot.attachRequests));
  EXPECT_EQ(clock.elapsed(), 0s);

  // Releasing the interface withdraws the service but sends no removal message.
  interface.reset();
  EXPECT_FALSE(findService(slot.serviceClass));
  EXPECT_THAT(messages(), IsEmpty());
}

TEST_P(EachServiceTest, IsDroppedWhenTerminatedAndComesBack) {
  // Held weakly, so that the interface's own reference is what keeps the service alive until it is
  // terminated.
  const std::weak_ptr<void> first = slot.get(*interface);
  interface->addVirtualEntity(std::make_shared<Witness>("entity", events));
  messages();
  requests.take();

  ASSERT_TRUE(network.terminateService("mem0", slot.serviceClass));
  // Only the delegate is told of a removal; the entity hears nothing until the service returns.
  EXPECT_THAT(messages(), ElementsAre("delegate" + removed));
  EXPECT_TRUE(first.expired());

  network.republishServices("mem0");
  // The streaming manager does not return by itself. It has to be asked for again, and that sends
  // the detach selector 3 before a new attach with 2.
  if (slot.name == "streamingManager") {
    EXPECT_THAT(messages(), IsEmpty());
    EXPECT_TRUE(slot.get(*interface));
    EXPECT_THAT(requests.take(), ElementsAre("3", "2"));
  }
  EXPECT_THAT(messages(), ElementsAre("delegate" + added, "entity" + added));
  EXPECT_TRUE(slot.get(*interface));
  // The other services came back without any request to the nub; the streaming manager's two were
  // taken above.
  EXPECT_THAT(requests.take(), IsEmpty());
}

TEST_P(EachServiceTest, GivesUpAfterFiftyRetriesButStillHearsOfTheService) {
  const test::LogCapture log;
  network.removeInterface("mem0");
  // Made while nothing is known of its name, it waits for the service, as for one that is slow to come.
  interface = AVBEthernetInterface::create("mem0");
  interface->setInterfaceDelegate(delegate);
  // A refusal makes the streaming manager give up at once, without a retry. Claiming success makes
  // it wait for a service that does not come, like the others.
  nubRefusal = slot.name == "streamingManager" ? std::optional(KSReturn::Success) : std::nullopt;
  EXPECT_FALSE(slot.get(*interface));
  // Fifty retries in 5 s make 100 ms for each.
  EXPECT_EQ(clock.elapsed(), 5s);
  EXPECT_FALSE(slot.get(*interface));
  EXPECT_EQ(clock.elapsed(), 5s) << "the second call tries once";

  const std::string failed = "Failed to initialise " + slot.title + " for mem0 after ";
  // For the second call the streaming manager's line ends in "first add", while the others repeat
  // "50 retries" although no more time has passed.
  EXPECT_THAT(log.lines(), ElementsAre(failed + "50 retries", failed + (nubRefusal ? "first add" : "50 retries")));
  // The attach requests were sent once, not again on the second call.
  EXPECT_THAT(requests.take(), ElementsAreArray(slot.attachRequests));

  nubRefusal.reset();
  network.addInterface({.name = "mem0"});
  // Asking through another object makes the service appear. The delegate is set only on the first
  // object, so its message proves that the one that gave up is still listening.
  const auto other = AVBEthernetInterface::create("mem0");
  EXPECT_TRUE(slot.get(*other));
  EXPECT_THAT(messages(), ElementsAre("delegate" + added));
}

TEST_F(InterfaceServicesTest, AnInterfaceThatHasGoneGivesNoServiceAtOnce) {
  // Having had a service, the interface is known to have existed. Its absence is then taken as
  // final for now: no retries, log lines or requests, unlike a name not yet seen.
  ASSERT_TRUE(interface->aecp());
  network.removeInterface("mem0");
  messages();
  requests.take();

  const test::LogCapture log;
  for (const Slot& slot : slots()) EXPECT_FALSE(slot.get(*interface)) << slot.name;
  EXPECT_EQ(clock.elapsed(), 0s);
  EXPECT_THAT(log.lines(), IsEmpty());
  EXPECT_THAT(requests.take(), IsEmpty());
  EXPECT_THAT(messages(), IsEmpty());

  // One of the same name in its place brings its services back to the same object.
  network.addInterface({.name = "mem0"});
  EXPECT_TRUE(interface->aecp());
  EXPECT_TRUE(interface->streamingManager());
}

TEST_F(InterfaceServicesTest, ARefusedStreamingManagerIsAskedForAgainNextTime) {
  const test::LogCapture log;
  nubRefusal = KSReturn::NoResources;
  EXPECT_FALSE(interface->streamingManager());
  // A refusal is not remembered, so selector 2 is sent twice. Nothing was attached, so the release
  // afterwards sends no 3.
  EXPECT_FALSE(interface->streamingManager());
  interface.reset();
  EXPECT_THAT(requests.take(), ElementsAre("2", "2"));
  EXPECT_EQ(clock.elapsed(), 0s);
  EXPECT_THAT(log.lines(), IsEmpty());
}

TEST_F(InterfaceServicesTest, WhatWasRefusedIsNotAttachedWhenTheInterfaceAppears) {
  network.removeInterface("mem0");
  // Both requests fail while the interface is away, and neither may linger and publish a service
  // once mem0 is back.
  EXPECT_FALSE(interface->streamingManager());
  EXPECT_FALSE(AVB17221AECPInterface::createOnInterface(interface));

  network.addInterface({.name = "mem0"});
  EXPECT_FALSE(findService("KSAVBInterfaceStreamManager"));
  EXPECT_FALSE(findService("KSAVB17221AECPService"));
}

TEST_F(InterfaceServicesTest, TearsDownInAFixedOrderAndLetsGoOfItsEntities) {
  // Obtained in reverse, so that the teardown order below cannot simply follow the order of
  // creation.
  for (const Slot& slot : slots() | std::views::reverse) ASSERT_TRUE(slot.get(*interface)) << slot.name;
  auto entity = std::make_shared<Witness>("entity", events);
  const std::weak_ptr<Witness> weakEntity = entity;
  // Moved in, which leaves the interface as the only owner; the weak pointer then shows whether it
  // let go.
  interface->addVirtualEntity(std::move(entity));
  messages();
  requests.take();

  interface.reset();
  // Each detach selector is the attach selector plus one, so 2 gives 3 and 14 gives 15. They
  // follow the order of the slots table, with nothing for the gPTP port.
  EXPECT_THAT(requests.take(), ElementsAre("3", "5", "7", "7", "7", "15", "9", "11", "13"));
  EXPECT_THAT(messages(), IsEmpty());
  EXPECT_TRUE(weakEntity.expired());
}

TEST_F(InterfaceServicesTest, AServiceThatIsBackBeforeItsEndIsHandledIsNotLost) {
  const auto first = interface->aecp();
  // Keeps the end of the old service waiting on its callback queue while a new one is already
  // published.
  stall(first->callbackQueue());
  messages();
  network.terminateService("mem0", "KSAVB17221AECPService");
  network.republishServices("mem0");
  EXPECT_THAT(messages(), IsEmpty());

  clock.advance(1ms);
  // The removal must come first, and the service that was already back must then be picked up
  // without another publication.
  EXPECT_THAT(messages(), ElementsAre("delegate -aecp", "delegate +aecp"));
  const auto second = interface->aecp();
  EXPECT_NE(second, first);

  // A report about the replaced object, or about none, must leave the current service in place.
  interface->aecpTerminated(first);
  interface->aecpTerminated(nullptr);
  EXPECT_THAT(messages(), IsEmpty());
  EXPECT_EQ(interface->aecp(), second);
}

TEST_F(InterfaceServicesTest, AnAnnouncementMayWaitForTheServicesOwnCallbacks) {
  delegate->afterEach = [this, done = false]() mutable {
    // The removal below triggers this callback too; only the first message may run the body, or it
    // would repeat itself.
    if (std::exchange(done, true)) return;
    const Queue callbacks = interface->aecp()->callbackQueue();
    Semaphore asked;
    // The getter is called from the service's own queue while the announcement waits for it. This
    // would deadlock if the interface held a lock during the announcement that the getter needs.
    callbacks.async([&] {
      EXPECT_TRUE(interface->aecp());
      asked.signal();
    });
    asked.wait();
    network.terminateService("mem0", "KSAVB17221AECPService");
    // An empty sync waits behind what is already on the queue, so the end of the service is dealt
    // with there while its arrival is still being announced. The messages must keep their order
    // all the same.
    callbacks.sync([] {});
  };
  EXPECT_TRUE(interface->aecp());
  EXPECT_THAT(messages(), ElementsAre("delegate +aecp", "delegate -aecp"));
}

TEST_F(InterfaceServicesTest, ARemovalMayWaitForTheServicesOwnCallbacks) {
  const auto dying = interface->aecp();
  messages();
  delegate->afterEach = [&] {
    // Shared with the handler, which may run after the wait below has timed out and this scope has
    // gone.
    const auto asked = std::make_shared<Semaphore>();
    dying->callbackQueue().async([this, dying, asked] {  // A completion handler that wants to send the next command.
      // While the removal is being reported, the getter must still answer, and with the old
      // object, rather than block or start a new one.
      EXPECT_EQ(interface->aecp(), dying);
      asked->signal();
    });
    EXPECT_TRUE(asked->waitFor(1s));
  };
  network.terminateService("mem0", "KSAVB17221AECPService");
  // Lets an unanswered wait run out, so that a deadlock shows as a failed expectation instead of a
  // hang.
  clock.advance(1s);
  EXPECT_THAT(messages(), ElementsAre("delegate -aecp"));
}

TEST_F(InterfaceServicesTest, MayBeReleasedFromItsOwnReport) {
  interface->aecp();
  messages();
  // Drops the last outside reference from within the interface's own call to its delegate. The
  // interface must survive that call and still detach, hence the single 9 after the 8.
  delegate->afterEach = [this] { interface.reset(); };
  network.terminateService("mem0", "KSAVB17221AECPService");
  EXPECT_THAT(messages(), ElementsAre("delegate -aecp"));
  EXPECT_THAT(requests.take(), ElementsAre("8", "9"));
}

TEST_F(InterfaceServicesTest, ManyCallersAtOnceShareOneObject) {
  std::array<std::shared_ptr<AVB17221AECPInterface>, 8> services;
  // Each task writes its own element, and messages() settles the clock before the array is read.
  for (auto& service : services) Queue::global().async([&] { service = interface->aecp(); });
  EXPECT_THAT(messages(), ElementsAre("delegate +aecp"));
  EXPECT_THAT(services, testing::Each(interface->aecp()));
  // Eight callers lead to one attach request, one announcement and one object.
  EXPECT_THAT(requests.take(), ElementsAre("8"));
}

TEST_F(InterfaceServicesTest, TheLinkLayerPortFollowsTheDomain) {
  const auto port = interface->linkLayerPort();
  EXPECT_EQ(port->interface(), interface);
  // The state is set on the system domain, not on the port, which must therefore read it from
  // there.
  CNgPTPManager::sharedgPTPManager().systemDomain().setPortState("mem0", {.asCapable = true, .propagationDelay = 250});
  EXPECT_TRUE(port->isASCapable());
  EXPECT_EQ(port->propagationDelay(), 250);
}

}  // namespace
}  // namespace kelvane
