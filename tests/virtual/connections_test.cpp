// The entity as a talker and as a listener, and what publishing has to do with its connections.

#include "kelvane/interface/streaming_manager.h"
#include "kelvane/platform/abi/internal/adp.h"
#include "kelvane/platform/abi/streams.h"
#include "kelvane/platform/text.h"
#include "tests/virtual/entity_fixture.h"

namespace kelvane::test {
namespace {

// Commands have even types, and the answer to each is the next odd number. The helpers depend on
// this when they add one to a type.
constexpr int kConnectTX = 0;
constexpr int kDisconnectTX = 2;
constexpr int kGetTXState = 4;
constexpr int kConnectRX = 6;
constexpr int kDisconnectRX = 8;
constexpr int kGetRXState = 10;
constexpr int kGetTXConnection = 12;

constexpr std::uint64_t kTalker = 0xE1;
constexpr std::uint64_t kListener = 0xE2;
constexpr std::uint64_t kSecondListener = 0xE3;
constexpr std::uint64_t kStranger = 0xF1;  // Played by the test, like the next.
constexpr std::uint64_t kOtherStranger = 0xF2;

// An ACMP message, field by field.
struct PDU {
  // The fields tests set most come first, so that {kConnectRX, kTalker, kListener} works without
  // names. This is not the order on the wire, and designated initialisers have to follow it.
  int type = 0;
  std::uint64_t talker = 0;
  std::uint64_t listener = 0;
  int status = 0;
  std::uint64_t streamID = 0;
  std::uint64_t controller = kA;
  std::uint16_t talkerUniqueID = 0;
  std::uint16_t listenerUniqueID = 0;
  std::uint64_t destination = 0;
  std::uint16_t count = 0;
  std::uint16_t sequenceID = 0;
  std::uint16_t flags = 0;
  std::uint16_t vlanID = 0;
};

class Connections : public EntityTest {
 protected:
  void transmit(const PDU& pdu) {
    // The fields written below take 42 bytes; the last two of the 44 stay zero.
    Bytes body(44);
    ByteWriter writer(body);
    writer.u64(pdu.controller).u64(pdu.talker).u64(pdu.listener).u16(pdu.talkerUniqueID).u16(pdu.listenerUniqueID);
    writer.u48(pdu.destination).u16(pdu.count).u16(pdu.sequenceID).u16(pdu.flags).u16(pdu.vlanID);
    sendFrame(kA, 0xFC, pdu.type, pdu.status, pdu.streamID, body);
  }

  // Takes the messages of one type out of those seen so far.
  std::vector<PDU> seen(int type) {
    // Reads whatever has arrived and files it by type, so messages of other types wait in seen_
    // for a later call.
    for (const Bytes& frame : frames(0xFC)) {
      ByteReader in(frame);
      PDU pdu{in.u16() & 0xF};
      // The status is the upper five bits of the second 16-bit word. The fields after it must be
      // read in wire order, which differs from the order of the struct.
      pdu.status = in.u16() >> 11;
      for (auto* field : {&pdu.streamID, &pdu.controller, &pdu.talker, &pdu.listener}) *field = in.u64();
      for (auto* field : {&pdu.talkerUniqueID, &pdu.listenerUniqueID}) *field = in.u16();
      pdu.destination = in.u48();
      for (auto* field : {&pdu.count, &pdu.sequenceID, &pdu.flags, &pdu.vlanID}) *field = in.u16();
      seen_[pdu.type].push_back(pdu);
    }
    // Leaves an empty list behind, so that a message is handed out once.
    return std::exchange(seen_[type], {});
  }

  PDU only(int type) {
    const auto messages = seen(type);
    EXPECT_EQ(messages.size(), 1U) << "of type " << type;
    // On failure the test goes on with status -1, which no received message can have.
    return messages.empty() ? PDU{.status = -1} : messages.back();
  }

