/*
 * Puts MSRP and MVRP on two simulated stations through their declarations and checks both ends:
 * the callbacks that reach clients and the bytes that reach the wire. Recorder turns callbacks
 * into text, and take empties it, so an expectation covers what came since the one before. A
 * typical step changes a declaration or injects a frame, advances clock_ far enough for the
 * protocol's timers, then compares. ScriptedService replaces the driver's side where a test must
 * choose the words of a callback itself.
 */
#include <mutex>
#include <stdexcept>

#include <gmock/gmock.h>

#include "kelvane/interface/msrp_domain.h"
#include "kelvane/interface/msrp_listener.h"
#include "kelvane/interface/msrp_talker.h"
#include "kelvane/interface/mvrp.h"
#include "kelvane/platform/abi/network.h"
#include "kelvane/platform/driver/service.h"
#include "kelvane/platform/semaphore.h"
#include "tests/interface/two_stations.h"
#include "tests/support/log_capture.h"

namespace kelvane::test {
namespace {

using namespace std::chrono_literals;
using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

const std::string kMSRPFromA = "0180c200000e 020000123456 22ea";
const std::string kMVRPFromA = "0180c2000021 020000123456 88f5";
const std::string kMSRPFromBridge = "0180c200000e 0200000000ff 22ea";
const std::string kMVRPFromBridge = "0180c2000021 0200000000ff 88f5";

// Writes down what it hears.
class Recorder final : public AVBMVRPClient, public AVBMSRPTalkerClient, public AVBMSRPListenerClient {
 public:
  std::vector<std::string> take() {
    const std::lock_guard lock(mutex_);
    return std::exchange(events_, {});
  }

 private:
  void didRegisterVLANID(std::uint16_t vlanID) override { add(formatted("+vlan %u", vlanID)); }
  void didDeregisterVLANID(std::uint16_t vlanID) override { add(formatted("-vlan %u", vlanID)); }

  void didRegisterTalkerAttribute(const AVBMSRPTalkerAttribute& talker,
                                  const std::shared_ptr<AVBMSRPTalker>&) override {
    add(formatted("+talker %016" PRIx64 " %s vlan %u %ux%u priority %u rank %u latency %u failure %" PRIx64
                  "/%u %u bit/s",
                  talker.streamID(), talker.destinationMAC()->stringRepresentation().c_str(), talker.vlanID(),
                  talker.maximumFrameSize(), talker.maximumFramesPerInterval(), talker.priority(), talker.rank(),
                  talker.accumulatedLatency(), talker.failureBridgeID(), talker.failureCode(),
                  talker.bandwidthForTrafficClass(6)));
  }
  void didDeregisterTalkerStreamID(std::uint64_t streamID, const std::shared_ptr<AVBMSRPTalker>&) override {
    add(formatted("-talker %016" PRIx64, streamID));
  }

  // The forms without an interface, which the others fall back on.
  void didRegisterListenerStreamID(std::uint64_t streamID, AVBMSRPListenerDeclaration event) override {
    // The number is the declaration's value: 1 for Asking Failed, 2 for Ready and 3 for Ready
    // Failed.
    add(formatted("+listener %016" PRIx64 " type %d", streamID, static_cast<int>(event)));
  }
  void didDeregisterListenerStreamID(std::uint64_t streamID) override {
    add(formatted("-listener %016" PRIx64, streamID));
  }

  void add(std::string event) {
    const std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
  }

  std::mutex mutex_;
  std::vector<std::string> events_;
};

// The rate adds 43 bytes to a frame: (224 + 43) x 8 bits x 1 frame x 8000 intervals a second =
// 17,088,000.
const std::string kAdvertised =
    "+talker 0200001234560001 91:e0:f0:00:12:34 vlan 2 224x1 priority 3 rank 1 latency 125000 failure 0/0 17088000 "
    "bit/s";

class MRP : public TwoStations {
 protected:
  static std::shared_ptr<Recorder> recordMSRP(const std::shared_ptr<AVBInterface>& interface) {
    const auto recorder = std::make_shared<Recorder>();
    interface->msrpTalker()->addClient(recorder);
    interface->msrpListener()->addClient(recorder);
    return recorder;
  }

