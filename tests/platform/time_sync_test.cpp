/*
 * Tests the gPTP domain on an in-memory network with a manual clock, first by setting its state
 * directly and then through a fake ptp4l that answers over a Unix datagram socket. The domain and
 * its managers are shared by the whole process, so whatever a test changes has to be put back.
 * Notifications are collected as text by a recording client and read after the clock has settled,
 * so that pending ones have arrived.
 */
#include "kelvane/platform/time_sync.h"

#include <sys/un.h>

#include <map>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kelvane/platform/in_memory_network.h"
#include "kelvane/platform/internal/file_descriptor.h"
#include "kelvane/platform/text.h"
#include "tests/support/hex.h"

namespace kelvane {
namespace {

using namespace std::chrono_literals;
using test::hex;
using testing::ElementsAre;
using testing::IsEmpty;

// Keeps notifications in order of arrival as short texts, so that one comparison checks kind,
// value and order: identity 0xAB becomes "grandmaster ab".
struct Client : CNClockClient {
  void didEndClockGrandmasterChangeForClock(CNgPTPDomain& clock) override {
    events.push_back(formatted("grandmaster %" PRIx64, clock.grandmasterIdentity()));
  }
  void didChangeASCapable(bool asCapable, CNgPTPDomain& /*clock*/) override {
    events.emplace_back(asCapable ? "capable" : "incapable");
  }

  std::vector<std::string> events;
};

class TimeSyncTest : public testing::Test {
 protected:
  TimeSyncTest() {
    network_.addInterface({.name = "mem0"});
    domain_.addClient(client_);
  }
  // The domain outlives the fixture. This body runs before the members are destroyed, so the clock
  // and the network still exist while the state goes back.
  ~TimeSyncTest() override { domain_.setState(initial_); }

  // Moves the list out and leaves an empty one, so each call returns just what came since the
  // last.
  std::vector<std::string> takeEvents() {
    clock_.settle();
    return std::exchange(client_->events, {});
  }

  ManualClock clock_;
  InMemoryNetwork network_;
  CNgPTPDomain& domain_ = CNgPTPManager::sharedgPTPManager().systemDomain();
  // Must stay below domain_, which it reads; it is taken before the constructor's body touches the
  // domain.
  const GPTPState initial_ = domain_.state();
  const std::shared_ptr<Client> client_ = std::make_shared<Client>();
};

TEST_F(TimeSyncTest, RunsFreeAndTellsEachClientOnceOfWhatChanges) {
  const std::uint64_t own = domain_.clockIdentity();
  EXPECT_EQ(domain_.grandmasterIdentity(), own);
  EXPECT_THAT(domain_.gptpPath(), ElementsAre(own));

  // The fixture has already added this client; a second registration must not double its events.
  domain_.addClient(client_);
  domain_.setGrandmasterIdentity(0xAB);
  domain_.setGrandmasterIdentity(0xAB);
  domain_.setPortState("mem0", {.asCapable = true});
  // Just the delay differs from the line before, and that is no event for clients.
  domain_.setPortState("mem0", {.asCapable = true, .propagationDelay = 9});
  EXPECT_THAT(takeEvents(), ElementsAre("grandmaster ab", "capable"));
  // The path runs from the grandmaster to this clock.
  EXPECT_THAT(domain_.gptpPath(), ElementsAre(0xAB, own));

  domain_.removeClient(client_.get());
  domain_.setGrandmasterIdentity(0xCD);
  EXPECT_THAT(takeEvents(), IsEmpty());
}

TEST_F(TimeSyncTest, APortExistsWhileItIsAskedForAndFollowsTheDomainOnRequest) {
  struct Port : CNgPTPEthernetPort {
    using CNgPTPEthernetPort::CNgPTPEthernetPort;
    static std::shared_ptr<Port> create() { return make<Port>("mem0"); }
    void serviceTerminated() override { ++terminations; }
    int terminations = 0;
  };
  EXPECT_FALSE(Port::create());
  // Requests for a port are counted, so these two need two removals below.
  ASSERT_TRUE(domain_.addLinkLayerPortOnInterfaceNamed("mem0") && domain_.addLinkLayerPortOnInterfaceNamed("mem0"));
  const auto port = Port::create();
  ASSERT_TRUE(port);

  domain_.setPortState("mem0", {.propagationDelay = 700});
  // The port still shows what it read when it was created.
  EXPECT_EQ(port->propagationDelay(), 0);
  port->startAutomaticPropertyUpdates();
  EXPECT_EQ(port->propagationDelay(), 700);

  // The first removal leaves one request open and the port alive; the second one terminates it. A
  // third finds nothing to remove.
  for (const int terminations : {0, 1}) {
    EXPECT_TRUE(domain_.removeLinkLayerPortFromInterfaceNamed("mem0"));
    clock_.settle();
    EXPECT_EQ(port->terminations, terminations);
  }
  EXPECT_FALSE(domain_.removeLinkLayerPortFromInterfaceNamed("mem0"));
}

// Answers management requests as a ptp4l with one slave port would.
class FakePtp4l {
 public:
  FakePtp4l() {
    sockaddr_un address{.sun_family = AF_UNIX};
    // Leaves the last byte of the zeroed array alone, so the path stays terminated.
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    EXPECT_TRUE(socket_.bind(address));
    // Started last, when the socket is already bound.
    thread_ = std::jthread([this] { serve(); });
  }
  ~FakePtp4l() {
    // Wakes the blocked recvfrom, whose result is then not 54, so serve returns. Without this the
    // join in the destructor of thread_ would wait forever.
    shutdown(socket_.get(), SHUT_RD);
    unlink(path.c_str());
  }