  // Sends a command and gives its answer all the time it may take.
  PDU command(const PDU& pdu, Duration patience = 5s) {
    // Discards earlier answers of the same type, so that the one returned belongs to this command.
    // Messages of other types are kept.
    seen(pdu.type + 1);
    transmit(pdu);
    clock_.advance(patience);
    return only(pdu.type + 1);
  }

  // Plays the talker's part.
  void reply(PDU pdu, int status, std::uint64_t streamID = 0x77) {
    // Works on a copy of the command that was received, so the sequence ID and entity IDs go back
    // unchanged. The address, count and VLAN set below are the values that tests expect to find
    // passed on.
    ++pdu.type;
    pdu.status = status;
    pdu.streamID = streamID;
    pdu.destination = 0x91E0F0001234;
    pdu.count = 3;
    pdu.vlanID = 9;
    transmit(pdu);
  }

  // Runs a whole connection without advancing the clock: the listener is told to connect, its
  // forwarded command is caught and answered, and its own answer is returned. It needs exactly one
  // kConnectTX outstanding.
  PDU connectToStranger(int status, std::uint64_t streamID = 0x77) {
    transmit({kConnectRX, kStranger, kListener});
    reply(only(kConnectTX), status, streamID);
    return only(kConnectRX + 1);
  }

  // Reads what is allocated on mem0, the talker's interface. The fallback of 1 differs from both
  // figures that the tests expect, so a missing property cannot pass for 0.
  static std::uint64_t bandwidth() {
    return findService(AVBInterfaceStreamingManager::ksregMatchingDictionaryForInterfaceName("mem0"))
        .property(abi::stream_manager::kAllocatedBandwidthKey)
        .numberOr<std::uint64_t>(1);
  }

  // The stream IDs for which an MSRP service has a declaration that it is not withdrawing.
  std::vector<std::uint64_t> declared(const std::shared_ptr<AVBMRP>& service) {
    // Gives withdrawals time to drop out of the list. Calling this therefore moves the clock by 2
    // seconds, and other timers may fire meanwhile.
    clock_.advance(2s);
    std::vector<std::uint64_t> streamIDs;
    for (const Plist& attribute : service->localAttributes().value_or(Plist::Array())) {
      streamIDs.push_back(attribute[abi::mrp::kStreamIDKey].numberOr<std::uint64_t>());
    }
    return streamIDs;
  }

  // An entity as its MSRP talker service sees it, to play a declaration that a bridge passes on.
  static AVBMSRPTalkerClient& heardBy(AVBVirtualEntity& entity) { return entity; }