  static std::shared_ptr<Recorder> recordMVRP(const std::shared_ptr<AVBInterface>& interface) {
    const auto recorder = std::make_shared<Recorder>();
    interface->mvrp()->addClient(recorder);
    return recorder;
  }

  // In order: VLAN 2, frames of 224 bytes, one per interval, priority 3, rank 1 and a latency of
  // 125,000. kAdvertised spells out the same values, so the two must change together.
  static bool advertise(AVBMSRPTalker& talker, std::uint64_t streamID = kStreamID) {
    return talker.registerStreamID(streamID, kStreamAddress, 2, 224, 1, 3, 1, 125'000);
  }

  // Whether one of A's MSRP frames since the last call holds these bytes.
  bool hasSent(std::string_view bytes) {
    // Matches at any offset, so a test can name one vector without the messages packed around it.
    // The search uses the frames up, so a second call does not see them.
    const Bytes wanted = hex(bytes);
    return std::ranges::any_of(framesStartingWith(kMSRPFromA),
                               [&](const Bytes& frame) { return textOf(frame).contains(textOf(wanted)); });
  }
};

TEST_F(MRP, ATalkerAndAListenerFindEachOtherAndPart) {
  const auto atTalker = recordMSRP(a_);
  const auto atListener = recordMSRP(b_);
  // With no talker yet, the listener is declared as type 1. It turns to type 2 once B has heard
  // the advertisement.
  ASSERT_TRUE(b_->msrpListener()->registerStreamID(kStreamID));
  clock_.advance(1s);
  EXPECT_THAT(atTalker->take(), ElementsAre("+listener 0200001234560001 type 1"));

  ASSERT_TRUE(advertise(*a_->msrpTalker()));
  clock_.advance(2min);  // Several rounds of leave-all, which must go unnoticed.
  EXPECT_THAT(atListener->take(), ElementsAre(kAdvertised));
  EXPECT_THAT(atTalker->take(), ElementsAre("+listener 0200001234560001 type 2"));

  // Reports again what is already registered, so the same line returns although B's declaration
  // has not changed.
  EXPECT_TRUE(a_->msrpListener()->sendPreregisteredAttributes());
  clock_.settle();
  EXPECT_THAT(atTalker->take(), ElementsAre("+listener 0200001234560001 type 2"));

  EXPECT_TRUE(a_->msrpTalker()->deregisterStreamID(kStreamID));
  EXPECT_FALSE(a_->msrpTalker()->deregisterStreamID(kStreamID));
  clock_.advance(2s);
  EXPECT_THAT(atListener->take(), ElementsAre("-talker 0200001234560001"));
  // B's listener outlives the talker and falls back to type 1 before this call removes it.
  EXPECT_TRUE(b_->msrpListener()->deregisterStreamID(kStreamID));
  clock_.advance(2s);
  EXPECT_THAT(atTalker->take(), ElementsAre("+listener 0200001234560001 type 1", "-listener 0200001234560001"));
  EXPECT_EQ(a_->msrpTalker()->localAttributes(), Plist::Array());
}

TEST_F(MRP, ALateListenerIsToldOfItsTalkerAndBothJoinTheVLAN) {
  const auto vlansAtA = recordMVRP(a_);
  const auto vlansAtB = recordMVRP(b_);
  // Advertising alone makes A join the VLAN. B joins when it registers for the stream, and A hears
  // of the VLAN only then.
  ASSERT_TRUE(advertise(*a_->msrpTalker()));
  clock_.advance(5s);
  EXPECT_THAT(vlansAtB->take(), ElementsAre("+vlan 2"));

  const auto atListener = recordMSRP(b_);
  clock_.advance(1500ms);
  // Discards what the new recorder may have heard so far, so that the next report can only come
  // from registering the listener.
  atListener->take();
  ASSERT_TRUE(b_->msrpListener()->registerStreamID(kStreamID));
  clock_.advance(1s);
  EXPECT_THAT(atListener->take(), ElementsAre(kAdvertised));
  EXPECT_THAT(vlansAtA->take(), ElementsAre("+vlan 2"));

  // The VLAN stays for as long as either the stream or a client wants it.
  EXPECT_TRUE(a_->mvrp()->registerVLANID(2));
  EXPECT_TRUE(a_->msrpTalker()->deregisterStreamID(kStreamID));
  // The end of the stream takes B out of VLAN 2, which A hears. A's own client keeps A in it, so B
  // hears nothing until that client leaves too.
  clock_.advance(4s);
  EXPECT_THAT(vlansAtB->take(), IsEmpty());
  EXPECT_THAT(vlansAtA->take(), ElementsAre("-vlan 2"));
  EXPECT_TRUE(a_->mvrp()->deregisterVLANID(2));
  clock_.advance(2s);
  EXPECT_THAT(vlansAtB->take(), ElementsAre("-vlan 2"));
}

TEST_F(MRP, AClientMayListenToWhateverItHearsOf) {
  struct Follower final : AVBMSRPTalkerClient {
    void didRegisterTalkerAttribute(const AVBMSRPTalkerAttribute& attribute,
                                    const std::shared_ptr<AVBMSRPTalker>& talker) override {
      // Calls the listener from within a callback, which must not deadlock. Registering repeats
      // the talker's report, so the first call brings a second report. That one registers the same
      // stream again and must bring no third; the limit of ten keeps a failure from looping for
      // ever.
      if (++reports < 10) talker->interface()->msrpListener()->registerStreamID(attribute.streamID());
    }
    void didDeregisterTalkerStreamID(std::uint64_t, const std::shared_ptr<AVBMSRPTalker>&) override {}
    int reports = 0;
  };
  const auto follower = std::make_shared<Follower>();
  b_->msrpTalker()->addClient(follower);
  const auto atTalker = recordMSRP(a_);
  ASSERT_TRUE(advertise(*a_->msrpTalker()));
  clock_.advance(1s);
  EXPECT_THAT(atTalker->take(), ElementsAre("+listener 0200001234560001 type 2"));
  EXPECT_EQ(follower->reports, 2);
}

TEST_F(MRP, APeerThatFallsSilentIsDeregisteredAndOneThatGoesSaysSo) {
  const auto atListener = recordMSRP(b_);
  ASSERT_TRUE(advertise(*a_->msrpTalker()));
  clock_.advance(1s);
  network_.setConnected("mem0", false);
  // A cut link sends no leave, so B has to time the talker out. When a_ is reset below, the leave
  // is sent and B knows within 1.1 s.
  clock_.advance(16s);
  EXPECT_THAT(atListener->take(), ElementsAre(kAdvertised, "-talker 0200001234560001"));

  network_.setConnected("mem0", true);
  clock_.advance(1500ms);
  EXPECT_THAT(atListener->take(), ElementsAre(kAdvertised));
  a_.reset();
  clock_.advance(1100ms);
  EXPECT_THAT(atListener->take(), ElementsAre("-talker 0200001234560001"));
}

TEST_F(MRP, ADeclarationLastsWhileAnyConnectionWantsIt) {
  const auto atListener = recordMSRP(b_);
  ASSERT_TRUE(advertise(*a_->msrpTalker()));
  auto second = AVBMSRPTalker::create("mem0");
  // A connection can withdraw only what it declared itself, even though A has this stream
  // declared.
  EXPECT_FALSE(second->deregisterStreamID(kStreamID));
  ASSERT_TRUE(advertise(*second));
  EXPECT_TRUE(a_->msrpTalker()->deregisterStreamID(kStreamID));
  clock_.advance(3s);
  EXPECT_THAT(atListener->take(), ElementsAre(kAdvertised));
  // Closing the last connection that wants the stream withdraws it, with no call to
  // deregisterStreamID.
  second.reset();
  clock_.advance(2s);
  EXPECT_THAT(atListener->take(), ElementsAre("-talker 0200001234560001"));
}

TEST_F(MRP, SendsWhatTheStandardLaysDown) {
  a_->msrpDomain();
  // Two values start at 05020002: class 5, priority 2, VLAN 2. Class and priority count up
  // together and the VLAN stays, so the second is 06030002. The event byte 00 makes both New.
  EXPECT_THAT(framesStartingWith(kMSRPFromA),
              Contains(hex(kMSRPFromA + "00 04 04 0009 0002 05020002 00 0000 0000 00*30")));
  clock_.advance(500ms);

  ASSERT_TRUE(advertise(*a_->msrpTalker()));
  // Priority and rank share the byte 70: 3 x 32 + 1 x 16 = 112. The latency of 125,000 is
  // 0001e848.
  EXPECT_TRUE(hasSent("01 19 001e 0001 0200001234560001 91e0f0001234 0002 00e0 0001 70 0001e848 00 0000"));
  ASSERT_TRUE(a_->mvrp()->registerVLANID(3));
  clock_.advance(1s);
  // One vector covers VLAN 2, which the stream brought in, and VLAN 3. A byte packs three events
  // in base six: 7e = 126 = 3 x 36 + 3 x 6 + 0 says JoinMt twice and leaves the third place
  // unused.
  EXPECT_THAT(framesStartingWith(kMVRPFromA), Contains(hex(kMVRPFromA + "00 01 02 0002 0002 7e 0000 0000 00*34")));

  clock_.advance(14s);
  // In 2000 the leave-all flag is set and the count is zero, yet a first value of zeros is still
  // sent. The two domains have values to declare, so their header is 2002.
  EXPECT_TRUE(hasSent("02 22 0026 2000 00*34 0000  03 08 000c 2000 00*8 0000  04 04 0009 2002 05020002 7e 0000 0000"));

  // A bridge's leave-all is answered without waiting for the next round.
  clock_.advance(1s);
  // Without this, a frame sent earlier could satisfy the check below. There 6c = 108 = 3 x 36 is a
  // single JoinMt.
  tap_->take();
  inject(kMSRPFromBridge + "00 01 19 001d 2000 00*25 0000 0000");
  clock_.advance(300ms);
  EXPECT_TRUE(hasSent("0200001234560001 91e0f0001234 0002 00e0 0001 70 0001e848 6c"));
}

TEST_F(MRP, UnrollsVectorsAndReportsAFailureInPlaceOfTheAdvertisement) {
  const auto heard = recordMSRP(a_);
  const auto vlans = recordMVRP(a_);
  ASSERT_TRUE(a_->msrpListener()->registerStreamID(0x0200000000ff0102));
  // The event byte 22 = 34 = 0 x 36 + 5 x 6 + 4 reads New, Lv, Mt, and 24 = 36 reads JoinIn, so
  // the first and fourth streams register. Stream ID and destination count up together: 00ff plus
  // 3 is 0102 in both. Declarations go four to a byte in base four: 9c is 2, 1, 3, 0, and the 0
  // leaves stream 0004 unreported.
  inject(
      kMSRPFromBridge +
      "01"
      "63 02 0003 abcdef"                                                                    // Of a later version.
      "01 19 001f 0004 0200000000ff00ff 91e0f00000ff 0005 0040 0002 40 00000100 22 24 0000"  // New, Lv, Mt; JoinIn.
      "03 08 0010 0005 0200001234560001 2b 2a 9c 80 0000 0000");  // Ready, Asking Failed, Ready Failed, a gap; Ready.
  EXPECT_THAT(heard->take(),
              UnorderedElementsAre("+talker 0200000000ff00ff 91:e0:f0:00:00:ff vlan 5 64x2 priority 2 rank 0 latency "
                                   "256 failure 0/0 13696000 bit/s",
                                   "+talker 0200000000ff0102 91:e0:f0:00:01:02 vlan 5 64x2 priority 2 rank 0 latency "
                                   "256 failure 0/0 13696000 bit/s",
                                   "+listener 0200001234560001 type 2", "+listener 0200001234560002 type 1",
                                   "+listener 0200001234560003 type 3", "+listener 0200001234560005 type 2"));
  clock_.advance(400ms);
  EXPECT_TRUE(hasSent("0001 0200000000ff0102 00 80"));

  const std::string talker = "0200000000ff0102 91e0f0000102 0005 0040 0002 40 00000100";
  // One frame brings the failure and the leave of the advertisement, b4 = 180 = 5 x 36. The client
  // must hear a single change with no loss in between, and A's listener turns from Ready, 80, to
  // Asking Failed, 40.
  inject(kMSRPFromBridge + "00 02 22 0027 0001" + talker + "8000020000000abc 01 00 0000  01 19 001e 0001" + talker +
         "b4 0000 0000");
  clock_.advance(2s);
  EXPECT_THAT(heard->take(),
              ElementsAre("+talker 0200000000ff0102 91:e0:f0:00:01:02 vlan 5 64x2 priority 2 rank 0 latency 256 "
                          "failure 8000020000000abc/1 13696000 bit/s"));
  EXPECT_TRUE(hasSent("0001 0200000000ff0102 00 40"));

  // MVRP has no list length, so an unknown type is stepped over by its value length and its count.
  // In 3d = 61 = 1 x 36 + 4 x 6 + 1 the middle event is Mt, so 101 is not reported.
  inject(kMVRPFromBridge +
         "00 07 01 0001 09 00 0000  01 02 0003 0064 3d");  // An unknown type; JoinIn, Mt, JoinIn; no end.
  EXPECT_THAT(vlans->take(), ElementsAre("+vlan 100", "+vlan 102"));

  // The first vector runs over 0 and 1, the second over 4094, 4095 and 4096. Values that are no
  // VLAN ID are dropped without losing their neighbours.
  inject(kMVRPFromBridge + "00 01 02 0002 0000 2a 0003 0ffe 2b 0000 0000");  // Vectors that overhang the VLAN IDs.
  EXPECT_THAT(vlans->take(), ElementsAre("+vlan 1", "+vlan 4094"));
}

TEST_F(MRP, MalformedFramesChangeNothing) {
  const auto heard = recordMSRP(a_);
  const auto vlans = recordMVRP(a_);
  // Well formed as far as it goes, with a listener that would register. It leads the bad frames in
  // the loop to show that a frame is checked to its end before any part of it takes effect.
  const std::string sound = kMSRPFromBridge + "00 03 08 000e 0001 0200001234560001 00 80 0000";
  // The highest event byte is 5 x 36 + 5 x 6 + 5 = 215, or d7, so d8 is one too many. In 4001 the
  // leave-all field holds 2.
  for (const char* rest : {
           "03 07 000d 0001 02000012345600 00 80 0000 0000",    // The wrong length for its type.
           "03 08 0400 0001 0200001234560002 00 80 0000 0000",  // A list beyond the frame.
           "03 08 000e 1fff 0200001234560002 00 80 0000 0000",  // More values than bytes.
           "03 08 000e 0001 0200001234560002 d8 80 0000 0000",  // No such event.
           "03 08 000e 4001 0200001234560002 00 80 0000 0000",  // No such leave-all.
           "03 08 0008 0001 0200001234560002 00 80 0000 0000",  // A list that ends within a value.
           "03",
       }) {
    inject(sound + rest);
  }
  // The first vector alone would add VLAN 5, but the second claims nine values, which need three
  // event bytes, and has one.
  inject(kMVRPFromBridge + "00 01 02 0001 0005 00  0009 0006 00");
  inject(kMSRPFromBridge);
  EXPECT_THAT(heard->take(), IsEmpty());
  EXPECT_THAT(vlans->take(), IsEmpty());
  inject(sound + "0000");
  EXPECT_THAT(heard->take(), ElementsAre("+listener 0200001234560001 type 2"));
}

TEST_F(MRP, AFloodIsBoundedAndForgotten) {
  const auto listener = a_->msrpListener();
  for (const char* station : {"01", "02", "03"}) {
    // A count of 0960 is 2400 values, which take 2400 / 3 = 800 event bytes and 2400 / 4 = 600
    // bytes of declarations. Three such frames offer 7200 streams. The limit does not stop A from
    // registering a listener of its own afterwards.
    inject(kMSRPFromBridge + "00 03 08 0584 0960 0200000000" + station + "0000 00*800 aa*600 0000 0000");
  }
  EXPECT_EQ(listener->remoteAttributes()->size(), 4094u);  // Beside the two domains.
  EXPECT_TRUE(listener->registerStreamID(kStreamID));
  clock_.advance(17s);
  EXPECT_EQ(listener->remoteAttributes(), Plist::Array());
}

TEST_F(MRP, EventsDoNotPileUpBehindASlowClient) {
  const auto heard = recordMSRP(a_);
  Semaphore resume;
  a_->msrpListener()->callbackQueue().async([&] { resume.wait(); });
  const std::string vector = kMSRPFromBridge + "00 03 08 0584 0960 0200000000010000 00*800";
  // The bytes 55 and aa declare type 1 and type 2 four times over, so every round changes every
  // stream. The blocked queue would have to hold 20 x 2400 = 48,000 events, of which 7 x 2400 =
  // 16,800 are delivered.
  for (int round = 0; round < 20; ++round) inject(vector + (round % 2 ? " aa*600" : " 55*600") + " 0000 0000");
  resume.signal();
  clock_.settle();
  EXPECT_EQ(heard->take().size(), 7u * 2400);
  inject(vector + " aa*600 0000 0000");
  EXPECT_EQ(heard->take().size(), 2400u);
}

TEST_F(MRP, HundredsOfStreamsCrossALossyLink) {
  const auto talker = a_->msrpTalker();
  const auto observer = b_->msrpTalker();
  // With a fifth of the frames lost, the streams can all arrive only if declarations are repeated.
  network_.setConditions({.loss = 0.2, .duplication = 0.2});
  for (std::uint64_t index = 0; index < 300; ++index) ASSERT_TRUE(advertise(*talker, kStreamID + index));
  clock_.advance(8s);
  EXPECT_EQ(observer->remoteAttributes()->size(), 300u);
}

TEST_F(MRP, TheDomainFollowsTheBridge) {
  const auto domain = a_->msrpDomain();
  const auto parameters = [&](std::uint8_t trafficClass) {
    return std::pair<int, int>(domain->priorityForTrafficClass(trafficClass),
                               domain->vlanIDForTrafficClass(trafficClass));
  };
  EXPECT_EQ(parameters(6), std::pair(3, 2));
  EXPECT_EQ(parameters(5), std::pair(2, 2));
  EXPECT_EQ(parameters(4), std::pair(0, 0));

  // Class 6 gets priority 5 and VLAN 7 from 06050007. The other value has VLAN 4095, so A does not
  // follow it, though msrpDomainInformation still lists it. After 17 s without the bridge, A is
  // back at its defaults.
  inject(kMSRPFromBridge + "00 04 04 0010 0001 06050007 00 0001 06010fff 00 0000 0000");  // The second is unusable.
  clock_.advance(400ms);
  EXPECT_EQ(parameters(6), std::pair(5, 7));
  EXPECT_TRUE(hasSent("0001 06050007 00"));
  using Info = AVBMSRPDomainInfo;
  EXPECT_THAT(domain->msrpDomainInformation(), ElementsAre(Info(6, 1, 4095), Info(6, 5, 7), Info(5, 2, 2)));

  clock_.advance(17s);
  EXPECT_EQ(parameters(6), std::pair(3, 2));
}

TEST_F(MRP, ProcessesOnOneInterfaceDoNotKeepEachOtherInAFormerDomain) {
  const auto domain = a_->msrpDomain();
  const std::string vlan7 = "00 04 04 0009 0001 06030007 24 0000 0000";
  inject(kMSRPFromBridge + vlan7);
  ASSERT_EQ(domain->vlanIDForTrafficClass(6), 7);

  // The bridge has stopped declaring it, but another process of this host, which followed the bridge too, goes on.
  for (int round = 0; round < 34; ++round) {
    // These frames carry A's own address, so they must not refresh the registration. 34 rounds of
    // 500 ms make 17 s, enough for it to lapse.
    inject(kMSRPFromA + vlan7);
    clock_.advance(500ms);
  }
  EXPECT_EQ(domain->vlanIDForTrafficClass(6), 2);
}

TEST_F(MRP, RefusesWhatCannotBeDeclared) {
  // VLAN IDs run from 1 to 4094, and priority 8 does not fit its three bits. Such values return
  // false, while an empty name or a null interface throws.
  EXPECT_FALSE(a_->mvrp()->registerVLANID(0));
  EXPECT_FALSE(a_->mvrp()->registerVLANID(4095));
  EXPECT_FALSE(a_->msrpTalker()->registerStreamID(kStreamID, kStreamAddress, 2, 224, 1, 8, 1, 0));
  EXPECT_THROW(AVBMVRP::create(""), std::invalid_argument);
  EXPECT_THROW(AVBMSRPDomain::create(std::shared_ptr<AVBInterface>()), std::invalid_argument);
  EXPECT_FALSE(AVBMSRPListener::create("mem1"));
}

TEST_F(MRP, TerminatedServicesAreReplaced) {
  const auto atListener = recordMSRP(b_);
  // A shared pointer here would keep the old objects alive and hide whether the interface drops
  // them. The declaration ends with its service, so the stream is advertised again on the talker
  // fetched afterwards.
  const std::weak_ptr old = a_->msrpTalker();
  const std::weak_ptr oldDomain = a_->msrpDomain();
  ASSERT_TRUE(advertise(*old.lock()));
  clock_.advance(1s);
  network_.terminateService("mem0", "KSMSRPTalker");
  network_.terminateService("mem0", "KSMSRPDomain");
  clock_.advance(2s);
  EXPECT_TRUE(old.expired() && oldDomain.expired());
  EXPECT_THAT(atListener->take(), ElementsAre(kAdvertised, "-talker 0200001234560001"));

  network_.republishServices("mem0");
  ASSERT_TRUE(advertise(*a_->msrpTalker()));
  clock_.advance(1s);
  EXPECT_THAT(atListener->take(), ElementsAre(kAdvertised));
}

// A service that lets the test write its callbacks' arguments.
class ScriptedService final : public driver::Service, public driver::UserClient {
 public:
  using Service::Service;
  // Set when a client makes its asynchronous call, so a test must create the client before it
  // posts.
  driver::AsyncReference events;

