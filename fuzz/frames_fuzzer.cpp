// Raw frames and the passing of time, into a published entity and a controller. The seeds are in frames_seeds.cpp.

#include <atomic>
#include <chrono>
#include <tuple>

#include "examples/audio_entity.h"
#include "fuzz/frames.h"
#include "fuzz/fuzzer.h"
#include "fuzz/models.h"
#include "kelvane/controller/avdecc_controller.h"
#include "kelvane/interface/hardware_interface.h"
#include "kelvane/model/model.h"
#include "kelvane/platform/driver/maap.h"
#include "kelvane/platform/internal/immortal.h"
#include "kelvane/platform/link/frame.h"
#include "tests/support/hex.h"
#include "tests/support/mirroring.h"
#include "tests/support/scripted_entity.h"

namespace kelvane::fuzz {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using Handle = std::shared_ptr<AVBAVDECCEntity>;

// Offsets in an IEEE 1722 control frame.
constexpr std::size_t kSubtypeOffset = 14;
// The message type is in the low bits of this byte, where `answerTo` turns a command into a
// response.
constexpr std::size_t kMessageTypeOffset = 15;
constexpr std::size_t kLengthOffset = 16;
// The length field counts from here, so it leaves out the 14 bytes of Ethernet header and the 12
// bytes of control header.
constexpr std::size_t kControlDataOffset = 26;

constexpr std::size_t kRingSize = 16'384;  // Quick to make, and soon wrapped.
// These are seconds of the manual clock, which `eventually` advances itself, so even the full wait
// does not take ten real minutes.
constexpr int kPatienceInSeconds = 600;

// Accepts commands that need the application's consent, so that frames get past that point and
// into the code that changes the model and answers.
class Entity final : public example::AudioEntity {
 public:
  using AudioEntity::AudioEntity;

  // Slow enough for IN_PROGRESS, and for commands to pile up.
  AECPStatus setControl(AVB17221AEMControl& control, const ControlValues&) override {
    // Only control 0 is slow; the others answer at once, so an input can mix both.
    if (control.descriptorIndex() == 0) Clock::sleepFor(300ms);
    return AECPStatus::Success;
  }
  AECPStatus setVideoClusterFormatSpecific(AVB17221AEMVideoCluster&, const AVB17221AEMVideoFormatSpecific&,
                                           const AVB17221AEMVideoAspectRatio&, std::uint16_t,
                                           const AVB17221AEMVideoSize&) override {
    return AECPStatus::Success;
  }
  AECPStatus setAssociationID(std::uint64_t) override { return AECPStatus::Success; }
  AECPStatus getEntityCounters(CounterBlock, std::uint32_t&) override { return AECPStatus::Success; }
  std::shared_ptr<AVBVirtualStream> createOutputStreamForUniqueID(std::uint16_t uniqueID) override {
    auto stream = std::make_shared<example::AudioStream>(uniqueID);
    // Fixed IDs let an input name a stream beforehand: output 1 is 0x0200000000010001.
    stream->setStreamID(kStreamID + uniqueID);
    return stream;
  }
};

class Controller final : public AVBAVDECCController {
 public:
  using AVBAVDECCController::AVBAVDECCController;

 private:
  // Must equal the ID in frames.h, which the frames of an input use to address the controller.
  // `Mirror` returns the same one, so those frames fit either controller.
  std::uint64_t allocateControllerEntityID() override { return kControllerID; }
};

class Mirror final : public test::MirroringController {
 public:
  using MirroringController::MirroringController;

 private:
  std::uint64_t allocateControllerEntityID() override { return kControllerID; }
  bool chronelRequired() const override { return false; }
};

// Built once and shared by the runs, since making full models is slow compared with a run. The
// constructor's body may use `peer` although it is declared further down, because members are
// initialised before the body starts.
struct Models {
  Models() {
    for (const auto& configuration : peer->configurations()) {
      // The model has to name the address from which the scripted peer really sends.
      configuration->avbInterfaces().front()->setMacAddress(AVBMACAddress::fromInteger(kPeerAddress));
    }
  }

