/*
 * Checks the shared frame ring by itself and then the control transport built on it, between the
 * interfaces `near` and `far` of an in-memory network. Frames either come in from the raw station,
 * pass the driver's routing and reach a `RawClient`, or leave through an AECP or ACMP interface
 * and are read back with `framesWithin`. The clock must settle before a recording is read. The
 * last test sends ten thousand commands from several senders, with frames lost and the services
 * restarted midway.
 */
#include "kelvane/protocol/control_interface.h"

#include <atomic>

#include "kelvane/platform/semaphore.h"
#include "kelvane/platform/text.h"
#include "tests/protocol/control_fixture.h"

namespace kelvane::test {
namespace {

using namespace std::chrono_literals;
using abi::control::FrameRing;
using abi::control::Selector;
using testing::SizeIs;

// A packed frame is a 27-byte header and its payload, with the integers little-endian and the MAC
// addresses in reading order. With 3 bytes of payload it takes 30 of the ring's 37 bytes, so a
// frame at offset 10 is followed by offset (10 + 30) % 37 = 3.
TEST(FrameRing, AFrameMayStraddleTheEndAnywhere) {
  const AVB1722ControlFrameInfo info{0x7B, 1, 2, 3, 0x1112131415161718, 0x212223242526, 0x313233343536};
  const Bytes packed = hex("7b 0000 01 02 0300 1817161514131211 212223242526 313233343536 aabbcc 00*7");
  for (std::size_t offset = 0; offset < packed.size(); ++offset) {
    Bytes memory(packed.size());
    const FrameRing ring(memory);
    EXPECT_EQ(ring.write(offset, info, hex("aabbcc")), (offset + 30) % 37);

    ControlFrame frame;
    ASSERT_TRUE(ring.read(offset, 30, frame));
    EXPECT_EQ(frame.info, info);
    EXPECT_EQ(frame.payload, hex("aabbcc"));
    // Turning the memory back by the offset undoes the wrap, and also shows that the seven bytes
    // outside the frame are still zero.
    std::ranges::rotate(memory, memory.begin() + static_cast<std::ptrdiff_t>(offset));
    EXPECT_EQ(memory, packed);
  }
}

TEST(FrameRing, NothingIsReadFromOutsideIt) {
  Bytes memory(40);
  ControlFrame frame;
  // Offset 40 is one past the end, length 26 is less than a header and 41 is more than the ring
  // holds. The last two catch arithmetic that wraps: 1 << 32 is 0 in 32 bits, and 1 + ~0 is 0 in
  // 64.
  const std::pair<std::uint64_t, std::uint64_t> cases[] = {{40, 27}, {0, 26}, {0, 41}, {1ull << 32, 27}, {1, ~0ull}};
  for (const auto& [offset, length] : cases) EXPECT_FALSE(FrameRing(memory).read(offset, length, frame));
  // The header wraps here, with one byte at the end of the ring and 26 at its start.
  EXPECT_TRUE(FrameRing(memory).read(39, 27, frame));
}

class ControlTransport : public ControlTest {};

// Sees whatever the driver lets through.
class RawClient : public AVB1722ControlInterface {
 public:
  using AVB1722ControlInterface::AVB1722ControlInterface;
  std::vector<Bytes> payloads;

