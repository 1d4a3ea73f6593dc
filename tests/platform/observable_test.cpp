/*
 * Checks that observers hear of a property only when the value they read has changed, and that
 * observations may end in a handler, after their object or while another thread writes. The lamp
 * touches its fields only through get, set and setBits of its base class, and so its changes are
 * noticed.
 */
#include "kelvane/platform/observable.h"

#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kelvane/platform/bits.h"

namespace kelvane {
namespace {

using testing::ElementsAre;

class Lamp : public Observable {
 public:
  using Lit = Flag<1>;

  unsigned flags() const { return get(flags_); }
  void setFlags(unsigned flags) { set(flags_, flags); }
  bool isLit() const { return Lit::of(flags()); }
  // Changes one bit and keeps the others. Lit is bit 1, so clearing it turns 0b111 into 0b101.
  void setLit(bool lit) { setBits<Lit>(flags_, lit); }
  std::string name() const { return get(name_); }
  void setName(std::string name) { set(name_, std::move(name)); }

 private:
  unsigned flags_ = 0;
  std::string name_;
};

TEST(Observable, TellsOfADerivedPropertyOnlyWhenItsAnswerChanges) {
  Lamp lamp;
  std::vector<bool> seen;
  const auto observation = lamp.observe(&Lamp::isLit, [&](bool lit) { seen.push_back(lit); });
  lamp.setName("desk");
  lamp.setFlags(0b101);
  // The first value with bit 1 set, and so the first report; setLit(true) after it changes
  // nothing.
  lamp.setFlags(0b111);
  lamp.setLit(true);
  lamp.setLit(false);
  EXPECT_THAT(seen, ElementsAre(true, false));
  EXPECT_EQ(lamp.flags(), 0b101U);
}

TEST(Observable, HandlerMayChangeTheObjectAndEndObservations) {
  Lamp lamp;
  std::vector<unsigned> seen;
  Observation first;
  Observation second;
  first = lamp.observe(&Lamp::flags, [&](unsigned flags) {
    seen.push_back(flags);
    // The second observer must not hear even of the change that is being reported now.
    second = {};
    if (flags == 2) first = {};
    // 1 leads to 2, at which the handler ends its own observation, so nobody is told of 3.
    lamp.setFlags(flags + 1);
  });
  second = lamp.observe(&Lamp::flags, [](unsigned /*flags*/) { ADD_FAILURE() << "told after its observation ended"; });
  lamp.setFlags(1);
  EXPECT_THAT(seen, ElementsAre(1, 2));
  EXPECT_EQ(lamp.flags(), 3U);
}

TEST(Observable, ObservationMayOutliveItsObjectAndFreesItsHandler) {
  const auto captured = std::make_shared<int>();
  auto lamp = std::make_unique<Lamp>();
  auto observation = lamp->observe(&Lamp::flags, [captured](unsigned /*flags*/) {});
  lamp.reset();
  observation = {};
  EXPECT_EQ(captured.use_count(), 1);
}

TEST(Observable, ReadersAndObserversSeeWholeValuesWhileAnotherThreadWrites) {
  // The names differ in length as well as in letters, so a mixture of the two matches neither.
  const auto expectWhole = [](const std::string& name) {
    EXPECT_TRUE(name == std::string(40, 'a') || name == std::string(80, 'b')) << name;
  };
  Lamp lamp;
  lamp.setName(std::string(40, 'a'));
  // Declared after the lamp, so the thread is stopped and joined before the lamp is destroyed.
  const std::jthread writer([&](const std::stop_token& stop) {
    while (!stop.stop_requested()) {
      lamp.setName(std::string(80, 'b'));
      lamp.setName(std::string(40, 'a'));
    }
  });
  for (int i = 0; i < 2000; ++i) {
    const auto observation = lamp.observe(&Lamp::name, expectWhole);
    expectWhole(lamp.name());
  }
}

}  // namespace
}  // namespace kelvane