  const std::shared_ptr<AVB17221AEMEntity> entity = fullModel(kEntityID);
  const std::shared_ptr<AVB17221AEMEntity> peer = fullModel(kPeerID);
};

// Writes the number of bytes after the control header into the low 11 bits and keeps the upper
// five. A frame of 46 bytes gets 46 - 26 = 20, or 0x14. Frames that end before the control data
// are returned as they are.
Bytes withTrueLength(Bytes frame) {
  using Length = BitField<std::uint16_t, 10, 0>;
  if (frame.size() < kControlDataOffset) return frame;
  const auto word = ByteReader(ByteView(frame).subspan(kLengthOffset)).u16();
  patch(frame, kLengthOffset,
        packed({}, Length::with(word, static_cast<std::uint16_t>(frame.size() - kControlDataOffset))));
  return frame;
}

// `frame` from the other side, and as a response if it is a command. That carries the sequence IDs and the random
// addresses which no input could guess.
Bytes answerTo(Bytes frame) {
  const auto seen = driver::Frame::parse(frame);
  if (!seen || frame.size() < kControlDataOffset) return frame;
  // An answer to a multicast frame goes to the same group, as from a stranger; otherwise the two
  // addresses change places.
  const bool isGroup = driver::isMulticast(seen->destination);
  ByteWriter(frame).u48(isGroup ? seen->destination : seen->source).u48(isGroup ? kStrangerAddress : seen->destination);
  // In both protocols a command has an even message type and its response the next odd one, so
  // setting the lowest bit turns 0 into 1 and leaves a response alone.
  if (frame[kSubtypeOffset] == kAECP || frame[kSubtypeOffset] == kACMP) frame[kMessageTypeOffset] |= 1;
  return frame;
}

// The world of a single run: entity, controller and scripted peer on a network in memory, under a
// clock that moves only when told. `run` builds it, passes each step to `perform`, then calls
// `checkHealth`, which must come before destruction because it waits for the requests that still
// use the controller.
class Network {
 public:
  Network(const Models& models, bool mirrors)
      : peer_(network_, models.peer),
        controller_(mirrors ? std::shared_ptr<AVBAVDECCController>(Mirror::create<Mirror>())
                            : Controller::create<Controller>()) {
    network_.addInterface({.name = "entity", .macAddress = kEntityAddress, .controlRingSize = kRingSize});
    network_.addInterface({.name = "controller", .macAddress = kControllerAddress, .controlRingSize = kRingSize});
    interface_ = AVBEthernetInterface::create("entity");
    entity_ = AVBVirtualEntity::create<Entity>(models.entity, interface_);
    controller_->startInterfaceMatching();
    // Lets the controller finish taking up its interfaces before there is anything to discover.
    clock_.settle();
    check(entity_->publishEntity(), "the entity can be published");
    peer_.advertise();
    // Twice the largest chunk, so a read of the peer's memory can need more than one command.
    peer_.setMemory(0, Bytes(2 * AVBAVDECCEntity::kMaximumMemoryChunk));
    clock_.settle();

    if (mirrors) return;

    // Enumerating takes several times as long as all this, so it is left to the inputs that ask for it.
    for (const auto& model : {models.entity, models.peer}) {
      const Handle handle = controller_->entityForEntityID(model->entityID());
      // The interface is named because the controller takes up both, and the first might be the
      // entity's.
      check(handle && handle->makeInterfaceActive(controller_->interfaceWithName("controller")), "discovery works");
      // The handle gets a copy, so what a run changes in it does not reach the shared model and
      // the next run.
      handle->setEntityModel(copyOf(*model));
    }
  }

  // The entity says goodbye while the controller still listens. The last `settle` lets the
  // remaining work end while the clock and the network, which are destroyed later as members,
  // still exist.
  ~Network() {
    entity_->unpublishEntity();
    entity_.reset();
    controller_.reset();
    clock_.settle();
  }

