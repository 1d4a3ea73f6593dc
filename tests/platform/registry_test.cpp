/*
 * Checks the service registry: matching, notifications about services that come, go or change, and
 * connections to a service. Tests publish and terminate services through DriverFaults, and
 * callbacks on the fixture's queue append to one list of events. Holding that queue with sync lets
 * several events pile up; settling the clock then has them delivered.
 */
#include "kelvane/platform/registry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kelvane/platform/driver/service.h"
#include "kelvane/platform/in_memory_network.h"

namespace kelvane {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Dictionary = Plist::Dictionary;

class RegistryTest : public testing::Test {
 protected:
  Notification::ServiceCallback record(std::string what) {
    return [this, what](const ServiceHandle& service) {
      // The service has to have a string called name, which stays readable after the service has
      // gone.
      events_.push_back(what + " " + *service.property("name").string());
    };
  }

  Notification watch(const ServiceHandle& service) {
    return Notification::onInterest(service, queue_, [this](ServiceMessage message) {
      events_.emplace_back(message == ServiceMessage::Terminated ? "terminated" : "changed");
    });
  }

  ServiceHandle publish(const char* name, const ServiceHandle& parent = {}) {
    return faults_.publish({"Plum", "Fruit"}, Dictionary{{"name", name}}, parent);
  }

  std::vector<std::string> takeEvents() {
    clock_.settle();
    return std::exchange(events_, {});
  }

  ManualClock clock_;
  InMemoryNetwork network_;
  DriverFaults faults_;
  Queue queue_{"test"};
  std::vector<std::string> events_;
};

TEST_F(RegistryTest, MatchesByClassPropertiesAndAncestors) {
  const auto tree = faults_.publish({"Tree"}, Dictionary{{"age", 7}});
  const auto branch = faults_.publish({"Branch"}, {}, tree);
  const auto plum = publish("a", branch);
  const auto pear = faults_.publish({"Pear", "Fruit"}, Dictionary{{"name", "p"}, {"ripe", true}}, tree);

  // A parent condition looks at the direct parent: the plum's grandparent has age 7, but only the
  // pear, right below the tree, matches. Numbers match by value whatever their width, and null
  // matches nothing.
  const std::pair<Plist, std::vector<ServiceHandle>> cases[] = {
      {"Fruit", {plum, pear}},
      {matching("Pear"), {pear}},
      {matching("Fruit", Dictionary{{"name", "a"}}), {plum}},
      {matching("Fruit", Dictionary{{"name", "a"}, {"ripe", true}}), {}},
      {Dictionary{{"KSProviderClass", "Fruit"}, {"name", "p"}}, {pear}},
      {Dictionary{{"KSProviderClass", "Fruit"}, {"KSPropertyExistsMatch", "ripe"}}, {pear}},
      {matching("Fruit", {}, matching("", Dictionary{{"age", std::uint8_t{7}}})), {pear}},
      {matching("Fruit", {}, matching("Branch", {}, "Tree")), {plum}},
      {Plist(), {}},
  };
  for (const auto& [dictionary, expected] : cases) {
    EXPECT_EQ(findServices(dictionary), expected) << dictionary.description();
  }
  EXPECT_THAT(tree.children(), ElementsAre(branch, pear));
  EXPECT_EQ(plum.parent(), branch);
  EXPECT_FALSE(tree.parent());
}

TEST_F(RegistryTest, MatchingNotificationsWaitForTheirDrainAndThenKeepTheOrderOfEvents) {
  const auto arrivals = Notification::onMatched("Fruit", queue_, record("came"));
  const auto departures = Notification::onTerminated("Fruit", queue_, record("went"));
  const auto early = publish("early");
  const auto stays = publish("stays");
  faults_.terminate(early);
  EXPECT_THAT(takeEvents(), IsEmpty());
  // The first drain hands over what is there, without early, which has gone, and lets the
  // callbacks begin.
  EXPECT_THAT(arrivals.drain(), ElementsAre(stays));
  EXPECT_THAT(departures.drain(), ElementsAre(early));
  EXPECT_THAT(arrivals.drain(), IsEmpty());

  // Events of both notifications arrive in the order in which they happened, and the coming of a
  // service is told even if it has already gone.
  queue_.sync([&] {
    faults_.terminate(stays);
    faults_.terminate(publish("brief"));
    publish("stays");
  });
  EXPECT_THAT(takeEvents(), ElementsAre("went stays", "came brief", "went brief", "came stays"));
}

TEST_F(RegistryTest, TerminationTakesTheSubtreeAndStillMatchesItByItsParents) {
  const auto parent = publish("parent");
  const auto child = publish("child", parent);
  // Of the two services only the child has a Fruit as its parent.
  const auto departures = Notification::onTerminated(matching("Fruit", {}, "Fruit"), queue_, record("went"));
  departures.drain();
  const auto interest = watch(parent);

  faults_.terminate(parent);
  faults_.terminate(parent);
  EXPECT_THAT(takeEvents(), ElementsAre("terminated", "went child"));
  // The link to the parent is cut by now, yet the departure above was still matched by it.
  EXPECT_FALSE(child.parent());
  EXPECT_TRUE(publish("orphan", parent).isTerminated());
  EXPECT_FALSE(findService("Fruit"));

  const auto late = watch(child);
  EXPECT_THAT(takeEvents(), ElementsAre("terminated"));
}

TEST_F(RegistryTest, InterestHearsOfRealChangesUntilItEnds) {
  const auto service = publish("a");
  auto interest = watch(service);
  faults_.setProperty(service, "name", "a");
  EXPECT_THAT(takeEvents(), IsEmpty());

  for (int round = 0; round < 2; ++round) {
    queue_.sync([&] {
      // Three changes while the queue is held merge into one message. The second round shows that
      // later changes are told again.
      for (int size = 0; size < 3; ++size) faults_.setProperty(service, "size", size);
    });
    EXPECT_THAT(takeEvents(), ElementsAre("changed"));
  }

  queue_.sync([&] {
    faults_.setProperty(service, "size", {});
    // Ends the interest before the message about the removed property can run, so that message is
    // dropped.
    interest = {};
  });
  EXPECT_THAT(takeEvents(), IsEmpty());
}

// Adds its inputs, and lets the test send events.
class Adder : public driver::Service {
 public:
  explicit Adder(Key key) : Service(key, {"Adder"}) {}

