/*
 * Runs the ACMP interface of the "near" host against injected frames and a "far" host, with time
 * moved by hand. A test sends a command, watches the frames that leave, then answers it or lets
 * time pass, and compares the recorded ends. An End holds the result code, the time, the sequence
 * ID and whether a response came. Other tests follow incoming messages to the handler of an entity
 * ID or to a monitor, and make the driver refuse calls or disappear.
 */
#include "kelvane/protocol/acmp_interface.h"

#include "tests/protocol/control_fixture.h"

namespace kelvane::test {
namespace {

using namespace std::chrono_literals;
using enum ACMPMessageType;
using abi::control::Selector;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

// Controller, talker and listener IDs, then the unique IDs of talker and listener, in payload
// order. The outer spaces let it be joined to other hex text.
const std::string kEntities = " c0c0000000000001 a0a0000000000002 b0b0000000000003 0001 0002 ";

class ACMP : public ControlTest {
 protected:
  bool send(ACMPMessageType type) { return acmp_->sendACMPCommandMessage(acmpMessage(type), recordEnd()); }

  // Settles the clock, so that the near side has handled the message on return.
  void sendFromFar(const AVB17221ACMPMessage& message) {
    EXPECT_TRUE(far_->acmp()->sendACMPMessage(message));
    clock_.settle();
  }