  void perform(FrameStep kind, const Bytes& bytes) {
    ByteReader reader(bytes);
    switch (kind) {
      case FrameStep::Frame:
        tap_->send(bytes);
        break;
      case FrameStep::ControlFrame:
        tap_->send(withTrueLength(bytes));
        break;
      case FrameStep::Echo:
        echo(reader);
        break;
      case FrameStep::Wait:
        // Sixteen bits allow for at most 65.535 seconds in one step.
        clock_.advance(milliseconds(reader.u16()));
        break;
      case FrameStep::Request:
        request(reader);
        break;
      case FrameStep::PeerDelay:
        peer_.setDelay(milliseconds(reader.u16()));
        break;
      case FrameStep::PeerDescriptor: {
        // The braces matter: they fix the evaluation from left to right, so configuration, type
        // and index are read in the order of the input. Function arguments would give no such
        // guarantee.
        const std::tuple place{reader.u16(), reader.read<DescriptorType>(), reader.u16()};
        const ByteView descriptor = reader.bytes(std::min(reader.remaining(), kMaximumDescriptorLength));
        peer_.setDescriptor(get<0>(place), get<1>(place), get<2>(place), toBytes(descriptor));
        break;
      }
      case FrameStep::Mirror:
        // Nothing is left to do, as `run` looked for this step before it chose the controller.
        break;
    }
    // Each step runs to rest before the next, so that an input gives the same result when it is
    // repeated.
    clock_.settle();
  }

  /// Whatever has gone before, every command must end, and the entity must answer.
  void checkHealth() {
    peer_.setDelay({});
    // Waits until the queued requests have been issued. Without this, `unfinished_` could be zero
    // merely because a request had not started yet.
    client_.sync([] {});
    check(eventually([this] { return unfinished_ == 0; }), "every command is completed once");
    check(eventually([this] { return entityAnswers(); }), "the entity still answers");
  }

 private:
  // Tests before it advances, so a condition that already holds costs no time; otherwise it tries
  // again after each simulated second.
  bool eventually(auto holds) {
    for (int second = 0; second < kPatienceInSeconds; ++second, clock_.advance(1s)) {
      if (holds()) return true;
    }
    return false;
  }

  bool entityAnswers() {
    // READ_DESCRIPTOR for the ENTITY.
    static const Immortal<Bytes> command(
        test::hex(formatted("%012" PRIx64 " %012" PRIx64 " 22f0 fb00 0014 %016" PRIx64 " %016" PRIx64 " 7777 0004 00*8",
                            kEntityAddress, kStrangerAddress, kEntityID, kStrangerID)));
    // Builds the exact response: the command turned round, with the descriptor laid over its last
    // four bytes. Those hold the type and index, with which a descriptor begins too. For a
    // descriptor of n bytes the frame has 42 + n, and its length field becomes 16 + n.
    Bytes expected = answerTo(*command);
    patch(expected, expected.size() - sizeof(std::uint32_t), entity_->entityModel()->descriptorData());
    expected = withTrueLength(expected);

    // Throws away earlier frames, so that only an answer to the command below can match.
    tap_->take();
    tap_->send(*command);
    clock_.settle();
    return std::ranges::count(tap_->take(), expected) > 0;
  }

  void echo(ByteReader& reader) {
    std::ranges::move(tap_->take(), std::back_inserter(seen_));
    if (seen_.empty()) return;
    // Counts back from the newest frame, and the remainder keeps any byte in range: with 5 frames
    // seen, 7 picks number 2, the third newest.
    Bytes frame = answerTo(seen_.rbegin()[reader.u8() % seen_.size()]);
    const std::size_t size = frame.size();
    const std::size_t offset = reader.u8();
    patch(frame, offset, reader.rest());
    // The length is put right only if the patch made the frame longer. Otherwise it stays, so that
    // an input can also send a wrong length on purpose.
    tap_->send(frame.size() == size ? frame : withTrueLength(frame));
  }

  // On the client's queue, so that frames and time go on while a request blocks.
  void request(ByteReader& reader) {
    // The remainder makes each byte a valid request: with 21 of them, 22 means Acquire again.
    const auto what = static_cast<Request>(reader.u8() % std::to_underlying(Request::Count));
    const bool toPeer = reader.u8() % 2 != 0;
    const std::uint16_t index = reader.u16();
    // The task runs later, so it takes its own copy of the value instead of a view into the input.
    client_.async([=, this, value = toBytes(reader.rest())] {
      const Handle handle = controller_->entityForEntityID(toPeer ? kPeerID : kEntityID);
      if (!handle) return;
      if (!handle->activeInterface()) handle->makeFirstInterfaceActive();
      // Counted before the command is sent, as its completion may arrive before `ask` returns and
      // would otherwise take the count below zero.
      ++unfinished_;
      if (!ask(*handle, what, index, value, toPeer ? kEntityID : kPeerID)) --unfinished_;
    });
  }

