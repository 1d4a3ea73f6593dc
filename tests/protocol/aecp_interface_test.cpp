/*
 * Runs the AECP interface of the "near" host against injected frames, a "far" host and clients on
 * its own interface, with time moved by hand. A command is sent with a completion that records its
 * end; the test then answers it, lets it time out or makes driver calls fail, and compares code,
 * time, sequence ID and whether a response came. Sequence IDs start at 0 and follow the order of
 * sending, which is why the injected frames can name them in advance. Other tests follow messages
 * to the handler of an entity ID, to a monitor or to a second interface object.
 */
#include "kelvane/protocol/aecp_interface.h"

#include <numeric>

#include "kelvane/platform/text.h"
#include "tests/protocol/control_fixture.h"

namespace kelvane::test {
namespace {

using namespace std::chrono_literals;
using abi::control::Selector;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

// Target before controller, as in the frame; the outer spaces let it be joined to other hex text.
const std::string kTargetAndController = " a0a0000000000002 c0c0000000000001 ";

// Fills in what a command needs except the sequence ID, which the interface assigns on sending.
template <class Message>
Message commandOf(AECPMessageType type) {
  Message command;
  command.setMessageType(type);
  command.setControllerEntityID(kControllerID);
  command.setTargetEntityID(kTalkerID);
  return command;
}

AVB17221AECPAddressAccessMessage addressAccessCommand() {
  auto command = commandOf<AVB17221AECPAddressAccessMessage>(AECPMessageType::AddressAccessCommand);
  // An address access command without a TLV is refused, so it gets one.
  command.setTlvs({{AddressAccessMode::Read, 0x10, Bytes(2)}});
  return command;
}

class AECP : public ControlTest {
 protected:
  bool send(const AVB17221AECPMessage& command = aemCommand()) {
    return aecp_->sendCommand(command, kFarMAC, recordEnd());
  }