  std::shared_ptr<AVB17221ACMPInterface> acmp_ = near_->acmp();
};

TEST_F(ACMP, ACommandGoesToTheGroupAndEndsWithItsResponse) {
  auto command = acmpMessage(ConnectRXCommand);
  // The interface assigns its own sequence ID: the frame below carries 0000 in place of this one.
  command.setSequenceID(0x7777);
  command.setFlags(ACMPFlags::StreamingWait);
  std::vector<AVB17221ACMPMessage> responses;
  EXPECT_TRUE(acmp_->sendACMPCommandMessage(command, [&](const auto& error, const auto& response) {
    EXPECT_FALSE(error);
    responses.push_back(response);
  }));
  EXPECT_THAT(framesWithin(0s), ElementsAre(hex("91e0f0010000 02000000000a 22f0 fc06002c 00*8" + kEntities +
                                                "00*6 0000 0000 0008 0000 0000")));

  const std::string fields = "1112131415161718" + kEntities + "91e0f000fe01 0001 0000 0008 0002";
  // The length field says 43, one less than the payload needs, although all 44 bytes are there.
  inject("fc07002b" + fields + " 0000");  // Too short.
  // Here the length is right, but the last byte is missing.
  inject("fc07002c" + fields + " 00");    // Truncated.
  EXPECT_THAT(responses, IsEmpty());
  // The copy must not complete the command again. The 0x28 holds status 5 in its upper five bits.
  for (int copy = 0; copy < 2; ++copy) inject("fc07282c" + fields + " 0000");
  ASSERT_THAT(responses, SizeIs(1));
  EXPECT_EQ(responses[0].status(), ACMPStatus::TalkerNoBandwidth);
  EXPECT_EQ(responses[0].streamID(), 0x1112131415161718);
  EXPECT_EQ(responses[0].sourceMAC(), AVBMACAddress::fromInteger(0x02000000000C));
  EXPECT_THAT(framesWithin(10s), IsEmpty());
}

TEST_F(ACMP, EachCommandWaitsItsOwnTimeTwice) {
  const std::pair<ACMPMessageType, Duration> cases[] = {
      {ConnectRXCommand, 4500ms},   {ConnectTXCommand, 2s},     {DisconnectRXCommand, 500ms},
      {DisconnectTXCommand, 200ms}, {GetTXStateCommand, 200ms},
  };
  std::uint16_t sequenceID = 0;
  for (const auto& [type, timeout] : cases) {
    // A command is sent, sent again after its timeout and given up after a second one:
    // ConnectRXCommand goes out at 0 and 4.5 s and ends at 9 s.
    const Duration deadline = clock_.elapsed() + 2 * timeout;
    EXPECT_TRUE(send(type));
    EXPECT_THAT(framesWithin(timeout - 1ns), SizeIs(1));
    // The resend falls exactly on the timeout, not a nanosecond earlier.
    EXPECT_THAT(framesWithin(1ns), SizeIs(1));
    EXPECT_THAT(framesWithin(timeout), IsEmpty());
    EXPECT_THAT(std::exchange(ends_, {}), ElementsAre(End{KSReturn::Timeout, deadline, sequenceID++, false}));
  }
  // Commands give back the routing IDs they took when they end, so nothing is left to remove.
  EXPECT_FALSE(acmp_->removeControlRoutingID(kTalkerID));
  EXPECT_FALSE(acmp_->removeControlRoutingID(kListenerID));
}

TEST_F(ACMP, EachMessageGoesToItsTalkerOrItsListener) {
  const auto listener = std::make_shared<RecordingClient>();
  acmp_->setHandler(client_, kTalkerID);
  acmp_->setHandler(listener, kListenerID);
  // Covers all 16 values of the type, also those that no handler gets, such as 14 and 15.
  for (std::uint8_t type = 0; type < 16; ++type) sendFromFar(acmpMessage(ACMPMessageType{type}));

  const auto types = [](const std::vector<AVB17221ACMPMessage>& messages) {
    std::vector<int> result;
    for (const auto& message : messages) result.push_back(std::to_underlying(message.messageType()));
    return result;
  };
  EXPECT_THAT(types(client_->acmpCommands), ElementsAre(0, 2, 4, 12));
  EXPECT_THAT(types(client_->acmpResponses), ElementsAre(5, 13));
  EXPECT_THAT(types(listener->acmpCommands), ElementsAre(6, 8, 10));
  // Responses 1 and 3 come here because the listener is the one that sends the matching commands
  // to the talker.
  EXPECT_THAT(types(listener->acmpResponses), ElementsAre(1, 3, 7, 9, 11));
}

TEST_F(ACMP, AResponseMustNameTheCommandAndItsEndOfTheStream) {
  using Change = void (*)(AVB17221ACMPMessage&);
  const Change otherTalker = [](auto& message) { message.setTalkerEntityID(9); };
  const Change otherSource = [](auto& message) { message.setTalkerUniqueID(9); };
  const Change otherListener = [](auto& message) { message.setListenerEntityID(9); };
  const Change otherSink = [](auto& message) { message.setListenerUniqueID(9); };
  // The first two changes touch the IDs that a response must repeat, so either one keeps the
  // command open. The harmless one touches a field that is not compared for that type.
  const struct {
    ACMPMessageType type;
    Change wrongEntity, wrongStream, harmless;
  } cases[] = {
      {ConnectTXCommand, otherListener, otherSink, otherSource},
      {GetRXStateCommand, otherListener, otherSink, otherTalker},
      {GetTXStateCommand, otherTalker, otherSource, otherListener},
      {GetTXConnectionCommand, otherTalker, otherSource, otherSink},
  };
  acmp_->enableMonitorModeWithDelegate(client_);  // So that the driver drops none of them first.
  std::uint16_t sequenceID = 0;
  for (const auto& row : cases) {
    const auto respond = [&](Change change) {
      auto response = acmpMessage(responseTypeOf(row.type));
      response.setSequenceID(sequenceID);
      change(response);
      sendFromFar(response);
    };
    send(row.type);
    respond(row.wrongEntity);
    respond(row.wrongStream);
    // These three mismatches are refused for each type in the table.
    respond([](auto& message) { message.setControllerEntityID(9); });
    respond([](auto& message) { message.setSequenceID(99); });
    respond([](auto& message) { message.setMessageType(DisconnectRXResponse); });
    EXPECT_THAT(ends_, IsEmpty());
    respond(row.harmless);
    EXPECT_THAT(std::exchange(ends_, {}), ElementsAre(End{std::nullopt, 0s, sequenceID++, true}));
  }
}

TEST_F(ACMP, ACommandToAnEntityWithAClientLeavesTheRoutingAlone) {
  // Set before the interception, because setting a handler itself adds a routing ID.
  acmp_->setHandler(std::make_shared<EchoingEntity>(), kListenerID);
  for (const auto selector : {Selector::AddRoutingID, Selector::RemoveRoutingID}) {
    intercept(selector, [] {
      ADD_FAILURE();
      return std::nullopt;
    });
  }
  send(GetRXStateCommand);
  clock_.settle();
  EXPECT_THAT(ends_, ElementsAre(End{std::nullopt, 0s, 0, true}));
}

TEST_F(ACMP, AfterTerminationACommandEndsThroughItsTimer) {
  acmp_->setHandler(client_, kTalkerID);
  send(GetRXStateCommand);
  network_.terminateService("near", "KSAVB17221ACMPService");
  EXPECT_FALSE(send(GetRXStateCommand));
  clock_.advance(1s);
  // The second command fails at once and again on its retry 10 ms later. The first was sent in
  // time; its resend at 200 ms fails, and so does the retry at 210 ms.
  EXPECT_THAT(ends_,
              ElementsAre(End{KSReturn::ServiceGone, 10ms, 1, false}, End{KSReturn::ServiceGone, 210ms, 0, false}));
  // Just the fixture still holds the client, so the interface has let go of its handler.
  EXPECT_EQ(client_.use_count(), 1);
}

TEST_F(ACMP, MonitorModeStaysAsItIsWhenTheDriverRefuses) {
  // The talker has no handler here, so a command to it reaches the client only through monitor
  // mode. Emptying the list readies it for the next call.
  const auto monitored = [&] {
    sendFromFar(acmpMessage(GetTXStateCommand));
    return !std::exchange(client_->acmpCommands, {}).empty();
  };
  const auto refuse = [] { return KSReturn::Error; };
  intercept(Selector::SetMonitorMode, refuse);
  acmp_->enableMonitorModeWithDelegate(client_);
  EXPECT_FALSE(monitored());

  // A null function ends the interception, so this attempt reaches the driver.
  intercept(Selector::SetMonitorMode, nullptr);
  acmp_->enableMonitorModeWithDelegate(client_);
  intercept(Selector::SetMonitorMode, refuse);
  acmp_->disableMonitorMode();
  // The driver refused to switch off, so the delegate has to stay too.
  EXPECT_TRUE(monitored());
}

}  // namespace
}  // namespace kelvane::test