  const std::string path = testing::TempDir() + formatted("kelvane-ptp4l-%d", getpid());
  // Written by the test while the serving thread reads it, hence atomic.
  std::atomic<std::size_t> bytesToCut = 0;

 private:
  void serve() {
    const std::map<std::uint16_t, Bytes> dataSets{
        {0x2000, hex("0100 0001 F8 F8FEFFFF F8 000000000000000C 0000")},
        {0x2002, hex("000000000000000B 0005 0000 FFFF 7FFFFFFF 80 F8FEFFFF F8 000000000000000A")},
        {0x2004, hex("000000000000000C 0001 09 00 0000000001F48000 00 03 FD 02 00 02")},
        {0xC002, hex("00000320 00000001")},
        {0xC004, hex("000000000000000C 0001 09 00 04 6D656D30 00")},
    };
    Bytes message(54);
    sockaddr_un client{};
    socklen_t size = sizeof client;
    while (recvfrom(socket_.get(), message.data(), 54, 0, reinterpret_cast<sockaddr*>(&client), &size) == 54) {
      // The last two bytes of the request, high byte first, choose the data set. An unknown one
      // makes at() throw on this thread, which ends the process.
      const Bytes& data = dataSets.at(message[52] << 8 | message[53]);
      Bytes answer = message;
      answer[46] = 2;
      // Counts the two bytes of the ID as well: 10 for the 8 bytes of 0xC002.
      answer[51] = 2 + data.size();
      answer.insert(answer.end(), data.begin(), data.end());
      sendto(socket_.get(), answer.data(), answer.size() - bytesToCut, 0, reinterpret_cast<sockaddr*>(&client), size);
    }
  }

  // Declared before thread_, so the thread is joined before the socket closes.
  FileDescriptor socket_ = FileDescriptor::socket(AF_UNIX, SOCK_DGRAM);
  std::jthread thread_;
};

TEST_F(TimeSyncTest, FollowsPtp4lAndRunsFreeAgainWhenItsAnswersStayBad) {
  FakePtp4l ptp4l;
  CNgPTPManager::sharedgPTPManager().setManagementSocketPath(ptp4l.path);
  ASSERT_TRUE(CNClockManager::sharedClockManager().addgPTPServices());
  EXPECT_THAT(takeEvents(), ElementsAre("grandmaster a", "capable"));
  EXPECT_THAT(domain_.gptpPath(), ElementsAre(0xA, 0xB, 0xC));
  // The delay arrives as 0x1F48000 in units of 1/65536 ns, which is 500.5, and the fraction is
  // dropped.
  EXPECT_EQ(domain_.state().ports.at("mem0"), (GPTPPortState{1, true, 500, 0xB, 5}));

  // An answer one byte short is bad. One bad second is tolerated; the second in a row makes the
  // domain run free.
  ptp4l.bytesToCut = 1;
  clock_.advance(1s);
  EXPECT_THAT(takeEvents(), IsEmpty());
  clock_.advance(1s);
  EXPECT_THAT(takeEvents(), ElementsAre(formatted("grandmaster %" PRIx64, initial_.clockIdentity), "incapable"));

  ptp4l.bytesToCut = 0;
  clock_.advance(1s);
  EXPECT_EQ(domain_.grandmasterIdentity(), 0xA);
  // The managers outlive this test, so the services and the path are reset before the fake goes
  // away.
  EXPECT_TRUE(CNClockManager::sharedClockManager().removegPTPServices());
  CNgPTPManager::sharedgPTPManager().setManagementSocketPath("");
}

}  // namespace
}  // namespace kelvane