  std::shared_ptr<AVB17221AECPInterface> aecp_ = near_->aecp();
};

TEST_F(AECP, ACommandIsPaddedAndItsResponseUnpaddedAndCompletesOnce) {
  ASSERT_TRUE(aecp_->setResponseHandler(client_, kControllerID));
  ASSERT_TRUE(send(aemCommand({0xAB, 0xCD})));
  // The length 0x00e counts the controller ID, sequence ID, command type and two data bytes: 8 + 2
  // + 2 + 2. The 20 zeros fill the Ethernet payload up to its minimum of 46 bytes.
  EXPECT_THAT(framesWithin(1ms), ElementsAre(hex("02000000000b 02000000000a 22f0 fb00000e" + kTargetAndController +
                                                 "0000 0004 abcd 00*20")));

  // The length 0x00d leaves one data byte after the 12 fixed ones, so the ee bytes are padding and
  // must not show up in the data.
  for (int copy = 0; copy < 2; ++copy) inject("fb01100d" + kTargetAndController + "0000 0004 77 ee*21");
  EXPECT_THAT(ends_, ElementsAre(End{KSReturn::Success, 1ms, 0, true}));
  // The handler hears the duplicate as well, although the command has completed once.
  ASSERT_THAT(client_->aecpResponses, SizeIs(2));
  const auto* response = client_->aecpResponses[0]->as<AVB17221AECPAEMMessage>();
  EXPECT_EQ(response->status(), AECPStatus::NoSuchDescriptor);
  EXPECT_EQ(response->commandSpecificData(), Bytes{0x77});
  EXPECT_EQ(response->sourceMAC(), AVBMACAddress::fromInteger(0x02000000000C));
  EXPECT_THAT(framesWithin(1s), IsEmpty());
}

TEST_F(AECP, EightCommandsAtOnceEachGetTheirOwnResponseWhileTheRingsWrap) {
  ASSERT_TRUE(far_->aecp()->setCommandHandler(std::make_shared<EchoingEntity>(), kTalkerID));
  for (std::uint8_t round = 0; round < 100; ++round) {
    std::vector<Bytes> sent, received;
    for (std::uint8_t i = 0; i < 8; ++i) {
      // Lengths run from 0 to 106 bytes over the rounds, so frames keep starting at different
      // places. The contents begin at i, which tells commands of equal length apart.
      Bytes& data = sent.emplace_back(round + i);
      std::iota(data.begin(), data.end(), i);
      aecp_->sendAEMCommand(aemCommand(data), kFarMAC, [&](const auto& error, const auto& response) {
        EXPECT_TRUE(error->is(KSReturn::Success));
        received.push_back(response.commandSpecificData());
      });
    }
    clock_.settle();
    // Compares the order too: responses must complete in the order of sending.
    ASSERT_EQ(received, sent);
  }
}

TEST_F(AECP, SilenceBringsOneResendAndThenATimeout) {
  // AEM and address access commands wait 250 ms, AVC commands 2 s, each time twice.
  const std::pair<std::shared_ptr<AVB17221AECPMessage>, Duration> cases[] = {
      {aemCommand().copy(), 250ms},
      {addressAccessCommand().copy(), 250ms},
      {commandOf<AVB17221AECPAVCMessage>(AECPMessageType::LegacyAVCCommand).copy(), 2s},
  };
  std::uint16_t sequenceID = 0;
  for (const auto& [command, timeout] : cases) {
    const Duration start = clock_.elapsed();
    EXPECT_TRUE(send(*command));
    const auto first = framesWithin(timeout - 1ns);
    EXPECT_THAT(first, SizeIs(1));
    // The resend is the same frame byte for byte, so it keeps its sequence ID.
    EXPECT_EQ(framesWithin(1ns), first);
    EXPECT_THAT(framesWithin(2 * timeout), IsEmpty());
    EXPECT_THAT(std::exchange(ends_, {}),
                ElementsAre(End{KSReturn::Timeout, start + 2 * timeout, sequenceID++, false}));
  }
}

TEST_F(AECP, EachCommandKeepsItsOwnDeadlineAmongLongerAndAnsweredOnes) {
  send(commandOf<AVB17221AECPAVCMessage>(AECPMessageType::LegacyAVCCommand));
  // These take the IDs 1 to 4 and leave at 0, 1, 2 and 3 ms; the AVC command before them has ID 0.
  for (int i = 0; i < 4; ++i) {
    send();
    clock_.advance(1ms);
  }
  for (const char* answered : {"0001", "0002", "0004"}) inject("fb01000c" + kTargetAndController + answered + " 0004");
  // Drops the three answered ones. ID 3 left at 2 ms and so ends at 502 ms, while ID 0 keeps its 4
  // s.
  ends_.clear();
  clock_.advance(5s);
  EXPECT_THAT(ends_, ElementsAre(End{KSReturn::Timeout, 502ms, 3, false}, End{KSReturn::Timeout, 4s, 0, false}));
  EXPECT_FALSE(aecp_->removeControlRoutingID(kControllerID));
}

TEST_F(AECP, InProgressProlongsTheWaitAgainAndAgain) {
  send();
  for (int i = 0; i < 8; ++i) {
    // The 0x48 is status 9, IN_PROGRESS, in the upper five bits. Without these the resend would
    // leave at 250 ms and the command would end at 500 ms.
    inject("fb01480c" + kTargetAndController + "0000 0004");
    clock_.advance(250ms);
  }
  // By 2249 ms the first sending is still the only one. The resend follows after that, and the
  // timeout comes at 2500 ms.
  EXPECT_THAT(framesWithin(249ms), SizeIs(1));
  EXPECT_THAT(framesWithin(1s), SizeIs(1));
  EXPECT_THAT(ends_, ElementsAre(End{KSReturn::Timeout, 2500ms, 0, false}));
}

TEST_F(AECP, InProgressKeepsACommandOpenNoLongerThanTheLimit) {
  struct Case {
    std::optional<Duration> limit;
    Duration answeredAfter;  // IN_PROGRESS comes every 120 ms until then.
    End end;                 // From the command's start.
  };
  // Without a set limit a command ends after 10 s, however often the entity reports progress. In
  // the second row the answer goes out at the first multiple of 120 ms from 9900 ms on, which is
  // 9960 ms, just in time.
  const Case cases[] = {
      {std::nullopt, 1h, {KSReturn::Timeout, 10s, 0, false}},
      {std::nullopt, 9900ms, {KSReturn::Success, 9960ms, 1, true}},
      {3s, 1h, {KSReturn::Timeout, 3s, 2, false}},
  };
  for (const auto& [limit, answeredAfter, end] : cases) {
    if (limit) aecp_->setInProgressLimit(*limit);
    const Duration start = clock_.elapsed();
    send();
    // Each case sends one command, so its expected sequence ID is also the one to answer.
    const std::string sequenceID = formatted(" %04x ", end.sequenceID);
    // Runs past the longest limit, so progress reports also arrive for a command that has already
    // ended, and must not end it again.
    for (Duration open{}; open < 12s; open += 120ms) {
      if (open >= answeredAfter) {
        inject("fb01000c" + kTargetAndController + sequenceID + "0004");
        break;
      }
      inject("fb01480c" + kTargetAndController + sequenceID + "0004");
      clock_.advance(120ms);
    }
    clock_.advance(1s);
    EXPECT_THAT(std::exchange(ends_, {}),
                ElementsAre(End{end.code, start + end.time, end.sequenceID, end.withResponse}));
  }
}

TEST_F(AECP, HostileFramesCompleteNothingAndTheRealResponsesStillDo) {
  // Two commands of different kinds stay open, ID 0 for AEM and ID 1 for address access, so a
  // frame can also fail by naming the ID of the other kind.
  send();
  send(addressAccessCommand());
  const std::string& ids = kTargetAndController;
  const std::string hostile[] = {
      "fb",
      "fb01000c a0a0000000000002",
      "fb01000b" + ids + "0000 0004",                          // Too short for its kind.
      "fb01000d" + ids + "0000 0004",                          // Truncated.
      "fb0107ff" + ids + "0000 0004 00*1476",                  // Longer than a frame.
      "fb11000c" + ids + "0000 0004",                          // Another version.
      "fc01000c" + ids + "0000 0004",                          // Another protocol.
      "fb00000c" + ids + "0000 0004",                          // A command.
      "fb01000c" + ids + "0000 8004",                          // Unsolicited.
      "fb01000c" + ids + "0000 0005",                          // Another command type.
      "fb01000c" + ids + "0002 0004",                          // Another sequence ID.
      "fb01000c a0a0000000000003 c0c0000000000001 0000 0004",  // Another target.
      "fb01000c a0a0000000000002 c0c0000000000002 0000 0004",  // Another controller.
      "fb030016" + ids + "0000 0001 0000 00*8",                // Address access for the AEM command.
      "fb05000c" + ids + "0000 0000",                          // AVC for the AEM command.
      "fb05000c" + ids + "0001 0000",                          // AVC for the address access.
      "fb01000c" + ids + "0001 0000",                          // AEM for the address access.
      "fb070010" + ids + "0000 00*6",                          // Vendor unique.
      "fb09000c" + ids + "0000 0004",                          // No known kind.
      "fb030016" + ids + "0001 0002 0000 00*8 00*30",          // A second TLV in the padding.
      "fb030017" + ids + "0001 0001 0002 00*8 01 02",          // A TLV that ends in the padding.
  };
  for (const auto& frame : hostile) {
    inject(frame);
    // Checked after each frame, so a failure names the frame that wrongly completed a command.
    ASSERT_THAT(ends_, IsEmpty()) << frame;
  }
  inject("fb034818" + ids + "0001 0001 0002 00*8 0102");  // Status 9 is final here.
  // The bit 0x4000 in the command type does not hinder the match, unlike 0x8000 above. Both
  // commands completing here shows that none of the frames before has used them up.
  inject("fb01000c" + ids + "0000 4004");
  EXPECT_THAT(ends_, ElementsAre(End{KSReturn::Success, 0s, 1, true}, End{KSReturn::Success, 0s, 0, true}));
}

TEST_F(AECP, UnsolicitedResponsesStillArriveAfterCommandsHaveEnded) {
  ASSERT_TRUE(aecp_->setResponseHandler(client_, kControllerID));
  // Both commands share the controller ID with the handler. When they time out, they must not take
  // away the routing that the handler still needs.
  send();
  send();
  clock_.advance(1s);
  inject("fb01000c" + kTargetAndController + "0000 8018");
  EXPECT_THAT(client_->aecpResponses, SizeIs(1));

  // The client held the only routing ID that was left.
  aecp_->removeResponseHandlerForControllerEntityID(kControllerID);
  EXPECT_FALSE(aecp_->removeControlRoutingID(kControllerID));
}

TEST_F(AECP, MessagesThatCannotBeSentAreRefused) {
  EXPECT_FALSE(send(AVB17221AECPAEMMessage::responseMessage()));
  EXPECT_FALSE(send(AVB17221AECPAVCMessage()));
  EXPECT_FALSE(send(AVB17221AECPMessage()));
  EXPECT_THAT(ends_, SizeIs(3));  // Before the call returned.
  // With the 24 bytes of header and fixed fields, 1476 data bytes fill a 1500-byte Ethernet
  // payload; this is one more.
  EXPECT_FALSE(send(aemCommand(Bytes(1477))));
  EXPECT_FALSE(send(AVB17221AECPAddressAccessMessage::commandMessage()));
  // A refused command without a completion must not try to call it, so it adds no end.
  EXPECT_FALSE(aecp_->sendAEMCommand(aemCommand(Bytes(1477)), kFarMAC, nullptr));
  EXPECT_EQ(aecp_->sendResponse(aemCommand(), kFarMAC), failure(KSReturn::BadArgument));

  EXPECT_THAT(framesWithin(0s), IsEmpty());
  // Two of the refusals above have no completion to record, which leaves five ends.
  EXPECT_THAT(ends_, testing::AllOf(SizeIs(5), testing::Each(testing::Field(&End::code, KSReturn::BadArgument))));
}

TEST_F(AECP, AVendorCommandEndsWhenSentAndItsResponseGoesToTheClient) {
  far_->aecp()->setCommandHandler(std::make_shared<EchoingEntity>(), kTalkerID);
  aecp_->setResponseHandler(client_, kControllerID);
  EXPECT_TRUE(send(commandOf<AVB17221AECPVendorMessage>(AECPMessageType::VendorUniqueCommand)));
  // The command and its echo; there is no resend, since a vendor command does not wait for its
  // response.
  EXPECT_THAT(framesWithin(1s), SizeIs(2));
  EXPECT_THAT(ends_, ElementsAre(End{std::nullopt, 0s, 0, false}));
  ASSERT_THAT(client_->aecpResponses, SizeIs(1));
  EXPECT_TRUE(client_->aecpResponses[0]->as<AVB17221AECPVendorMessage>());
}

TEST_F(AECP, AFailedTransmissionIsTriedOnceMore) {
  int failures = 0;
  // Fails as many transmissions as the counter says and lets the rest through. Later calls push
  // the counter below zero, so it is set anew before each step.
  intercept(Selector::Transmit, [&] { return failures-- > 0 ? std::optional(KSReturn::NoSpace) : std::nullopt; });

  failures = 2;
  // Both attempts fail, at 0 and 10 ms. The call waits for the retry, so it can return false for
  // good.
  EXPECT_FALSE(send());
  clock_.settle();
  failures = 1;
  // The retry at 20 ms succeeds. The resend is due 250 ms later, at 270 ms, and fails, as does its
  // retry at 280 ms.
  EXPECT_TRUE(send());
  failures = 2;  // For the resend.
  // The one frame is the second command's; the first never got out.
  EXPECT_THAT(framesWithin(1s), SizeIs(1));
  EXPECT_THAT(ends_, ElementsAre(End{KSReturn::NoSpace, 10ms, 0, false}, End{KSReturn::NoSpace, 280ms, 1, false}));
  EXPECT_FALSE(aecp_->removeControlRoutingID(kControllerID));
}

TEST_F(AECP, AResponseOrTerminationDuringTheRetryIsTheOnlyCompletion) {
  intercept(Selector::Transmit, [] { return KSReturn::NoSpace; });
  // Each send waits 10 ms between its two attempts while the queue goes on running. The response
  // at 5 ms falls into the first wait and the termination at 15 ms into the second.
  Queue::main().asyncAfter(
      5ms, [&] { tap_->send(hex("02000000000a 02000000000c 22f0 fb01000c" + kTargetAndController + "0000 0004")); });
  Queue::main().asyncAfter(15ms, [&] { network_.terminateService("near", "KSAVB17221AECPService"); });
  // False although a response arrives, because neither transmission went through; the completion
  // still reports success, and just once.
  EXPECT_FALSE(send());
  EXPECT_FALSE(send());
  clock_.settle();
  EXPECT_THAT(ends_, ElementsAre(End{KSReturn::Success, 5ms, 0, true}, End{KSReturn::ServiceGone, 15ms, 1, false}));
}

TEST_F(AECP, ARefusedRoutingIDIsNotRemoved) {
  aecp_->setResponseHandler(client_, kControllerID);
  // Comes after the handler has got its routing ID, so the command below is the one that is
  // refused it.
  intercept(Selector::AddRoutingID, [] { return KSReturn::NoMemory; });
  // The command is sent all the same. When it times out it must not remove the ID, which it never
  // added, or the handler would miss the unsolicited response below.
  EXPECT_TRUE(send());
  EXPECT_FALSE(aecp_->setCommandHandler(client_, kTalkerID));
  clock_.advance(1s);
  inject("fb01000c" + kTargetAndController + "0000 8018");
  EXPECT_THAT(client_->aecpResponses, SizeIs(1));
}

TEST_F(AECP, TerminationEndsCommandsInOrderAndDropsTheClients) {
  aecp_->setCommandHandler(client_, kControllerID);
  aecp_->setResponseHandler(client_, kControllerID);
  std::vector<End> expected{{KSReturn::Success, 0s, 0, true}};
  for (std::uint16_t i = 0; i < 30; ++i) {
    send();
    // The command with ID 0 is answered before the termination; the other 29 end with it, in the
    // order of sending.
    if (i > 0) expected.push_back({KSReturn::ServiceGone, 0s, i, false});
  }
  inject("fb01000c" + kTargetAndController + "0000 0004");
  network_.terminateService("near", "KSAVB17221AECPService");
  clock_.settle();
  // The client was registered twice, for commands and for responses, and both references must be
  // gone.
  EXPECT_EQ(client_.use_count(), 1);

  EXPECT_FALSE(send());
  // A command sent after the termination still gets its retry, hence the 10 ms.
  expected.push_back({KSReturn::ServiceGone, 10ms, 30, false});
  clock_.settle();
  EXPECT_EQ(ends_, expected);

  network_.republishServices("near");
  // The old object stays dead after the service returns; the host hands out a new one.
  EXPECT_THAT(near_->aecp(), testing::AllOf(testing::NotNull(), testing::Ne(aecp_)));
}

TEST_F(AECP, APendingCommandKeepsItsServiceAliveUntilItEnds) {
  auto own = AVB17221AECPInterface::AECPInterfaceWithInterfaceNamed("far");
  own->sendCommand(aemCommand(), kNearMAC, recordEnd());
  // Gives up the last outside reference while the command is open. The temporary that takes it
  // over dies with this statement, and the weak pointer does not keep the object alive.
  const std::weak_ptr<AVB17221AECPInterface> weak = std::exchange(own, nullptr);
  clock_.advance(500ms);
  EXPECT_THAT(ends_, ElementsAre(End{KSReturn::Timeout, 500ms, 0, false}));
  EXPECT_TRUE(weak.expired());
  EXPECT_FALSE(AVB17221AECPInterface::create("far"));  // It has detached the driver's service.
}

TEST_F(AECP, AnEntityOnTheSameInterfaceIsReachedWhateverTheAddress) {
  // A second object on the same interface, with its own client for the same entity ID. Both must
  // hear the command: one echoes it, the other records it.
  const auto second = AVB17221AECPInterface::create("near");
  aecp_->setCommandHandler(std::make_shared<EchoingEntity>(), kTalkerID);
  second->setCommandHandler(client_, kTalkerID);
  aecp_->sendCommand(aemCommand(), std::nullopt, recordEnd());
  clock_.settle();
  EXPECT_THAT(ends_, ElementsAre(End{KSReturn::Success, 0s, 0, true}));
  ASSERT_THAT(client_->aecpCommands, SizeIs(1));
  EXPECT_EQ(client_->aecpCommands[0]->sourceMAC(), kNearMAC);
}

TEST_F(AECP, WithoutAnAddressNothingLeavesTheHostButClientsOnItsInterfaceHearIt) {
  const auto entity = std::make_shared<RecordingClient>();
  const auto stranger = std::make_shared<RecordingClient>();
  ASSERT_TRUE(aecp_->setCommandHandler(entity, kTalkerID));
  ASSERT_TRUE(aecp_->setResponseHandler(client_, kControllerID));
  ASSERT_TRUE(far_->aecp()->setCommandHandler(stranger, kTalkerID));

  ASSERT_TRUE(aecp_->sendCommand(aemCommand(), std::nullopt, recordEnd()));
  auto response = aemCommand();
  response.setMessageType(AECPMessageType::AEMResponse);
  // This response carries sequence ID 0, as the first command does, and so completes it without a
  // frame on the network.
  EXPECT_TRUE(aecp_->sendResponse(response, std::nullopt));
  auto unheard = aemCommand();
  // No client is registered for this entity, so the command can only time out.
  unheard.setTargetEntityID(kListenerID);
  ASSERT_TRUE(aecp_->sendCommand(unheard, std::nullopt, recordEnd()));

  EXPECT_THAT(framesWithin(1s), IsEmpty());
  EXPECT_THAT(entity->aecpCommands, SizeIs(1));
  EXPECT_THAT(client_->aecpResponses, SizeIs(1));
  EXPECT_THAT(stranger->aecpCommands, IsEmpty());
  EXPECT_THAT(ends_, ElementsAre(End{KSReturn::Success, 0s, 0, true}, End{KSReturn::Timeout, 500ms, 1, false}));
}

TEST_F(AECP, AnEntityKeepsItsFirstClientUntilThatIsReallyRemoved) {
  // Injects one command for the talker and returns how often the client got it, emptying the list
  // for the next call.
  const auto deliveries = [&] {
    inject("fb00000c" + kTargetAndController + "0000 0004");
    return std::exchange(client_->aecpCommands, {}).size();
  };
  EXPECT_TRUE(aecp_->setCommandHandler(client_, kTalkerID));
  // The ID is taken, so the second client is refused and the first one stays.
  EXPECT_FALSE(aecp_->setHandler(std::make_shared<RecordingClient>(), kTalkerID));
  intercept(Selector::RemoveRoutingID, [] { return KSReturn::Error; });
  aecp_->removeCommandHandlerForEntityID(kTalkerID);
  // The driver kept the routing ID, so the client is kept as well and goes on receiving.
  EXPECT_EQ(deliveries(), 1);

  intercept(Selector::RemoveRoutingID, nullptr);
  aecp_->removeCommandHandlerForEntityID(kTalkerID);
  EXPECT_EQ(deliveries(), 0);
}

TEST_F(AECP, AMonitorGetsEverythingInTheClientsPlace) {
  const auto monitor = std::make_shared<RecordingClient>();
  aecp_->setResponseHandler(client_, kControllerID);
  aecp_->enableMonitorModeWithDelegate(monitor);
  send();
  // Neither ID belongs to a registered entity; a monitor hears such frames too.
  inject("fb00000c 0000000000000008 0000000000000009 0000 0004");
  inject("fb01000c" + kTargetAndController + "0000 0004");
  // The command just sent counts as well, next to the injected one.
  EXPECT_THAT(monitor->aecpCommands, SizeIs(2));
  // Monitoring does not get in the way of completing commands, though the client misses the
  // response.
  EXPECT_THAT(ends_, SizeIs(1));
  EXPECT_THAT(client_->aecpResponses, IsEmpty());

  aecp_->disableMonitorMode();
  inject("fb01000c" + kTargetAndController + "0000 8018");
  EXPECT_THAT(client_->aecpResponses, SizeIs(1));
  EXPECT_THAT(monitor->aecpResponses, SizeIs(1));
}

}  // namespace
}  // namespace kelvane::test
