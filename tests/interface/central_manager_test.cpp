/*
 * Tests which interfaces a central manager takes on and in what order it reports them coming and
 * going. A Monitor turns each hook into a line such as "+mem0 AVBEthernetInterface" in a shared
 * event list, and hooks() settles the manual clock before it takes those lines. Tests add and
 * remove interfaces by name on an in-memory network, and put sleeps on a queue to hold back the
 * handling of a change until they advance the clock.
 */
#include "kelvane/interface/central_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kelvane/platform/in_memory_network.h"
#include "kelvane/platform/text.h"
#include "tests/support/events.h"

namespace kelvane {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::IsEmpty;

class Monitor : public AVBCentralManager {
 public:
  Monitor(Key key, test::Events& events) : AVBCentralManager(key), events_(events) {}

  bool streamingEnabledInterfacesOnly() const override { return enabledOnly; }

  bool enabledOnly = true;
  std::function<void()> afterAdding;

 private:
  void didAddInterface(const std::shared_ptr<AVBInterface>& interface) override {
    // By the time of this hook the manager must already find the interface by name and be its
    // delegate.
    const AVBInterface& added = *interface;
    EXPECT_EQ(interfaceWithName(added.interfaceName()), interface);
    EXPECT_EQ(added.interfaceDelegate().get(), this);
    events_.add("+" + added.interfaceName() + " " + className(typeid(added)));
    // Comes last because a test may release the monitor here, after which its members must not be
    // touched.
    if (afterAdding) afterAdding();
  }

  void didRemoveInterface(const std::shared_ptr<AVBInterface>& interface) override {
    // The lookup must still succeed during removal, so a subclass can resolve the name inside the
    // hook.
    EXPECT_EQ(interfaceWithName(interface->interfaceName()), interface);
    events_.add("-" + interface->interfaceName());
  }

  test::Events& events_;
};

class CentralManagerTest : public testing::Test {
 protected:
  CentralManagerTest() { network.addInterface({.name = "mem0"}); }
  ~CentralManagerTest() override { clock.settle(); }

  std::vector<std::string> hooks() {
    clock.settle();
    return events.take();
  }

  ManualClock clock;
  InMemoryNetwork network;
  test::Events events;
  // Declared last and so destroyed first, while the event list it refers to still exists.
  std::shared_ptr<Monitor> monitor = AVBCentralManager::create<Monitor>(events);
};

TEST_F(CentralManagerTest, FollowsEnabledInterfacesOnceStarted) {
  network.addInterface({.name = "off", .avEnabled = false});
  EXPECT_FALSE(monitor->interfaceWithName("mem0"));

  monitor->startInterfaceMatching();
  monitor->startControllerMatching();
  const auto interface = monitor->interfaceWithName("mem0");
  network.addInterface({.name = "air", .kind = InMemoryNetwork::Kind::WiFi});
  // Offering services by hand, and then an empty handle, must add nothing: mem0 and air are
  // reported once each, and "off" stays out.
  for (const auto& service : findServices(matching({}))) monitor->didMatchNetworkInterface(service);
  monitor->didMatchNetworkInterface({});
  EXPECT_THAT(hooks(), ElementsAre("+mem0 AVBEthernetInterface", "+air AVBWiFiInterface"));

  network.removeInterface("mem0");
  EXPECT_THAT(hooks(), ElementsAre("-mem0"));
  EXPECT_FALSE(monitor->interfaceWithName("mem0"));
  // Only the test's own pointer is left, so the manager has let go of the removed interface.
  EXPECT_EQ(interface.use_count(), 1);

  monitor.reset();
  EXPECT_THAT(events.take(), ElementsAre("-air"));
}

TEST_F(CentralManagerTest, ASubclassMayAdmitEveryInterface) {
  network.addInterface({.name = "plain", .avCapable = false, .avEnabled = false});
  monitor->enabledOnly = false;
  monitor->startInterfaceMatching();
  EXPECT_TRUE(monitor->interfaceWithName("plain"));
}

TEST_F(CentralManagerTest, AnInterfaceThatIsBackBeforeItsEndIsHandledIsNotLost) {
  monitor->startInterfaceMatching();
  const auto first = monitor->interfaceWithName("mem0");
  // Occupies the interface's queue until the clock moves 1 ms, so that mem0 goes and returns
  // before its end is handled.
  first->notificationQueue().async([] { Clock::sleepFor(1ms); });
  hooks();
  network.removeInterface("mem0");
  network.addInterface({.name = "mem0"});
  EXPECT_THAT(hooks(), IsEmpty());

  clock.advance(1ms);
  EXPECT_THAT(hooks(), ElementsAre("-mem0", "+mem0 AVBEthernetInterface"));
  // The first object has already been replaced under its name, so a repeated report of its end
  // must change nothing.
  monitor->didTerminateInterface(first);
  EXPECT_THAT(hooks(), IsEmpty());

  // Here mem0 is still on the network, yet the object that was ended must not be added again.
  monitor->didTerminateInterface(monitor->interfaceWithName("mem0"));
  EXPECT_THAT(hooks(), ElementsAre("-mem0")) << "dismissed, and not taken for its own successor";
}

TEST_F(CentralManagerTest, AnInterfaceThatHasGoneBeforeItsTurnIsLeftOut) {
  monitor->enabledOnly = false;
  // Takes "brief" away while mem0 is being reported, before its own turn comes.
  monitor->afterAdding = [this] { network.removeInterface("brief"); };
  network.addInterface({.name = "brief"});
  monitor->startInterfaceMatching();
  EXPECT_THAT(hooks(), ElementsAre("+mem0 AVBEthernetInterface"));
}

TEST_F(CentralManagerTest, MayBeReleasedOnItsOwnQueue) {
  std::shared_ptr<AVBInterface> interface;
  monitor->afterAdding = [&] {
    // Holds the hook until the main thread has returned from startInterfaceMatching() and advances
    // the clock; only then is the monitor released, from inside its own callback.
    Clock::sleepFor(1ms);
    interface = monitor->interfaceWithName("mem0");
    monitor.reset();
  };
  monitor->startInterfaceMatching();
  clock.advance(1ms);
  EXPECT_THAT(hooks(), ElementsAre("+mem0 AVBEthernetInterface", "-mem0"));
  // The interface outlives its manager here and must be left without a delegate, so the later
  // removal of mem0 reaches no hook.
  EXPECT_FALSE(interface->interfaceDelegate());
  network.removeInterface("mem0");
  EXPECT_THAT(hooks(), IsEmpty());
}

}  // namespace
}  // namespace kelvane