 private:
  void receivedControlFrameWithInfo(const AVB1722ControlFrameInfo&, ByteView payload) override {
    payloads.push_back(toBytes(payload));
  }
};

TEST_F(ControlTransport, OpeningNeedsANameAServiceAndBothRings) {
  EXPECT_THROW(AVB17221AECPInterface::create(""), std::invalid_argument);
  EXPECT_FALSE(AVB17221AECPInterface::create("near"));
  EXPECT_FALSE(AVB17221ACMPInterface::ACMPInterfaceWithInterfaceNamed("nowhere"));

  faults_.failMappings(true);
  EXPECT_FALSE(AVB17221ACMPInterface::ACMPInterfaceWithInterface(near_));
  faults_.failMappings(false);
  EXPECT_FALSE(AVB17221ACMPInterface::create("near"));  // The failure has left nothing attached.

  const auto attached = near_->acmp();
  // An empty service handle is enough when the interface is given and already has its own ACMP
  // client.
  const auto second = AVB17221ACMPInterface::create(ServiceHandle(), near_);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->interface(), near_);
  EXPECT_EQ(second->callbackQueue().label(), "varnuco.Kelvane.AVB17221ACMPInterface.near.callbacks");
}

TEST_F(ControlTransport, FramesThatCannotBeSentWholeAreRefused) {
  const auto aecp = near_->aecp();
  // `length` is what the header claims and `available` is what the caller supplies, so that a
  // header can promise more than there is.
  const auto send = [&](std::uint8_t subtype, std::uint16_t length, std::size_t available) {
    return aecp->sendControlFrameWithInfo(
        {.subtype = subtype, .controlDataLength = length, .destinationMAC = kFarMAC.toInteger()}, Bytes(available));
  };
  EXPECT_EQ(send(0x7B, 13, 12), failure(KSReturn::BadArgument));
  EXPECT_EQ(send(0x7B, 1489, 1489), failure(KSReturn::BadArgument));  // Fits the ring, but no frame.
  EXPECT_EQ(send(0x7B, 4000, 4000), failure(KSReturn::BadArgument));
  EXPECT_EQ(send(0x7A, 12, 12), failure(KSReturn::BadArgument));
  // These two calls go past the interface's checks to the driver's own: first an offset just
  // beyond the ring, then a call without the length.
  EXPECT_EQ(aecp->connection().call(Selector::Transmit, {kRingSize, 27}), KSReturn::BadArgument);
  EXPECT_EQ(aecp->connection().call(Selector::Transmit, {0}), KSReturn::BadArgument);
  // 1488 bytes of data, 12 of control header and 14 of Ethernet header make the single frame of
  // 1514. The refused calls before it must have sent nothing.
  EXPECT_TRUE(send(0x7B, 1488, 1488));
  EXPECT_THAT(framesWithin(0s), testing::ElementsAre(SizeIs(1514)));
}

// The status has five bits and the message type four. For status 0x1f and 12 bytes of data the
// word is 0x1f << 11 | 12 = 0xf80c. Status 0x20 needs a sixth bit, and cutting it would send a 0,
// which means success.
TEST_F(ControlTransport, AValueTooWideForItsFieldIsRefusedRatherThanCut) {
  const auto aemResponse = [aecp = near_->aecp()](std::uint8_t status) {
    auto response = aemCommand();
    response.setMessageType(AECPMessageType::AEMResponse);
    response.setStatus(AECPStatus{status});
    return aecp->sendResponse(response, kFarMAC);
  };
  const auto acmp = [acmp = near_->acmp()](std::uint8_t type, std::uint8_t status) {
    auto message = acmpMessage(ACMPMessageType{type});
    message.setStatus(ACMPStatus{status});
    return acmp->sendACMPMessage(message);
  };
  // What goes out: the subtype, the message type and the word of status and length.
  const std::vector<std::tuple<const char*, Result<>, const char*>> cases{
      {"AEM status 0x20", aemResponse(0x20), nullptr}, {"AEM status 0x1f", aemResponse(0x1F), "fb01f80c"},
      {"ACMP type 16", acmp(16, 0), nullptr},          {"ACMP type 15", acmp(15, 0), "fc0f002c"},
      {"ACMP status 0x21", acmp(0, 0x21), nullptr},    {"ACMP status 0x1f", acmp(0, 0x1F), "fc00f82c"},
  };
  // Calls inside braces are evaluated in order, so the frames leave in the order of the table, and
  // a refused row adds nothing here.
  std::vector<Bytes> expected;
  for (const auto& [what, result, header] : cases) {
    EXPECT_EQ(result, header ? Result<>() : failure(KSReturn::BadArgument)) << what;
    if (header) expected.push_back(hex(header));
  }
  std::vector<Bytes> sent;
  // The four bytes after the 14-byte Ethernet header.
  for (const Bytes& frame : framesWithin(0s)) sent.emplace_back(frame.begin() + 14, frame.begin() + 18);
  EXPECT_EQ(sent, expected);
}

TEST_F(ControlTransport, TheDriverRoutesCommandsByTargetAndResponsesByController) {
  // Opening AECP by name alone fails in the test above, where nothing has called this yet, so the
  // call comes before the client is created by name.
  near_->aecp();
  const auto raw = AVB1722ControlInterface::create<RawClient>("near");
  raw->addControlRoutingID(7);
  // Each frame ends in its own number. A command is matched by its first ID, the target, and a
  // response by its second, the controller, so only frames 1 and 4 reach the client registered for
  // 7.
  inject("fb000009 0000000000000007 0000000000000008 01");
  inject("fb000009 0000000000000008 0000000000000007 02");
  inject("fb010009 0000000000000007 0000000000000008 03");
  inject("fb010009 0000000000000008 0000000000000007 04");
  EXPECT_THAT(raw->payloads, testing::ElementsAre(hex("0000000000000008 01"), hex("0000000000000007 04")));
}

TEST_F(ControlTransport, AFrameFromAGroupAddressReachesNoClient) {
  near_->aecp();
  const auto raw = AVB1722ControlInterface::create<RawClient>("near");
  raw->addControlRoutingID(7);
  // A set lowest bit in the first byte marks a group address, so only the last of these belongs to
  // a single station. `source + 10` points at the last two digits, which become the last byte of
  // the payload.
  for (const char* source : {"ffffffffffff", "010000000000", "91e0f0010000", "03000000000c", "02000000000c"}) {
    tap_->send(hex(std::string("02000000000a ") + source + " 22f0 fb000009 0000000000000007 0000000000000008 " +
                   (source + 10)));
  }
  clock_.settle();
  EXPECT_THAT(raw->payloads, testing::ElementsAre(hex("0000000000000008 0c")));
}

TEST_F(ControlTransport, AFloodFillsTheRingAndNoMoreWhileTheClientIsBusy) {
  near_->aecp();
  const auto raw = AVB1722ControlInterface::create<RawClient>("near");
  raw->addControlRoutingID(7);
  const auto flood = [&](int first, int count) {
    // 0x49 is 73, and with the 27-byte header of the ring each frame takes 100 bytes.
    for (int i = first; i < first + count; ++i) inject(formatted("fb000049 0000000000000007 %02x*73", i));
  };
  Semaphore busy;
  // The callback queue stands still until the signal, so the client takes nothing from the ring
  // during the first flood.
  raw->callbackQueue().async([&] { busy.wait(); });
  flood(0, 200);
  busy.signal();
  clock_.settle();
  // Sent once the ring has been emptied, this frame shows that delivery goes on after an overflow.
  flood(200, 1);

  // Fifteen frames of 100 bytes fit, and none has been written over.
  std::vector<Bytes> expected;
  for (std::uint8_t i = 0; i < 15; ++i) expected.emplace_back(73, i);
  expected.emplace_back(73, 200);
  EXPECT_EQ(raw->payloads, expected);
}

// Four senders keep commands of both protocols in flight while the network and the driver do their worst.
TEST_F(ControlTransport, EveryCommandCompletesExactlyOnceThroughLossAndTermination) {
  constexpr std::size_t kCount = 10'000;
  constexpr std::size_t kSenders = 4;
  // `tap_` is null from here on, so `inject` and `framesWithin` cannot be used in this test.
  tap_.reset();
  network_.setConditions({.loss = 0.2, .duplication = 0.2, .delay = 1ms, .jitter = 300ms});
  const auto entity = std::make_shared<EchoingEntity>();
  far_->aecp()->setCommandHandler(entity, kTalkerID);
  far_->acmp()->setHandler(entity, kListenerID);

  std::vector<std::atomic<int>> completions(kCount);
  std::atomic<int> answeredLate = 0, timedOut = 0, lostWithService = 0;
  // `window` keeps at most 16 commands in flight: a sender waits on it before each command, and
  // the completion gives the place back.
  Semaphore window(16), done;
  const auto complete = [&](std::size_t number, const std::optional<Error>& error, bool isOwnMessage) {
    EXPECT_TRUE(isOwnMessage);
    if (!error || error->is(KSReturn::Success)) {
      // Numbers from 7500 on are sent well after the restart at 5000, so these successes show that
      // the new services answer.
      answeredLate += number >= kCount * 3 / 4;
    } else {
      EXPECT_TRUE(error->is(KSReturn::Timeout) || error->is(KSReturn::ServiceGone)) << error->description();
      ++(error->is(KSReturn::Timeout) ? timedOut : lostWithService);
    }
    // The count is raised before the signals, because the test reads it once `done` has been
    // signalled for each command.
    ++completions[number];
    window.signal();
    done.signal();
  };

  std::atomic<std::size_t> next = 0;
  // Each sender runs its own copy, with its own pointers to the interfaces.
  const auto sendAll = [&, aecp = near_->aecp(), acmp = near_->acmp()]() mutable {
    for (std::size_t number; (number = next++) < kCount;) {
      window.wait();
      // `next++` hands each number to one sender, so the restart happens once, while the others go
      // on sending.
      if (number == kCount / 2) {
        network_.terminateService("near", "KSAVB17221AECPService");
        network_.terminateService("near", "KSAVB17221ACMPService");
        network_.republishServices("near");
      }
      // During the restart there may be no current interface. The sender then keeps the old one,
      // whose commands must still complete, if only with an error.
      if (const auto current = near_->aecp()) aecp = current;
      if (const auto current = near_->acmp()) acmp = current;
      if (number % 2 == 0) {
        // The number travels in the command, as data here and as the stream ID for ACMP, so a
        // completion can tell whether it got its own message. The handlers copy what they compare,
        // since they may run after this round of the loop.
        const Bytes tag = toBytes(bytesOf(std::to_string(number)));
        aecp->sendAEMCommand(aemCommand(tag), kFarMAC, [&, number, tag](const auto& error, const auto& message) {
          complete(number, error, message.commandSpecificData() == tag);
        });
      } else {
        auto command = acmpMessage(ACMPMessageType::GetRXStateCommand);
        command.setStreamID(number);
        acmp->sendACMPCommandMessage(command, [&, number](const auto& error, const auto& message) {
          complete(number, error, message.streamID() == number);
        });
      }
    }
  };
  for (std::size_t i = 0; i < kSenders; ++i) Queue::global().async(sendAll);
  for (std::size_t i = 0; i < kCount; ++i) ASSERT_TRUE(done.waitFor(10s));
  // A second completion still on its way would arrive in these ten seconds and raise a count to 2.
  clock_.advance(10s);

  EXPECT_EQ(std::ranges::count_if(completions, [](const auto& count) { return count == 1; }), kCount);
  // Without these minimums the test could pass although a kind of ending it is meant to cover had
  // not occurred.
  EXPECT_GT(answeredLate, 1000);
  EXPECT_GT(timedOut, 0);
  EXPECT_GT(lostWithService, 0);
}

}  // namespace
}  // namespace kelvane::test
