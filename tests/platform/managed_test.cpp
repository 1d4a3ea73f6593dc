/*
 * Checks the life of a managed object: built, started, shut down once its last owner lets go, and
 * only then destroyed. The test service writes each step into a list that belongs to the test and
 * has to outlive it.
 */
#include "kelvane/platform/managed.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kelvane {
namespace {

using testing::ElementsAre;
using Events = std::vector<std::string>;

class Service : public Managed {
 public:
  static std::shared_ptr<Service> create(Events& events, bool starts) { return make<Service>(events, starts); }

  Service(Key key, Events& events, bool starts) : Managed(key), events_(events), starts_(starts) { note("built"); }
  ~Service() override { note("destroyed"); }

  /// A callback that runs the function that it is given.
  auto callback() {
    return weakly([this](const std::function<void()>& function) {
      function();
      note("called");
    });
  }

 private:
  bool startUp() override {
    note("started");
    return starts_;
  }

  void shutDown() override { note("stopped"); }
  // Marks the steps at which a shared pointer to the object can still be had, which leaves out
  // construction, shutdown and destruction.
  void note(const std::string& event) { events_.push_back(event + (sharedSelf(this) ? ", owned" : "")); }

  Events& events_;
  bool starts_;
};

TEST(Managed, FailedStartIsShutDownLikeAnyOther) {
  for (const bool starts : {true, false}) {
    Events events;
    // The temporary pointer dies with this statement, so the list is complete on the next line.
    EXPECT_EQ(Service::create(events, starts) != nullptr, starts);
    EXPECT_THAT(events, ElementsAre("built", "started, owned", "stopped", "destroyed"));
  }
}

TEST(Managed, WeakCallbackHoldsTheObjectOnlyWhileItRuns) {
  Events events;
  auto service = Service::create(events, true);
  auto callback = service->callback();
  events.clear();
  // The callback itself holds the object during the call, so shutdown waits until the function has
  // returned.
  callback([&] { service.reset(); });
  callback([] { ADD_FAILURE() << "called after the object went"; });
  EXPECT_THAT(events, ElementsAre("called, owned", "stopped", "destroyed"));
}

}  // namespace
}  // namespace kelvane