 private:
  std::shared_ptr<UserClient> newUserClient() override { return sharedSelf(this); }
  KSReturn call(std::uint32_t, Scalars, MutableScalars) override { return KSReturn::Unsupported; }
  KSReturn callAsync(std::uint32_t, driver::AsyncReference reference) override {
    events = std::move(reference);
    return KSReturn::Success;
  }
};

TEST_F(MRP, ReadsCallbackWordsOnlyWhereThereAreAny) {
  const auto service = driver::Service::create<ScriptedService>(driver::Service::Classes{"KSMSRPTalker"});
  service->publish(*findService(abi::interfaceMatching("mem0")).service());
  const auto talker = AVBMSRPTalker::create("mem0");
  const auto heard = std::make_shared<Recorder>();
  talker->addClient(heard);
  // Adding a client twice still gives it one report per event, and removing one that was not added
  // changes nothing.
  talker->addClient(heard);
  talker->removeClient(Recorder());

  const LogCapture log;
  // Word 0 is the kind of event. The next words hold two 32-bit halves, the first one low:
  // 0x34560001'02000012 is stream 0200001234560001, and 0x000000E0'00000002 is VLAN 2 with frames
  // of 224 bytes.
  const std::uint64_t arguments[] = {
      0, 0x34560001'02000012, 0xF0001234'000091E0, 0x000000E0'00000002, 0x00000003'00000001, 0x0001E848'00000001, 0, 0};
  // Of the nine lengths, only the full eight words give a report. A deregistration without its
  // stream ID is passed over in the same way.
  for (std::size_t count = 0; count <= 8; ++count) service->events.post(Scalars(arguments, count));
  service->events.post({1});
  service->events.post({1, 0x34560001'02000012});
  service->events.post({2});
  clock_.settle();
  EXPECT_THAT(heard->take(), ElementsAre(kAdvertised, "-talker 0200001234560001"));
  EXPECT_THAT(log.lines(), ElementsAre("MSRPTalker unknown callback: 0x00000002"));

  talker->removeClient(*heard);
  service->events.post(arguments);
  clock_.settle();
  EXPECT_THAT(heard->take(), IsEmpty());
}

// A frame of 224 bytes counts as 267, or 2136 bits. Class 5 multiplies this by 4000 and class 0 by
// 1. In class 6, 252 frames give 2136 x 252 x 8000, more than 32 bits hold.
TEST(MSRPTalkerAttribute, BandwidthDependsOnTheClassAndWraps) {
  AVBMSRPTalkerAttribute attribute;
  attribute.setMaximumFrameSize(224);
  attribute.setMaximumFramesPerInterval(1);
  EXPECT_EQ(attribute.bandwidthForTrafficClass(5), 8'544'000u);
  EXPECT_EQ(attribute.bandwidthForTrafficClass(0), 2'136u);
  attribute.setMaximumFramesPerInterval(252);
  EXPECT_EQ(attribute.bandwidthForTrafficClass(6), 11'208'704u);  // 4,306,176,000 less 2^32.
}

}  // namespace
}  // namespace kelvane::test
