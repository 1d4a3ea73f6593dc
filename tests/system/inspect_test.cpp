#include <filesystem>

#include <gmock/gmock.h>

#include "tests/support/bare_socket.h"
#include "tests/support/hex.h"

namespace kelvane::test {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;

// `command` with its standard error in its output.
Arguments withErrors(Arguments command) {
  command.insert(command.begin(), {"sh", "-c", R"(exec "$@" 2>&1)", "sh"});
  return command;
}

class InspectTest : public WireTest {
 protected:
  InspectTest() : WireTest({"setpriv"}) {}

  void SetUp() override {
    if (!std::filesystem::exists(exampleProgram("inspect"))) GTEST_SKIP() << "The examples have not been built";
    WireTest::SetUp();
  }
};

TEST_F(InspectTest, PrintsWhatPublishPublishes) {
  const Wire wire;
  ChildProcess publish({exampleProgram("publish"), Wire::kInterfaceB, "--entity-id", "a1b2", "--controls", "40"},
                       &wire.b);
  ASSERT_TRUE(publish.waitForLine("published"));

  ChildProcess inspect({exampleProgram("inspect"), Wire::kInterfaceA}, &wire.a);
  const auto lines = inspect.readAllLines();
  EXPECT_EQ(inspect.finish(), 0);
  for (const char* text : {"0x000000000000a1b2", "Kelvane example", "Outputs", "Gain 40"}) {
    EXPECT_THAT(lines, Contains(HasSubstr(text)));
  }
}

TEST_F(InspectTest, NamesAnEntityThatDoesNotAnswer) {
  const Wire wire;
  BareSocket mute(Wire::kInterfaceB, 0x22F0, &wire.b);
  ChildProcess inspect(withErrors({exampleProgram("inspect"), Wire::kInterfaceA, "--seconds", "2"}), &wire.a);
  ASSERT_FALSE(mute.receive().empty());  // It has begun to discover.
  mute.send(hex("91e0f0010000 02000000000b 22f0  fa00 f838 000000000000dead 00*56"));
  EXPECT_THAT(inspect.readAllLines(), Contains("inspect: cannot read entity 0x000000000000dead"));
  EXPECT_EQ(inspect.finish(), 1);
}

TEST_F(InspectTest, RefusesInOneLine) {
  const Wire wire;
  const std::string program = exampleProgram("inspect");
  const std::pair<Arguments, const char*> cases[] = {
      {{program}, "usage"},
      {{program, Wire::kInterfaceA, "--seconds", "-1"}, "usage"},
      {{program, "nowhere0"}, "no such"},
      {{"setpriv", "--bounding-set=-net_raw", "--inh-caps=-net_raw", program, Wire::kInterfaceA}, "CAP_NET_RAW"},
  };
  for (const auto& [command, complaint] : cases) {
    ChildProcess inspect(withErrors(command), &wire.a);
    EXPECT_THAT(inspect.readAllLines(), ElementsAre(HasSubstr(complaint)));
    EXPECT_EQ(inspect.finish(), 2) << complaint;
  }
}

}  // namespace
}  // namespace kelvane::test
