/*
 * Runs the example program inspect as a child process and judges it by its output and exit status.
 * Its counterpart on the other end of the wire is either the publish example or a bare socket that
 * sends handmade frames, which allows for entities that stay mute or stall. The expected status is
 * 0 after a full reading, 1 when an entity cannot be read and 2 when inspect refuses to start.
 */
#include <atomic>
#include <filesystem>
#include <thread>

#include <gmock/gmock.h>

#include "tests/support/bare_socket.h"
#include "tests/support/hex.h"

namespace kelvane::test {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using namespace std::chrono_literals;

// `command` with its standard error in its output.
Arguments withErrors(Arguments command) {
  // The last "sh" becomes $0, so "$@" is exactly the original command. exec replaces the shell,
  // which leaves the program's own exit status to be seen.
  command.insert(command.begin(), {"sh", "-c", R"(exec "$@" 2>&1)", "sh"});
  return command;
}

class InspectTest : public WireTest {
 protected:
  InspectTest() : WireTest({"setpriv"}) {}

  void SetUp() override {
    // GTEST_SKIP returns, so the check for privileges is not reached.
    if (!std::filesystem::exists(exampleProgram("inspect"))) GTEST_SKIP() << "The examples have not been built";
    WireTest::SetUp();
  }

  /// Runs inspect on A, and has `entity` on B advertise 0xdead once inspect has begun to discover.
  static ChildProcess inspectFinding(const Wire& wire, BareSocket& entity) {
    ChildProcess inspect(withErrors({exampleProgram("inspect"), Wire::kInterfaceA, "--seconds", "2"}), &wire.a);
    // The first frame shows that inspect is on the wire, so the advertisement is not sent too
    // early. EXPECT is used because ASSERT cannot return from a function with a result.
    EXPECT_FALSE(entity.receive().empty());
    // In f838 the top five bits are the valid time, 31 units of two seconds, and the other eleven
    // the data length, 56, matched by the zero bytes at the end.
    entity.send(hex("91e0f0010000 02000000000b 22f0  fa00 f838 000000000000dead 00*56"));
    return inspect;
  }
};

TEST_F(InspectTest, PrintsWhatPublishPublishes) {
  const Wire wire;
  ChildProcess publish({exampleProgram("publish"), Wire::kInterfaceB, "--entity-id", "a1b2", "--controls", "40"},
                       &wire.b);
  // inspect looks only for a limited time, so the entity must be there before it starts.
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
  ChildProcess inspect = inspectFinding(wire, mute);
  EXPECT_THAT(inspect.readAllLines(), Contains("inspect: cannot read entity 0x000000000000dead"));
  EXPECT_EQ(inspect.finish(), 1);
}

TEST_F(InspectTest, GivesUpOnAnEntityThatIsForeverInProgress) {
  const Wire wire;
  BareSocket entity(Wire::kInterfaceB, 0x22F0, &wire.b);
  ChildProcess inspect = inspectFinding(wire, entity);

  // Answers its latest AEM command with IN_PROGRESS at once, and again every 100 ms.
  std::atomic<bool> done = false;
  std::thread stalling([&] {
    // Bounds each receive(), so a quiet wire still lets the loop repeat its answer and notice
    // `done`.
    entity.setTimeout(100ms);
    Bytes answer;
    while (!done) {
      const ByteView frame = entity.receive();
      // 38 bytes reach through the command type: 14 of Ethernet header, 12 up to the end of the
      // target ID, then 8 of controller ID, 2 of sequence ID and 2 of command type.
      const bool isAEMCommand =
          frame.size() >= 38 && frame[12] == 0x22 && frame[13] == 0xF0 && frame[14] == 0xFB && frame[15] == 0x00;
      if (isAEMCommand) {
        answer = toBytes(frame);
        // Swaps the addresses, so that the answer goes back to the sender.
        std::copy_n(frame.begin() + 6, 6, answer.begin());
        std::copy_n(frame.begin(), 6, answer.begin() + 6);
        answer[15] = 0x01;
        // The status fills the top five bits, and IN_PROGRESS is 9: 9 << 3 is 0x48. The low three
        // bits belong to the data length and are kept.
        answer[16] = static_cast<std::uint8_t>(0x48 | (frame[16] & 0x07));
      }
      if (!answer.empty()) entity.send(answer);
    }
  });
  const auto given = inspect.waitForLine("inspect: cannot read entity 0x000000000000dead", 45s);
  const int status = inspect.finish(5s);
  // The thread uses `entity` and `done` by reference and must be joined before they go; destroying
  // a joinable std::thread would end the process. The results are therefore stored first and
  // checked after the join.
  done = true;
  stalling.join();
  EXPECT_TRUE(given);
  EXPECT_EQ(status, 1);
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
    // ElementsAre with one matcher demands exactly one line, with standard error included through
    // withErrors().
    EXPECT_THAT(inspect.readAllLines(), ElementsAre(HasSubstr(complaint)));
    EXPECT_EQ(inspect.finish(), 2) << complaint;
  }
}

}  // namespace
}  // namespace kelvane::test