  std::shared_ptr<driver::UserClient> newUserClient() override { return std::make_shared<Client>(*this); }

  driver::AsyncReference events;
  int closes = 0;

 private:
  struct Client : driver::UserClient {
    explicit Client(Adder& owner) : adder(owner) {}

    // Expects two inputs and room for one output.
    KSReturn call(std::uint32_t /*selector*/, Scalars inputs, MutableScalars outputs) override {
      outputs[0] = inputs[0] + inputs[1];
      return KSReturn::Success;
    }
    KSReturn callAsync(std::uint32_t /*selector*/, driver::AsyncReference reference) override {
      // Keeps the reference, through which a test later posts events itself.
      adder.events = std::move(reference);
      return KSReturn::Success;
    }
    // Type 0 has 16 bytes; the empty memory for another type makes map fail.
    SharedMemory memory(std::uint32_t type) override { return type == 0 ? SharedMemory(16) : SharedMemory(); }
    void close() override { ++adder.closes; }

    Adder& adder;
  };
};

class ConnectionTest : public RegistryTest {
 protected:
  ConnectionTest() {
    // The parent is a plain service that takes no connections, which the first test relies on.
    adder_->publish(*publish("parent").service());
    connection_ = Connection::open(service_).value();
  }

  std::shared_ptr<Adder> adder_ = driver::Service::create<Adder>();
  // Built from adder_, so it has to be declared after it.
  ServiceHandle service_{adder_};
  Connection connection_;
};

TEST_F(ConnectionTest, CallsFailOnceTheServiceOrTheConnectionHasEndedButMemoryStays) {
  EXPECT_EQ(connection_.query(0, {2, 3}), 5);
  EXPECT_FALSE(Connection::open(service_, 41));
  EXPECT_FALSE(Connection::open(service_.parent()));
  EXPECT_FALSE(connection_.map(1));
  const SharedMemory memory = connection_.map(0).value();

  faults_.terminate(service_);
  // The connection is still open but its service has gone; once it is closed the error is NotOpen
  // instead.
  EXPECT_TRUE(connection_.query(0, {2, 3}).error().is(KSReturn::ServiceGone));
  EXPECT_FALSE(Connection::open(service_));

  connection_.close();
  EXPECT_EQ(connection_.call(0), KSReturn::NotOpen);
  connection_ = {};
  // Termination, close and replacement of the connection together reach the client's close just
  // once.
  EXPECT_EQ(adder_->closes, 1);
  EXPECT_EQ(toBytes(memory.bytes()), Bytes(16));
}

TEST_F(ConnectionTest, EventsCountAsCompletedOnlyAfterTheirCallbackAndStopAtClose) {
  std::vector<std::uint64_t> seen;
  const auto callback = [&](KSReturn, Scalars arguments) {
    seen.insert(seen.end(), arguments.begin(), arguments.end());
    // The event being handled does not count yet, so this adds 0 during the first callback and 1
    // during the second.
    seen.push_back(adder_->events.completed());
    // Ending the connection here drops the third event, although it has already been posted.
    if (arguments[0] == 20) connection_ = {};
  };
  ASSERT_EQ(connection_.callAsync(0, queue_, callback), KSReturn::Success);

  queue_.sync([&] {
    EXPECT_EQ(adder_->events.post({10, 11}), 1);
    EXPECT_EQ(adder_->events.post({20}), 2);
    adder_->events.post({30});
  });
  clock_.settle();
  EXPECT_THAT(seen, ElementsAre(10, 11, 0, 20, 1));
}

}  // namespace
}  // namespace kelvane
