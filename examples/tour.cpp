// A tour of the library: a talker, a listener and a controller on a network inside this process.
// Run it with scripts/demo.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "audio_entity.h"
#include "audio_packets.h"
#include "kelvane/controller/avdecc_controller.h"
#include "kelvane/controller/completion.h"
#include "kelvane/interface/hardware_interface.h"
#include "kelvane/model/model.h"
#include "kelvane/platform/in_memory_network.h"
#include "kelvane/platform/log.h"

using namespace kelvane;
using namespace std::chrono_literals;

namespace {

constexpr std::uint64_t kTalkerID = 0x020000fffe000001;
constexpr std::uint64_t kListenerID = 0x020000fffe000002;
// Limits each wait in `await`. It has to stay above the second and a half that the talker needs to
// claim its address.
constexpr auto kPatience = 5s;

[[noreturn]] void fail(const char* step) {
  std::fprintf(stderr, "tour: could not %s\n", step);
  std::exit(EXIT_FAILURE);
}

void must(bool succeeded, const char* step) {
  if (!succeeded) fail(step);
}

/// Commands return at once and report to a handler. This sends one and waits for its success.
void command(const char* step, auto send) {
  // Starts out false, so a command that ends without calling the handler fails the tour just as a
  // refused one does.
  bool accepted = false;
  sendAndWait(send, [&](const auto& error, const auto& response) { accepted = succeeded(error, response); });
  must(accepted, step);
}

/// Polling keeps the tour in a straight line. An application would override a hook, or `observe` a property.
void await(const char* step, auto condition) {
  // The condition runs about every 10 ms and once more after the loop, so success during the last
  // sleep still counts. It must therefore be cheap and free of side effects.
  const TimePoint deadline = Clock::now() + kPatience;
  while (!condition() && Clock::now() < deadline) Clock::sleepFor(10ms);
  must(condition(), step);
}

// The entity gets a model of its own, named before publication so that the first reader on the
// network already sees the name. The caller has to keep the returned pointer, as `main` later
// inspects and unpublishes the device through it.
std::shared_ptr<AVBVirtualEntity> publish(const std::shared_ptr<AVBInterface>& interface, std::uint64_t entityID,
                                          const char* name) {
  const auto model = example::audioModel(*interface, entityID);
  model->setEntityName(name);
  const auto entity = AVBVirtualEntity::create<example::AudioEntity>(model, interface);
  must(entity && entity->publishEntity(), "publish an entity");
  std::printf("Published \"%s\" on %s.\n", name, interface->interfaceName().c_str());
  return entity;
}

// Waits until the controller knows the ID, then picks an interface before enumerating, because the
// descriptors are read over the active one. A null model afterwards means that the reading failed,
// and ends the tour.
std::shared_ptr<AVBAVDECCEntity> discover(AVBAVDECCController& controller, std::uint64_t entityID) {
  await("discover an entity", [&] { return controller.entityForEntityID(entityID) != nullptr; });
  const auto entity = controller.entityForEntityID(entityID);
  entity->makeFirstInterfaceActive();
  entity->enumerate();
  const auto model = entity->entityModel();
  must(model != nullptr, "enumerate an entity");
  const auto configuration = model->currentConfigurationObject();
  std::printf("The controller found \"%s\" (0x%016" PRIx64 "): %zu stream in, %zu out, %zu control.\n",
              orNull(model->entityName()), entityID, configuration->inputStreams().size(),
              configuration->outputStreams().size(), configuration->controls().size());
  return entity;
}

// Works on the controller's copy of a model as well as on the device's own, which lets `main` set
// the gain through one and verify it in the other. The model must contain control 0, since the
// lookup is dereferenced at once.
std::shared_ptr<AVB17221AEMControlDescriptorValue> gainOf(AVB17221AEMEntity& model) {
  return model.objectOfType<AVB17221AEMControl>(DescriptorType::Control, 0, 0)->value();
}

// Sends half a second of audio and succeeds only if each packet arrives in sequence. `inOrder` is
// both the count and the index expected next: packet n has to start at sample n *
// kSamplesPerPacket. If packet 3 is lost, the count stays at 3, packet 4 does not match, and the
// final wait runs out.
void play(const AVBVirtualStream& source, const AVBVirtualStream& sink) {
  constexpr std::uint32_t kMilliseconds = 500;
  constexpr std::uint32_t kPackets = kMilliseconds * example::kPacketsPerMillisecond;
  // Declared before the receiver, whose callback refers to it, so it is destroyed after the
  // receiver.
  std::atomic<std::uint32_t> inOrder = 0;
  const example::Receiver receiver(sink, [&](ByteView payload) {
    const std::uint32_t firstSample = ByteReader(payload).u32() & example::kSampleMask;
    if (firstSample == inOrder * example::kSamplesPerPacket) ++inOrder;
  });
  // The receiver must exist before the first packet leaves, because the count can only begin with
  // packet 0.
  example::Sender sender(source);
  // The sleep sits in the loop's increment, so it paces the sender to at most one millisecond of
  // audio per millisecond.
  for (std::uint32_t i = 0; i < kMilliseconds; ++i, Clock::sleepFor(1ms)) sender.sendOneMillisecond();
  await("receive every packet", [&] { return inOrder == kPackets; });
  std::printf("The talker sent %u ms of audio, and all %u packets reached the listener.\n", kMilliseconds, kPackets);
}

}  // namespace