  // Messages that have been read but not yet asked for, by type.
  std::map<int, std::vector<PDU>> seen_;
  // Has to be declared before listener_, whose initialiser publishes on it.
  std::shared_ptr<AVBInterface> far_ = addInterface("mem1");
  std::shared_ptr<Device> talker_ = publish<Device>();
  std::shared_ptr<AVBVirtualEntity> listener_ = publish(model(kListener), far_);
};

TEST_F(Connections, TwoListenersShareOneReservationAndOneAddress) {
  const auto third = addInterface("mem2");
  publish(model(kSecondListener), third);

  // Waits for an address, so it relies on the default patience. The repeated connection of the
  // same listener below must not raise the count, hence 1, 2 and 2.
  const PDU first = command({.type = kConnectRX, .talker = kTalker, .listener = kListener, .flags = 0x0008});
  const PDU second = command({kConnectRX, kTalker, kSecondListener});
  const PDU again = command({kConnectRX, kTalker, kListener});
  EXPECT_THAT((std::array{first.count, second.count, again.count}), ElementsAre(1, 2, 2));
  for (const PDU& answer : {first, second, again}) {
    EXPECT_EQ(answer.status, 0);
    EXPECT_EQ(answer.streamID, 0x5100U);
    EXPECT_EQ(answer.destination, first.destination);
    EXPECT_EQ(answer.vlanID, 0);
  }
  // Checks the upper 32 of the 48 address bits, as the last 16 are chosen at run time.
  EXPECT_EQ(first.destination >> 16, 0x91E0F000U);
  // Two listeners need the same allocation as one; the figure is unchanged below after the first
  // of them leaves.
  EXPECT_EQ(bandwidth(), 15'872'000U);

  // MSRP has carried the news both ways.
  const auto source = talker_->outputStreamForUniqueID(0);
  EXPECT_TRUE(source->listenerReady());
  EXPECT_TRUE(source->streamingWait());
  const auto attribute = listener_->inputStreamForUniqueID(0)->receivedTalkerAttribute();
  ASSERT_TRUE(attribute);
  EXPECT_EQ(std::tuple(attribute->maximumFrameSize(), attribute->priority(), attribute->vlanID(), attribute->rank(),
                       attribute->accumulatedLatency()),
            std::tuple(224, 3, 2, 1, 0x1234U));

  // The count serves as an index into the listeners in order of connection: 1 is the second one,
  // and 2 is past the end of the two.
  EXPECT_EQ(command({.type = kGetTXConnection, .talker = kTalker, .count = 1}).listener, kSecondListener);
  EXPECT_EQ(command({.type = kGetTXConnection, .talker = kTalker, .count = 2}).status, 11);
  // A connected sink refuses another talker with 8. The next command names a stream it is not
  // connected to and gets 10; neither disturbs the connection.
  EXPECT_EQ(command({kConnectRX, kStranger, kListener}).status, 8);
  EXPECT_EQ(command({.type = kDisconnectRX, .talker = kTalker, .listener = kListener, .talkerUniqueID = 1}).status, 10);

  EXPECT_EQ(command({kDisconnectRX, kTalker, kListener}).status, 0);
  EXPECT_FALSE(listener_->inputStreamForUniqueID(0)->receivedTalkerAttribute());
  const PDU state = command({kGetRXState, 0, kListener});
  // The sink still names its last talker, but the stream ID, address and count are cleared.
  EXPECT_EQ(std::tuple(state.talker, state.streamID, state.destination, state.count), std::tuple(kTalker, 0U, 0U, 0));
  EXPECT_EQ(command({kGetTXState, kTalker}).count, 1);
  EXPECT_EQ(bandwidth(), 15'872'000U);

  EXPECT_EQ(command({kDisconnectRX, kTalker, kSecondListener}).status, 0);
  EXPECT_EQ(bandwidth(), 0U);
  EXPECT_THAT(declared(interface_->msrpTalker()), IsEmpty());
  // The address outlives the last listener, so this connection is answered with the clock standing
  // still and gets the same one.
  EXPECT_EQ(command({kConnectTX, kTalker, kStranger}, 0s).destination, first.destination);
}

TEST_F(Connections, SinksOfOneStreamOnOneInterfaceComeAndGoIndependently) {
  const auto second = publish(model(kSecondListener), far_);
  const auto source = talker_->outputStreamForUniqueID(0);
  command({kConnectRX, kTalker, kListener});
  command({kConnectRX, kTalker, kSecondListener});
  EXPECT_TRUE(second->inputStreamForUniqueID(0)->receivedTalkerAttribute());

  command({kDisconnectRX, kTalker, kListener});
  // The second sink on the same interface still wants the stream, so the listener declaration they
  // share has to stay.
  EXPECT_TRUE(source->listenerReady());

  // Unpublishing withdraws for every sink, even for one that has already let go of the stream whose ID it keeps.
  command({kConnectRX, kTalker, kListener});
  listener_->unpublishEntity();
  // The second unpublishing finds a sink that has a stream ID but no connection. It must not
  // withdraw the declaration that the other entity still needs.
  ASSERT_TRUE(listener_->publishEntity());
  listener_->unpublishEntity();
  EXPECT_THAT(declared(far_->msrpListener()), ElementsAre(0x5100));

  // Connecting twice is connecting once.
  command({kConnectRX, kTalker, kSecondListener});
  command({kDisconnectRX, kTalker, kSecondListener});
  EXPECT_THAT(declared(far_->msrpListener()), IsEmpty());
}

TEST_F(Connections, AnAddressContestedAtTheLastMomentIsReplacedWithinTheListenersSecondTry) {
  transmit({kConnectRX, kTalker, kListener});
  clock_.advance(1499ms);
  // Claims 0xfe00 addresses from 91e0f0000000 on, so the one being acquired is contested whichever
  // it is.
  tap_->send(hex("91e0f000ff00 0200000000ff 22f0 fe03 0810 00*8 91e0f0000000 fe00 00*8"));
  clock_.advance(1s);
  EXPECT_THAT(seen(kConnectRX + 1), IsEmpty());
  clock_.advance(1s);
  const PDU answer = only(kConnectRX + 1);
  // The answer has come within 3.5 seconds, inside the 4 that a listener spends on its two tries.
  // Although the talker may be asked twice, the connection counts once.
  EXPECT_EQ(std::pair(answer.status, int{answer.count}), std::pair(0, 1));
  EXPECT_EQ(answer.destination, talker_->outputStreamForUniqueID(0)->destinationMAC()->toInteger());
}

TEST_F(Connections, RefusalsComeInOrderAndChangeNothing) {
  talker_->localAcquireEntityWithControllerEntityID(kB, std::nullopt);
  // The columns are the type, the status for kA and the status for kB, which holds the entity.
  // Connecting and disconnecting check the holder first, so kA gets 16 and kB learns that the
  // stream is missing; questions are open to both.
  for (const auto& [type, stranger, owner] : {std::tuple(kConnectTX, 16, 2),
                                              {kDisconnectTX, 16, 2},
                                              {kGetTXState, 2, 2},
                                              {kGetTXConnection, 2, 2},
                                              {kConnectRX, 16, 1},
                                              {kDisconnectRX, 16, 1},
                                              {kGetRXState, 1, 1}}) {
    // One entity is named as talker and as listener, so it answers all seven types. Neither of its
    // streams 1 exists.
    PDU pdu{.type = type, .talker = kTalker, .listener = kTalker, .talkerUniqueID = 1, .listenerUniqueID = 1};
    EXPECT_EQ(command(pdu, 0s).status, stranger) << type;
    pdu.controller = kB;
    EXPECT_EQ(command(pdu, 0s).status, owner) << type;
  }

  // Nor do questions, or a command's own status.
  EXPECT_EQ(command({.type = kDisconnectTX, .talker = kTalker, .status = 5, .controller = kB}, 0s).status, 0);
  EXPECT_EQ(command({.type = kGetRXState, .listener = kTalker, .status = 5}, 0s).status, 0);
  // Asks with the has... methods, because the other accessors hand out a stream even before any
  // connection and would spoil the check.
  EXPECT_FALSE(talker_->hasOutputStreamForUniqueID(0) || talker_->hasInputStreamForUniqueID(0));
}

TEST_F(Connections, ATalkerSaysWhatItLacks) {
  const PDU connect{kConnectTX, kTalker, kStranger};
  // Each obstacle is removed before the next is set up, so that every status has one cause. A
  // change in the order of the talker's checks would otherwise go unnoticed.
  talker_->makesStreams = false;
  EXPECT_EQ(command(connect).status, 13);
  talker_->makesStreams = true;

  const auto stream = talker_->outputStreamForUniqueID(0);
  stream->setStreamID(0);
  EXPECT_EQ(command(connect).status, 4);
  EXPECT_FALSE(stream->connected());
  EXPECT_THAT(declared(interface_->msrpTalker()), IsEmpty());
  EXPECT_EQ(log_.count("Output stream 0x0000 has no stream ID to connect with"), 1);
  stream->setStreamID(0x5100);

  // The stream needs 15,872,000 bits per second, more than a link of 10,000,000 can give.
  network_.setLinkSpeed("mem0", 10'000'000);
  EXPECT_EQ(command(connect).status, 5);
  network_.setLinkSpeed("mem0", 1'000'000'000);

  interface_->maap();
  // Without its service no address can be acquired. The failed connection must leave neither
  // bandwidth nor a connected stream behind.
  network_.terminateService("mem0", abi::maap::kServiceClass);
  EXPECT_EQ(command(connect).status, 3);
  EXPECT_EQ(bandwidth(), 0U);
  EXPECT_FALSE(stream->connected());
}

TEST_F(Connections, ListenersAreBounded) {
  // With an address set beforehand, the connections need not wait for one to be acquired.
  talker_->outputStreamForUniqueID(0)->setDestinationMAC(AVBMACAddress::fromInteger(0x91E0F000FE00));
  // From 0x1000 up to but not including 0x1400 makes 1024 listeners, so the next one is refused
  // with 13 and the count stays.
  for (std::uint64_t listener = 0x1000; listener < 0x1400; ++listener) transmit({kConnectTX, kTalker, listener});
  const PDU refusal = command({kConnectTX, kTalker, kStranger}, 0s);
  EXPECT_EQ(std::pair(refusal.status, int{refusal.count}), std::pair(13, 1024));
}

TEST_F(Connections, AClassBStreamReservesInClassB) {
  const auto stream = talker_->outputStreamForUniqueID(0);
  stream->setAcmpFlags(ACMPFlags::ClassB);
  stream->setVlanID(7);
  EXPECT_EQ(command({kConnectRX, kTalker, kListener}).vlanID, 7);
  const auto attribute = listener_->inputStreamForUniqueID(0)->receivedTalkerAttribute().value();
  // Class A gave priority 3 and VLAN 2 in the first test. Here the class lowers the priority to 2,
  // and the VLAN is the one set on the stream.
  EXPECT_EQ(std::pair(int{attribute.priority()}, int{attribute.vlanID()}), std::pair(2, 7));
}

TEST_F(Connections, StreamInformationFollowsTheConnection) {
  const auto stream = talker_->inputStreamForUniqueID(0);
  // Here the device that is usually the talker plays the listener.
  transmit({.type = kConnectRX, .talker = kStranger, .listener = kTalker, .flags = 0x0008});
  reply(only(kConnectTX), 0);
  stream->setAcmpFlags(ACMPFlags::SavedState);

  AVBMSRPTalkerAttribute attribute;
  attribute.setStreamID(0x77);
  attribute.setAccumulatedLatency(0x01020304);
  attribute.setFailureCode(5);
  attribute.setFailureBridgeID(0x1112131415161718);
  // The stream ID matches, but the news comes from the service of another interface and has to be
  // ignored. The same attribute counts when it comes from the entity's own.
  heardBy(*talker_).didRegisterTalkerAttribute(attribute, far_->msrpTalker());
  EXPECT_FALSE(stream->receivedTalkerAttribute());
  heardBy(*talker_).didRegisterTalkerAttribute(attribute, interface_->msrpTalker());
  // The address and VLAN 0009 come from the talker's reply, the latency, failure code and bridge
  // ID from the MSRP attribute.
  EXPECT_EQ(ask(kA, 0x0F, "0005 0000"), Answer(0,
                                               "0005 0000 fe00000c 00a0020840000800 0000000000000077 01020304 "
                                               "91e0f0001234 05 00 1112131415161718 0009 0000"));
  heardBy(*talker_).didDeregisterTalkerStreamID(0x77, interface_->msrpTalker());
  EXPECT_FALSE(stream->receivedTalkerAttribute());
}

TEST_F(Connections, AListenerLearnsOfATalkerThatWasDeclaredBeforeItConnected) {
  // Keeps the talker declaring throughout, as this listener does not leave.
  command({kConnectTX, kTalker, kStranger});
  const auto stream = listener_->inputStreamForUniqueID(0);
  for (int round = 0; round < 2; ++round) {
    // No time passes, so the attribute must come from what the interface already knew. The second
    // round shows that disconnecting did not discard that knowledge.
    command({kConnectRX, kTalker, kListener}, 0s);
    EXPECT_TRUE(stream->receivedTalkerAttribute()) << round;
    command({kDisconnectRX, kTalker, kListener});
    EXPECT_FALSE(stream->receivedTalkerAttribute());
  }
}

TEST_F(Connections, AConnectionForgetsWhatWasHeardOfAnotherStream) {
  const auto stream = listener_->inputStreamForUniqueID(0);
  // A sink without a connection accepts this attribute; the assertion makes sure of it, or the
  // test would pass without showing anything.
  heardBy(*listener_).didRegisterTalkerAttribute(AVBMSRPTalkerAttribute(), far_->msrpTalker());
  ASSERT_TRUE(stream->receivedTalkerAttribute());
  connectToStranger(0);
  EXPECT_FALSE(stream->receivedTalkerAttribute());
}

TEST_F(Connections, AListenerPassesOnWhatTheTalkerSays) {
  EXPECT_EQ(connectToStranger(5).status, 5);
  EXPECT_FALSE(listener_->hasInputStreamForUniqueID(0));

  EXPECT_EQ(command({kConnectRX, kStranger, kListener}, 4s).status, 7);
  // A silent talker is asked twice within the 4 seconds before the listener gives up with status
  // 7.
  EXPECT_EQ(seen(kConnectTX).size(), 2U);
  EXPECT_EQ(log_.count("CONNECT_TX Response from 0x00000000000000f1 for uniqued ID 0x0000"), 1);

  const PDU answer = connectToStranger(0);
  EXPECT_EQ(std::tuple(answer.status, answer.streamID, answer.destination, answer.count, answer.vlanID),
            std::tuple(0, 0x77U, 0x91E0F0001234U, 3, 9));
  transmit({.type = kDisconnectRX, .talker = kStranger, .listener = kListener, .streamID = 0x77});
  const PDU forwarded = only(kDisconnectTX);
  // The 0x77 in the controller's command is not forwarded.
  EXPECT_EQ(forwarded.streamID, 0U);
  // The talker's 10 is not passed on: the listener has let go and answers with 0.
  reply(forwarded, 10);
  EXPECT_EQ(only(kDisconnectRX + 1).status, 0);

  // It lets go even of a talker that has fallen silent.
  connectToStranger(0);
  // Silence, unlike a refusal, is reported, here as 7. The declaration is withdrawn all the same.
  EXPECT_EQ(command({kDisconnectRX, kStranger, kListener}).status, 7);
  EXPECT_THAT(declared(far_->msrpListener()), IsEmpty());
}

TEST_F(Connections, ANewStreamIDReplacesTheOldDeclaration) {
  connectToStranger(0, 0x77);
  // Connecting again to the same talker is allowed, so the sink has to exchange 0x77 for 0x78 and
  // not declare both.
  connectToStranger(0, 0x78);
  EXPECT_THAT(declared(far_->msrpListener()), ElementsAre(0x78));
}

TEST_F(Connections, OfTwoOverlappingConnectionsTheFirstToCompleteWins) {
  transmit({kConnectRX, kStranger, kListener});
  transmit({kConnectRX, kOtherStranger, kListener});
  auto asked = seen(kConnectTX);
  ASSERT_EQ(asked.size(), 2U);

  asked[1].talkerUniqueID = 99;  // The response cannot change which stream was asked for.
  reply(asked[1], 0, 0x78);
  EXPECT_EQ(only(kConnectRX + 1).status, 0);
  // The talker that answers late did connect the sink, so besides refusing with 8 the listener
  // must send it a disconnect, or it would keep a listener that is not there.
  reply(asked[0], 0, 0x77);
  EXPECT_EQ(only(kConnectRX + 1).status, 8);
  EXPECT_EQ(only(kDisconnectTX).talker, kStranger);

  const PDU state = command({kGetRXState, 0, kListener});
  EXPECT_EQ(std::tuple(state.talker, state.talkerUniqueID, state.streamID, state.count),
            std::tuple(kOtherStranger, 0, 0x78U, 1));
}

TEST_F(Connections, AConfigurationWithoutAStreamEndsItsConnections) {
  // The flag makes both streams connect in the waiting state, in which they do not count as
  // running and so do not block the change of configuration.
  command({.type = kConnectTX, .talker = kTalker, .listener = kStranger, .flags = 0x0008});
  transmit({.type = kConnectRX, .talker = kStranger, .listener = kTalker, .flags = 0x0008});
  reply(only(kConnectTX), 0);
  const auto source = talker_->outputStreamForUniqueID(0);
  const auto sink = talker_->inputStreamForUniqueID(0);

  // Streams that are only waiting do not keep the configuration, and those that it still has keep their connections.
  for (const int index : {1, 0}) {
    SCOPED_TRACE(index);
    const bool lacksThem = index == 0;
    if (lacksThem) {
      const auto& configuration = talker_->entityModel()->configurations()[0];
      configuration->setOutputStreams({});
      configuration->setInputStreams({});
    }
    EXPECT_EQ(ask(kA, 0x06, formatted("0000 000%d", index)).status, 0);
    EXPECT_EQ(std::pair(source->connected(), sink->connected()), std::pair(!lacksThem, !lacksThem));
    EXPECT_EQ(bandwidth(), lacksThem ? 0U : 15'872'000U);
    EXPECT_EQ(declared(interface_->msrpTalker()).size(), lacksThem ? 0U : 1U);
    EXPECT_EQ(declared(interface_->msrpListener()).size(), lacksThem ? 0U : 1U);
  }
}

TEST_F(Connections, UnpublishingEndsThemAll) {
  command({kConnectRX, kTalker, kListener});
  listener_->unpublishEntity();
  talker_->unpublishEntity();
  EXPECT_EQ(bandwidth(), 0U);
  EXPECT_THAT(declared(interface_->msrpTalker()), IsEmpty());
  EXPECT_THAT(declared(far_->msrpListener()), IsEmpty());

  ASSERT_TRUE(talker_->publishEntity() && listener_->publishEntity());
  // Publishing again starts with no connections, although the same entity objects are used.
  EXPECT_EQ(command({kGetTXState, kTalker}).count, 0);
  EXPECT_EQ(command({kGetRXState, 0, kListener}).count, 0);
}

TEST_F(Connections, ATalkerUnpublishedWhileItWaitsForAnAddressKeepsNothing) {
  transmit({kConnectTX, kTalker, kStranger});
  transmit({kConnectTX, kTalker, kOtherStranger});
  // Both commands are still waiting for an address, so neither listener is counted yet.
  EXPECT_EQ(command({kGetTXState, kTalker}, 0s).count, 0);
  talker_->unpublishEntity();
  ASSERT_TRUE(talker_->publishEntity());

  // Passes 2 seconds first, in which an address that arrived late could still bring a connection
  // to life.
  EXPECT_THAT(declared(interface_->msrpTalker()), IsEmpty());
  EXPECT_THAT(seen(kConnectTX + 1), ElementsAre(testing::Field(&PDU::status, 13), testing::Field(&PDU::status, 13)));
  EXPECT_EQ(bandwidth(), 0U);
  EXPECT_FALSE(talker_->outputStreamForUniqueID(0)->connected());
}

TEST_F(Connections, AListenerThatGoesWhileItWaitsForTheTalkerLeavesNothing) {
  // The first round keeps the unpublished entity, the second destroys it. In both the talker's
  // answer finds nobody waiting.
  for (const bool released : {false, true}) {
    listener_->publishEntity();
    transmit({kConnectRX, kTalker, kListener});
    listener_->unpublishEntity();
    const std::weak_ptr weak = listener_;
    if (released) listener_.reset();
    // Expiring at once shows that the pending connection does not keep the entity alive.
    EXPECT_EQ(weak.expired(), released);

    EXPECT_THAT(declared(far_->msrpListener()), IsEmpty());
    EXPECT_EQ(only(kConnectRX + 1).status, 14);
    // The talker may have connected the listener in the meantime, and must have been told to let
    // go.
    EXPECT_EQ(bandwidth(), 0U);
    talker_->outputStreamForUniqueID(0)->setDestinationMAC(std::nullopt);  // Keeps the talker slow.
  }
}

TEST_F(Connections, CommandsMayRaceWithUnpublishing) {
  const Queue client("client");
  talker_->outputStreamForUniqueID(0)->setDestinationMAC(AVBMACAddress::fromInteger(0x91E0F000FE00));
  for (int round = 0; round < 200; ++round) {
    const std::shared_ptr<AVBVirtualEntity> entity = round % 2 == 0 ? talker_ : listener_;
    // The shared pointer is captured by value, so the entity outlives the task. The task runs
    // alongside the command sent next.
    client.async([entity] {
      entity->unpublishEntity();
      EXPECT_TRUE(entity->publishEntity());
    });
    transmit({round % 3 == 0 ? kDisconnectRX : kConnectRX, kTalker, kListener});

    const auto stream = talker_->outputStreamForUniqueID(0);
    // Whichever side comes first, the state must agree with itself: connected with one listener
    // and its bandwidth, or neither. One is the most there can be, as the same listener is used
    // throughout.
    ASSERT_EQ(bandwidth(), stream->connected() ? 15'872'000U : 0U);
    ASSERT_EQ(stream->listeners().size(), stream->connected() ? 1U : 0U);
  }
}

TEST_F(Connections, ServicesThatComeBackAreAttachedAgain) {
  command({kConnectRX, kTalker, kListener});
  for (const char* name : {"mem0", "mem1"}) {
    for (const auto service : {abi::adp::kServiceClass, abi::control::kAECPServiceClass,
                               abi::control::kACMPServiceClass, abi::mrp::kTalkerClass, abi::mrp::kListenerClass}) {
      EXPECT_TRUE(network_.terminateService(name, service)) << service;
    }
  }
  clock_.advance(1s);
  // Resets what MSRP had reported, so that the checks at the end can pass only on news from the
  // new services.
  talker_->outputStreamForUniqueID(0)->setListenerReady(false);
  listener_->inputStreamForUniqueID(0)->setReceivedTalkerAttribute(std::nullopt);
  // Drops the frames seen so far, so that the advertisement found below was sent after the
  // services returned.
  tap_->take();

  network_.republishServices("mem0");
  network_.republishServices("mem1");
  clock_.advance(1s);
  // Byte 11 is the last byte of the entity ID, which follows a header of 4 bytes, and these IDs
  // fit in one byte.
  EXPECT_THAT(frames(0xFA), testing::Contains(testing::Truly([](const Bytes& adp) { return adp[11] == kTalker; })));
  EXPECT_EQ(ask(kA, 0x07).status, 0);
  EXPECT_EQ(command({kGetTXState, kTalker}).count, 1);
  EXPECT_THAT(declared(interface_->msrpTalker()), ElementsAre(0x5100));
  EXPECT_TRUE(talker_->outputStreamForUniqueID(0)->listenerReady());
  EXPECT_TRUE(listener_->inputStreamForUniqueID(0)->receivedTalkerAttribute());
}

TEST_F(Connections, AConnectionThatLosesItsServiceIsAnsweredThroughTheNext) {
  transmit({kConnectRX, kStranger, kListener});
  network_.terminateService("mem1", abi::control::kACMPServiceClass);
  clock_.settle();
  network_.republishServices("mem1");
  clock_.advance(4s);
  // The status is 14 and not the 7 of a merely silent talker, and exactly one answer leaves
  // through the new service.
  EXPECT_EQ(only(kConnectRX + 1).status, 14);
}

}  // namespace
}  // namespace kelvane::test
