/*
 * Runs MAAP allocation on two simulated stations, a_ and b_, and checks the addresses they end
 * with and the raw frames they send. Where a test must act while a claim is under way, begin
 * starts it on a global queue and wait collects it; claim instead returns once the outcome is
 * known. In between, the test moves clock_, injects frames in hex or ends the service. An address
 * stays in use until its last copy goes, so variables that look idle, such as winner or stale, are
 * part of a test's conditions.
 */
#include "kelvane/interface/maap.h"

#include <atomic>
#include <set>

#include <gmock/gmock.h>

#include "kelvane/platform/semaphore.h"
#include "tests/interface/two_stations.h"
#include "tests/support/log_capture.h"

namespace kelvane::test {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::IsEmpty;

class MAAP : public TwoStations {
 protected:
  // An allocation that runs beside the test.
  struct Attempt {
    // Takes the address out, so that the attempt keeps no copy that would hold it in use. The
    // semaphore is signalled once per attempt, so call this once.
    std::optional<AVBMAAPMACAddress> wait() {
      done.wait();
      return std::exchange(address, std::nullopt);
    }

    std::optional<AVBMAAPMACAddress> address;
    Semaphore done;
  };

  std::shared_ptr<Attempt> begin(const std::shared_ptr<AVBInterface>& interface, AVBMACAddress suggestion) {
    const auto attempt = std::make_shared<Attempt>();
    // The client is fetched here, on the caller's thread, and the task shares ownership of it and
    // of the attempt. A failed allocation leaves address empty but still signals, so wait returns
    // nullopt instead of hanging.
    Queue::global().async([attempt, client = interface->maap(), suggestion] {
      if (const auto address = client->allocateMulticastMAC(suggestion)) attempt->address = *address;
      attempt->done.signal();
    });
    return attempt;
  }

  std::optional<AVBMAAPMACAddress> claim(const std::shared_ptr<AVBInterface>& interface) {
    return AVBMAAPMACAddress::randomMAAPMACAddressWithSuggestedMAC(kStreamAddress, interface);
  }

  /// What the raw station has seen that begins with `prefix`, and when, to within a step.
  struct Sent {
    std::vector<Bytes> frames;
    std::vector<Duration> times;
  };