// Runs one straight story: publish two devices, discover them, then acquire, rename, adjust,
// connect, play and undo. The controller acts through `speakers`, and most steps are then verified
// on `listener` or `talker`, the devices themselves, so a reply alone does not count as success.
int main() {
  setLogSink([](const LogRecord& record) {
    if (record.level == LogLevel::Error) std::fprintf(stderr, "%s\n", std::string(record.message).c_str());
  });

  // A controller takes up every interface that has AV mode on, so here only the first.
  InMemoryNetwork network;
  network.addInterface({.name = "mem0"});
  network.addInterface({.name = "mem1", .avEnabled = false});
  network.addInterface({.name = "mem2", .avEnabled = false});

  // The devices.
  const auto talkerInterface = AVBEthernetInterface::create("mem1");
  const auto listenerInterface = AVBEthernetInterface::create("mem2");
  const auto talker = publish(talkerInterface, kTalkerID, "Microphones");
  const auto listener = publish(listenerInterface, kListenerID, "Speakers");

  // The controller, which knows them only through the network.
  const auto controller = AVBAVDECCController::create();
  must(controller != nullptr, "create a controller");
  controller->startInterfaceMatching();
  discover(*controller, kTalkerID);
  const auto speakers = discover(*controller, kListenerID);

  // The left side is the controller's request and the right side the device's own state. The order
  // matters, as the state can only change once the request has been made.
  must(speakers->acquire() && listener->isAcquired(), "acquire the listener");
  std::puts("It acquired the listener.");

  command("rename the listener",
          [&](auto done) { return speakers->setObjectOfType(DescriptorType::Entity, 0, 0, "Stage left", 0, done); });
  // No polling is needed here, because `command` has already waited for the device's response.
  must(listener->entityModel()->entityName() == "Stage left", "see the new name");
  std::puts("It renamed it \"Stage left\".");

  // Takes the current values and replaces number 0 by -6, giving a payload in the control's own
  // encoding. Nothing is sent until the next command, and a missing result means that the number
  // could not be encoded.
  const auto quieter = gainOf(*speakers->entityModel())->valuesDataWithNewNumberValue(-6, 0);
  if (!quieter) fail("encode a gain of -6 dB");
  command("set the gain", [&](auto done) { return speakers->setControlWithIndex(0, *quieter, done); });
  must(gainOf(*listener->entityModel())->currentValueData() == *quieter, "see the new gain");
  std::puts("It set its gain to -6 dB.");

  // The talker claims a multicast address, which takes a second and a half, and both ends reserve the stream.
  command("connect the stream", [&](auto done) {
    return speakers->connectInputStreamWithUniqueIndex(0, kTalkerID, 0, /*streamingWait=*/false, /*classB=*/false,
                                                       done);
  });
  const auto source = talker->outputStreamForUniqueID(0);
  const auto sink = listener->inputStreamForUniqueID(0);
  // A completed connection does not yet mean a reserved stream, so audio has to wait until the
  // talker sees a ready listener.
  await("reserve the stream", [&] { return source->listenerReady(); });
  const auto destination = sink->destinationMAC();
  if (!destination) fail("learn where the stream goes");
  std::printf("It connected stream 0x%016" PRIx64 ", which goes to %s.\n", sink->streamID(),
              destination->stringRepresentation().c_str());

  try {
    // Lost packets do not arrive in the handler below: `await` inside `play` ends the program by
    // itself.
    play(*source, *sink);
  } catch (const std::exception&) {  // The example's streams throw if they cannot be made, or refuse packets.
    fail("stream audio");
  }

  command("disconnect the stream",
          [&](auto done) { return speakers->disconnectInputStreamWithUniqueIndex(0, kTalkerID, 0, done); });
  must(!source->connected() && !sink->connected(), "see the stream end");
  must(speakers->relinquish() && !listener->isAcquired(), "release the listener");
  std::puts("The controller disconnected the stream and released the listener.");

  talker->unpublishEntity();
  listener->unpublishEntity();
  // The list becomes empty because these two were the only entities on the network. The controller
  // has to be alive still, to notice them leaving.
  await("see the entities depart", [&] { return controller->entities().empty(); });
  std::puts("Both entities have left the network.");
}
