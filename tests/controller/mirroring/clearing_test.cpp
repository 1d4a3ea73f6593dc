/*
 * Clears the connections of a scripted entity and checks which ACMP commands that takes. The call
 * under test asks each input for its talker and each output for its listeners, and then
 * disconnects what it has found. The peer plays the entity itself, and a second scripted entity
 * plays a listener that can answer, while one more ID belongs to nobody. Tests script the answers
 * first, then call `clear`, and then take the recorded commands, which also empties the record.
 */
#include "kelvane/controller/built_in_controller.h"
#include "tests/support/controller_test.h"

namespace kelvane::test {
namespace {

using namespace std::chrono_literals;
using enum ACMPMessageType;
using ACMP = AVB17221ACMPMessage;
using testing::AllOf;
using testing::Contains;
using testing::ElementsAre;
using testing::Property;

// The entity has one input and one output, and no twin.
class ClearingTest : public ControllerTest {
 protected:
  static constexpr std::uint64_t kListenerID = 0x0011'0000'0000'00AA;
  static constexpr std::uint64_t kSilentID = 0x0011'0000'0000'00BB;

  ClearingTest() {
    start<AVBBuiltInAVDECCController>();
    enumerate();
  }

  // Works only after `enumerate`, and only for a controller whose entities are of the built-in
  // class, since the cast is not checked. The call returns when the work is over, so virtual time
  // passes inside it.
  bool clear() { return std::dynamic_pointer_cast<AVBBuiltInAVDECCEntity>(entity_)->clearAllConnections(); }

  // The output claims `count` listeners. `listener` names each, or gives nothing to leave the query unanswered.
  void talkTo(std::uint16_t count, std::function<std::optional<std::uint64_t>(std::uint16_t index)> listener) {
    peer_.onACMP([=](const ACMP& command, ACMP& response) {
      if (command.messageType() == GetTXStateCommand) response.setConnectionCount(count);
      // In this query the connection count field carries the index that is asked for. Returning
      // false leaves the command unanswered, which the sender sees as a timeout.
      if (command.messageType() != GetTXConnectionCommand) return true;
      const auto entityID = listener(command.connectionCount());
      response.setListenerEntityID(entityID.value_or(0));
      // The unique ID repeats the index, so a later disconnect can be traced to the connection it
      // came from: "2:3" belongs to the answer to "12:3".
      response.setListenerUniqueID(command.connectionCount());
      return entityID.has_value();
    });
  }

  // "<message type>:<connection index or listener's unique ID>" of each command that the talker has had.
  std::vector<std::string> talkerCommands() {
    std::vector<std::string> lines;
    for (const ACMP& command : peer_.takeACMPCommands()) {
      // This query goes to the entity as a listener, so it is not among the talker's commands.
      if (command.messageType() == GetRXStateCommand) continue;
      // The sum serves as either number because the other one is zero: a query has an index and no
      // listener, a disconnect has a listener and no index.
      lines.push_back(formatted("%d:%d", std::to_underlying(command.messageType()),
                                command.connectionCount() + command.listenerUniqueID()));
    }
    return lines;
  }

  ScriptedEntity listener_{network_, audioEntity(kListenerID)};
};

TEST_F(ClearingTest, DisconnectsAnInputFromWhicheverTalkerItHas) {
  entity_->connectInputStreamWithUniqueIndex(0, kSilentID, 3, false, false, {});
  clock_.settle();
  // Drops the commands of the connection itself, so that only those of `clear` are examined.
  peer_.takeACMPCommands();
  EXPECT_TRUE(clear());
  EXPECT_THAT(peer_.takeACMPCommands(),
              Contains(AllOf(Property(&ACMP::messageType, DisconnectRXCommand),
                             Property(&ACMP::talkerEntityID, kSilentID), Property(&ACMP::talkerUniqueID, 3))));

  EXPECT_TRUE(clear());
  // One state query for the input and one for the output, with nothing left to disconnect.
  EXPECT_EQ(peer_.takeACMPCommands().size(), 2U);
}

TEST_F(ClearingTest, TellsTheTalkerOfAListenerThatIsSilentOrNotConnected) {
  // Indexed by the listener's unique ID. Listener 0 succeeds and listener 2 refuses, so the talker
  // hears of neither; 1 is not connected and 3 does not answer, hence "2:1" and "2:3".
  const ACMPStatus statuses[] = {ACMPStatus::Success, ACMPStatus::NotConnected, ACMPStatus::ControllerNotAuthorized};
  listener_.onACMP([&](const ACMP& command, ACMP& response) {
    response.setStatus(statuses[command.listenerUniqueID()]);
    return true;
  });
  talkTo(4, [](std::uint16_t index) { return index == 3 ? kSilentID : kListenerID; });
  EXPECT_TRUE(clear());
  EXPECT_THAT(talkerCommands(), ElementsAre("4:0", "12:0", "12:1", "12:2", "12:3", "2:1", "2:3"));
  EXPECT_EQ(listener_.takeACMPCommands().size(), 3U);
}

TEST_F(ClearingTest, StopsProbingAtTheFirstTimeoutAndClearsWhatItHasFound) {
  talkTo(0xFFFF, [](std::uint16_t index) { return index == 0 ? std::optional(kListenerID) : std::nullopt; });
  const auto before = clock_.elapsed();
  EXPECT_FALSE(clear());
  // The query for index 1 is sent twice and both tries time out, which takes the 400 ms. The other
  // 65533 claimed indexes are not tried, or the call would last for hours.
  EXPECT_EQ(clock_.elapsed() - before, 400ms);
  EXPECT_THAT(talkerCommands(), ElementsAre("4:0", "12:0", "12:1", "12:1", "2:0"));
}

TEST_F(ClearingTest, FailsIfAQueryIsRefusedOrThereIsNoModel) {
  for (const ACMPMessageType refused : {GetRXStateCommand, GetTXStateCommand, GetTXConnectionCommand}) {
    peer_.onACMP([=](const ACMP& command, ACMP& response) {
      if (command.messageType() == GetTXStateCommand) response.setConnectionCount(refused == GetRXStateCommand ? 0 : 2);
      if (command.messageType() == refused) response.setStatus(ACMPStatus::StateUnavailable);
      return true;
    });
    EXPECT_FALSE(clear());
    // A refusal, unlike a timeout, does not end the probing: with two connections claimed, "4:0",
    // "12:0" and "12:1" are all sent. In the other cases only "4:0" reaches the talker.
    EXPECT_EQ(talkerCommands().size(), refused == GetTXConnectionCommand ? 3U : 1U);
  }
  entity_->setEntityModel(nullptr);
  EXPECT_FALSE(clear());
}

TEST_F(ClearingTest, EndsWhenTheInterfaceIsRemoved) {
  talkTo(20, [](std::uint16_t) { return kSilentID; });
  // Runs on the global queue because this thread is still inside `clear` after 100 ms, waiting for
  // listeners that do not answer.
  Queue::global().asyncAfter(100ms, [this] { network_.removeInterface("mem0"); });
  EXPECT_FALSE(clear());
  clock_.settle();
  EXPECT_TRUE(controller_->entities().empty());
}

}  // namespace
}  // namespace kelvane::test