  /// Steps the clock until `sent` holds `count` frames.
  void stepUntil(Sent& sent, std::size_t count, std::string_view prefix) {
    // Ends only when enough frames have come, so count must be a number the station reaches. One
    // step may bring more.
    while (sent.frames.size() < count) {
      clock_.advance(5ms);
      for (Bytes& frame : framesStartingWith(prefix)) {
        sent.frames.push_back(std::move(frame));
        sent.times.push_back(clock_.elapsed());
      }
    }
  }
};

constexpr const char* kFromA = "91e0f000ff00 020000123456 22f0";
const std::string kFromStranger = "91e0f000ff00 0200000000ff 22f0";

TEST_F(MAAP, ProbesAnnouncesAndDefendsASuggestedAddress) {
  const auto address = AVBMAAPMACAddress::randomMAAPMACAddressWithPreviousStringRepresentation("91:e0:f0:00:12:34", a_);
  ASSERT_EQ(address, kStreamAddress);
  EXPECT_EQ(address->interface(), a_);

  // The message asks for one address and has an empty conflict range. It takes 28 bytes after the
  // 14 of the Ethernet header, so 18 zeros pad the frame to 60.
  const Bytes probe = hex(kFromA + std::string("fe01 0810 00*8 91e0f0001234 0001 00*8 00*18"));
  const Bytes announce = hex(kFromA + std::string("fe03 0810 00*8 91e0f0001234 0001 00*8 00*18"));
  EXPECT_THAT(framesStartingWith(kFromA), ElementsAre(probe, probe, probe, probe, announce));
  clock_.advance(32s);
  EXPECT_THAT(framesStartingWith(kFromA), ElementsAre(announce));

  // Four addresses from 1230 end at 1233 and five end at 1234, so the second probe alone overlaps.
  // The answer repeats the prober's range, then names the overlap. The empty prefix matches every
  // frame, so this also shows that the first probe drew no answer.
  inject(kFromStranger + "fe01 0810 00*8 91e0f0001230 0004 00*8");  // Ends just short of it.
  inject(kFromStranger + "fe01 0810 00*8 91e0f0001230 0005 00*8");
  EXPECT_THAT(
      framesStartingWith(""),
      ElementsAre(hex("0200000000ff 020000123456 22f0 fe02 0810 00*8 91e0f0001230 0005 91e0f0001234 0001 00*18")));
}

TEST_F(MAAP, TwoStationsThatWantOneAddressEndWithDifferentOnes) {
  const auto first = begin(a_, kStreamAddress);
  const auto second = begin(b_, kStreamAddress);
  const auto winner = first->wait();
  const auto loser = second->wait();
  ASSERT_TRUE(winner && loser);
  EXPECT_EQ(*winner, kStreamAddress);  // Its own address is the lower one, read from the end.
  EXPECT_NE(*loser, kStreamAddress);

  // Here winner still holds kStreamAddress, so B must move to another address.
  const TimePoint start = Clock::now();
  const auto late = claim(b_);
  ASSERT_TRUE(late);
  EXPECT_NE(*late, kStreamAddress);
  EXPECT_LT(Clock::now() - start, 2s);
}

TEST_F(MAAP, EveryProbeHasItsWindowBeforeTheAnnounce) {
  const auto attempt = begin(a_, kStreamAddress);
  Sent sent;
  stepUntil(sent, 5, kFromA);
  const Bytes probe = hex(kFromA + std::string("fe01 0810 00*8 91e0f0001234 0001 00*8 00*18"));
  const Bytes announce = hex(kFromA + std::string("fe03 0810 00*8 91e0f0001234 0001 00*8 00*18"));
  ASSERT_THAT(sent.frames, ElementsAre(probe, probe, probe, probe, announce));
  // Five frames give four gaps, the last between the fourth probe and the announce, so a claim
  // takes at least 4 x 400 ms = 1.6 s.
  for (std::size_t i = 1; i < sent.times.size(); ++i) EXPECT_GE(sent.times[i] - sent.times[i - 1], 400ms) << i;
  EXPECT_EQ(attempt->wait(), kStreamAddress);
  EXPECT_LT(clock_.elapsed(), 2s);
}

TEST_F(MAAP, ADefenceOfTheFourthProbeSendsTheClaimElsewhere) {
  const auto attempt = begin(a_, kStreamAddress);
  Sent probes;
  stepUntil(probes, 4, kFromA + std::string("fe01"));
  inject("020000123456 0200000000ff 22f0 fe02 0810 00*8 91e0f0001234 0001 91e0f0001234 0001");

  const auto address = attempt->wait();
  ASSERT_TRUE(address);
  EXPECT_NE(*address, kStreamAddress);
  EXPECT_THAT(framesStartingWith(kFromA + std::string("fe03 0810 00*8 91e0f0001234")), IsEmpty());
}

TEST_F(MAAP, ManyAllocationsAtOnceFitATalkersTwoSeconds) {
  std::vector<std::shared_ptr<Attempt>> attempts;
  // Half the attempts want the same address. The others suggest 0, 2 and so on up to 30, which lie
  // outside the range checked below.
  for (int i = 0; i < 32; ++i) attempts.push_back(begin(a_, i % 2 ? kStreamAddress : AVBMACAddress::fromInteger(i)));

  std::set<AVBMACAddress> addresses;
  // The copies in the set keep the addresses in use, so none can come up twice through having been
  // given back. One claim needs 1.6 s, so 32 can meet the limit below only side by side.
  for (const auto& attempt : attempts) addresses.insert(attempt->wait().value());
  EXPECT_LT(clock_.elapsed(), 1700ms);
  EXPECT_EQ(addresses.size(), 32u);
  EXPECT_GE(addresses.begin()->toInteger(), 0x91E0F0000000u);
  EXPECT_LE(addresses.rbegin()->toInteger(), 0x91E0F000FDFFu);
}

TEST_F(MAAP, TheLastHolderGivesAnAddressBackOnce) {
  std::atomic<int> releases = 0;
  DriverFaults faults;
  // Returning nullopt lets the call go ahead, so this hook just counts. The later one returns an
  // error, which becomes the call's result.
  faults.intercept([&](const ServiceHandle& service, std::uint32_t selector, Scalars) {
    if (service.className() == "KSAVB1722MAAPService" && selector == 2) ++releases;
    return std::nullopt;
  });

  AVBMACAddress copy = claim(a_).value();
  copy.setStringRepresentation("00:00:00:00:00:01");
  EXPECT_EQ(copy, kStreamAddress);
  EXPECT_EQ(releases, 0);
  copy = {};
  EXPECT_EQ(releases, 1);

  auto next = claim(b_);
  ASSERT_EQ(next, kStreamAddress);
  // A client cannot give back what another holds. This refused call, the accepted one and the
  // reset add a single release between them.
  EXPECT_TRUE(failsWith(a_->maap()->deallocateMulticastMAC(*next), KSReturn::BadArgument));
  EXPECT_TRUE(b_->maap()->deallocateMulticastMAC(*next));
  next.reset();
  EXPECT_EQ(releases, 2);

  faults.intercept([&](const ServiceHandle&, std::uint32_t selector, Scalars) {
    releases += selector == 2;
    return KSReturn::NoMemory;
  });
  EXPECT_TRUE(failsWith(a_->maap()->allocateMulticastMAC(), KSReturn::NoMemory));
  EXPECT_FALSE(claim(a_));
  EXPECT_EQ(releases, 2);
}

TEST_F(MAAP, AnAddressOfATerminatedServiceNeverReachesItsSuccessor) {
  auto stale = claim(a_);
  const auto interrupted = begin(a_, {});
  // Shorter than the 400 ms between probes, so the service ends in the middle of this allocation.
  clock_.advance(100ms);
  network_.terminateService("mem0", "KSAVB1722MAAPService");
  EXPECT_FALSE(interrupted->wait());
  network_.republishServices("mem0");
  clock_.settle();

  const auto fresh = claim(a_);
  ASSERT_EQ(fresh, kStreamAddress);
  // The new service gives the same reference for the same address. A release that went by the
  // reference alone would free fresh when stale goes, and B could then take kStreamAddress.
  ASSERT_EQ(fresh->multicastReference(), stale->multicastReference());
  stale.reset();
  EXPECT_NE(claim(b_).value(), kStreamAddress);
}

TEST_F(MAAP, AnAllocationInProgressKeepsItsConnectionOpen) {
  const auto keepsTheServiceAttached = a_->maap();
  auto client = AVB1722MAAP::create(a_);
  Semaphore done;
  bool allocated = false;
  // The reference is bound before the reset below and gives the task no share in the ownership.
  Queue::global().async([&, &borrowed = *client] {
    allocated = borrowed.allocateMulticastMAC().has_value();
    done.signal();
  });
  clock_.advance(100ms);
  client.reset();
  done.wait();
  EXPECT_TRUE(allocated);
}

TEST_F(MAAP, MalformedFramesChangeNothing) {
  const auto attempt = begin(a_, kStreamAddress);
  clock_.advance(100ms);
  for (const char* announce : {
           "fe03 0810 00*8 91e0f0001234 0001 00*7",  // Cut short.
           "fe03 080f 00*8 91e0f0001234 0001 00*8",  // Too short by its own account.
           "fe13 0810 00*8 91e0f0001234 0001 00*8",  // Another version of AVTP.
           "fe04 0810 00*8 91e0f0001234 0001 91e0f0001234 0001",
           "fe00 0810 00*8 91e0f0001234 0001 91e0f0001234 0001",
           "fe03 0810 00*8 91e0f0001234 0000 00*8",  // No address at all.
           "fe",
       }) {
    inject(kFromStranger + announce);
  }
  EXPECT_EQ(attempt->wait(), kStreamAddress);
}

TEST_F(MAAP, GivesUpOnAPeerThatClaimsEverything) {
  const auto attempt = begin(a_, {});
  clock_.settle();
  // From 91e0f0000000, ffff addresses reach 91e0f000fffe, past the top of the pool at fdff, so
  // whatever A picks next is taken too.
  for (int i = 0; i < 16; ++i) inject(kFromStranger + "fe03 0810 00*8 91e0f0000000 ffff 00*8");
  EXPECT_FALSE(attempt->wait());
}

TEST_F(MAAP, ReportsOnceThatAStrongerStationHasAnAddressInUse) {
  // Held so that the announces conflict with it. The peer's last byte, 01, is below A's 56, which
  // makes it the stronger.
  const auto address = claim(a_);
  const LogCapture log;
  for (int i = 0; i < 2; ++i) inject("91e0f000ff00 020000000001 22f0 fe03 0810 00*8 91e0f0001234 0001 00*8");
  EXPECT_THAT(log.lines(), ElementsAre("MAAP address 91e0f0001234 is also claimed by station 020000000001"));
}

TEST_F(MAAP, GivesNothingWithoutAService) {
  EXPECT_FALSE(AVB1722MAAP::create(nullptr));
  EXPECT_FALSE(AVBMAAPMACAddress::randomMAAPMACAddressOnInterface(nullptr));
  const LogCapture quiet;
  EXPECT_FALSE(AVBMAAPMACAddress::randomMAAPMACAddressOnInterface(AVBEthernetInterface::create("absent")));
  EXPECT_THAT(framesStartingWith(""), IsEmpty());
}

}  // namespace
}  // namespace kelvane::test