  // Whether a completion is to come.
  bool ask(AVBAVDECCEntity& handle, Request what, std::uint16_t index, const Bytes& value, std::uint64_t talkerID) {
    // Generic, so that it fits handlers with different response types. A second completion of the
    // same command shows as a negative count once no others are pending.
    const auto done = [this](const auto&, const auto&) { check(--unfinished_ >= 0, "no command is completed twice"); };
    ByteReader reader(value);
    switch (what) {
      case Request::Enumerate:
        handle.enumerate();
        return false;
      case Request::Acquire:
        handle.acquire();
        return false;
      case Request::Relinquish:
        handle.relinquish();
        return false;
      case Request::Register:
        return handle.registerForUnsolicitedNotificationsWithCompletionHandler(done);
      case Request::SetConfiguration:
        return handle.setConfiguration(index, done);
      case Request::SetName:
        return handle.setObjectOfType(DescriptorType::Control, index, 1, std::string(value.begin(), value.end()), 0,
                                      done);
      case Request::SetStreamFormat:
        return handle.setInputStreamWithIndex(index, AVB17221AEMStreamFormat::streamFormatWithFormat(reader.u64()),
                                              done);
      case Request::SetSamplingRate:
        return handle.setAudioUnitWithIndex(index, AVB17221AEMSamplingRate(reader.u32()), done);
      case Request::SetVideoFormat:
        return handle.setVideoClusterWithIndex(index, AVB17221AEMVideoFormatSpecific(reader.u32()), {}, {}, 0, done);
      case Request::SetClockSource:
        return handle.setClockDomainWithIndex(index, reader.u16(), done);
      case Request::SetControl:
        return handle.setControlWithIndex(index, value, done);
      case Request::GetControl:
        return handle.getControlWithIndex(index, done);
      case Request::StartStream:
        return handle.startOutputStreamWithIndex(index, done);
      case Request::ReadMemory:
        // Returns nothing that could be tested, so a completion is expected whatever the address.
        handle.addressAccessReadAtAddress(index, reader.u16(), nullptr, done);
        return true;
      case Request::Connect:
        return handle.connectInputStreamWithUniqueIndex(index, talkerID, reader.u16(), false, false, done);
      case Request::Disconnect:
        return handle.disconnectInputStreamWithUniqueIndex(index, talkerID, reader.u16(), done);
      case Request::GetState:
        return handle.getInputStreamStateWithUniqueIndex(index, done);
      case Request::FindLinkPartner:
        handle.isDirectlyConnected();
        return false;
      default:
        // Only the built-in controller's entities have twins; for other handles the cast gives
        // null and the request does nothing.
        if (auto* pair = dynamic_cast<AVBBuiltInAVDECCEntity*>(&handle)) {
          if (what == Request::ConnectTwin) pair->connectAllStreams();
          if (what == Request::DisconnectTwin) pair->disconnectAllStreams();
          if (what == Request::ClearConnections) pair->clearAllConnections();
        }
        return false;
    }
  }

  // The first member, so it is in place before the network and the entities start, and is
  // destroyed after them.
  ManualClock clock_;
  InMemoryNetwork network_;
  const std::unique_ptr<InMemoryNetwork::Tap> tap_ = network_.addTap();
  std::vector<Bytes> seen_;
  test::ScriptedEntity peer_;
  std::shared_ptr<AVBInterface> interface_;
  std::shared_ptr<AVBVirtualEntity> entity_;
  std::shared_ptr<AVBAVDECCController> controller_;
  const Queue client_{"client"};
  // Atomic, since the client's queue raises it while completions lower it and `checkHealth` reads
  // it.
  std::atomic<int> unfinished_ = 0;
};

}  // namespace

void run(const Input& input) {
  static const Immortal<Models> models;
  // The whole input is searched first, because the kind of controller is fixed at construction;
  // hence a Mirror step counts wherever it stands.
  Network network(*models, has(input, FrameStep::Mirror));
  for (const auto& [kind, bytes] : input) network.perform(FrameStep{kind}, bytes);
  network.checkHealth();
}

}  // namespace kelvane::fuzz
