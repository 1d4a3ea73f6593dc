/*
 * Sets up a remote entity and its twin on a network in memory, and turns the frames that pass over
 * it into short lines which tests can compare. `SetUp` builds a lopsided model, publishes it, lets
 * the controller make the twin and then discards the traffic so far. After that a test makes a
 * request, and `finish` lets virtual time run and decodes the tapped frames through `commands`.
 * The IDs learned in `SetUp` let the decoder write "remote" and "twin" in place of numbers.
 */
#include "tests/controller/mirroring/pair_fixture.h"

#include <map>

#include "kelvane/interface/hardware_interface.h"

namespace kelvane::test {
namespace {

using namespace std::chrono_literals;

// Turns [A] into [A', A], which moves the original up by one index. The list must not be empty.
// The copy is given the parent of the original, as it is to stand beside it.
template <class T>
ObjectList<T> withCopyInFront(const ObjectList<T>& list) {
  auto objects = list.toVector();
  objects.insert(objects.begin(), copyOf(*list.front()));
  objects.front()->setParent(list.front()->parent());
  return objects;
}

std::shared_ptr<AVB17221AEMEntity> remoteModel(std::uint64_t entityID) {
  const auto model = audioEntity(entityID);
  const auto configuration = model->configurations().front();

  configuration->setOutputStreams(withCopyInFront(configuration->outputStreams()));
  // The copy, now output 0, is tied to another interface and clock domain, so only the original,
  // output 1, is left to be mirrored.
  configuration->outputStreams().front()->setAvbInterfaceIndex(1);
  configuration->outputStreams().front()->setClockDomainIndex(1);
  const auto map = std::dynamic_pointer_cast<AVB17221AEMAudioMap>(
      configuration->audioUnits().front()->outputStreamPorts().front()->maps().front());
  auto mappings = map->mappings().toVector();
  // The mappings still named stream 0, which is the copy now. They have to follow the original to
  // index 1.
  for (auto& mapping : mappings) mapping.setStreamIndex(1);
  map->setMappings(mappings);

  configuration->setClockSources(withCopyInFront(configuration->clockSources()));
  configuration->clockDomains().front()->setClockSources({1, 2});
  configuration->clockDomains().front()->setClockSourceIndex(1);

  // Comes after the changes to streams and clock sources, so that the copies share them. Two
  // insertions give three configurations, with the original at index 2.
  model->setConfigurations(withCopyInFront(withCopyInFront(model->configurations())));
  // This address is that of neither interface on the network, which sets configuration 0 apart
  // from the two that can have a twin.
  model->configurations().front()->avbInterfaces().front()->setMacAddress(AVBMACAddress::fromInteger(0x0200'0000'0099));
  model->setCurrentConfiguration(1);
  // Has to come last, when every list has its final order.
  model->renumber();
  return model;
}

}  // namespace

void PairTest::SetUp() {
  network_.addInterface({.name = "device", .macAddress = 0x0200'0000'0001});
  network_.addInterface({.name = "host", .macAddress = 0x0200'0000'0002});
  CNgPTPManager::sharedgPTPManager().systemDomain().setPortState("host", {.asCapable = true});
  device_ = AVBEthernetInterface::create("device");
  remote_ = AVBVirtualEntity::create<AcceptingEntity>(remoteModel(kRemoteID), device_);
  ASSERT_TRUE(remote_->publishEntity());
  controller_ = AVBBuiltInAVDECCController::create<MirroringController>();
  controller_->startInterfaceMatching();
  clock_.advance(3s);

  const auto available = controller_->availableEntities();
  // Guards the call to `front` below, which needs a list that is not empty.
  ASSERT_EQ(available.size(), 1U);
  entity_ = std::dynamic_pointer_cast<MirroredEntity>(available.front());
  twin_ = entity_->twin();
  ASSERT_TRUE(twin_);
  twinID_ = twin_->entityModel()->entityID();
  tap_->take();
}

void PairTest::TearDown() {
  if (HasFailure()) {
    for (const auto& line : log_.lines()) std::cout << line << '\n';
  }
  // Some tests give up the handle themselves and leave it null. Otherwise the twin is withdrawn
  // before the remote entity that it mirrors.
  if (entity_) entity_->deactivateEntity();
  remote_->unpublishEntity();
  clock_.settle();
}

// A zero ID comes out as "0", which is how a state query that names no talker becomes "state
// 0:0>twin:0".
std::string PairTest::nameOf(std::uint64_t entityID) const {
  return entityID == kRemoteID ? "remote" : entityID == twinID_ ? "twin" : formatted("%" PRIx64, entityID);
}

std::string PairTest::describeAEM(ByteReader& pdu, std::uint64_t target, std::size_t length) const {
  // The length in the header counts the controller's ID (8 bytes), the sequence number (2) and the
  // command type (2) before the payload. Cutting by it also leaves out any padding of the frame.
  constexpr std::size_t kBeforePayload = 12;
  pdu.u16();
  std::string line = nameOf(target) + formatted(" %04x ", pdu.u16());
  ByteView payload = pdu.bytes(length - kBeforePayload);

  // A name fills 64 bytes whatever its text, so a longer payload is taken to end in one. Setting
  // the name "AB" sends 72 bytes, of which 10 remain.
  const bool hasName = payload.size() > 64;
  while (hasName && payload.back() == 0) payload = payload.first(payload.size() - 1);
  for (const std::uint8_t byte : payload) line += formatted("%02x", byte);
  return line;
}

std::string PairTest::describeACMP(ByteReader& pdu, const char* verb) const {
  const std::uint64_t talker = pdu.u64();
  const std::uint64_t listener = pdu.u64();
  const unsigned source = pdu.u16();
  const unsigned sink = pdu.u16();
  // Passes over the destination address (6 bytes), the connection count (2) and the sequence
  // number (2).
  pdu.skip(10);
  const unsigned flags = pdu.u16();
  return formatted("%s %s:%u>%s:%u", verb, nameOf(talker).c_str(), source, nameOf(listener).c_str(), sink) +
         (flags != 0 ? formatted(" %04x", flags) : "");
}

Lines PairTest::commands() {
  const std::map<int, const char*> verbs{{6, "connect"}, {8, "disconnect"}, {10, "state"}};
  Lines lines;
  for (const Bytes& frame : tap_->take()) {
    ByteReader pdu(frame);
    pdu.skip(12);
    if (pdu.u16() != 0x22F0) continue;
    const int subtype = pdu.u8();
    const int messageType = pdu.u8();
    // The low 11 bits are the length; the bits above them hold the status.
    const std::size_t length = pdu.u16() & 0x7FFU;
    const std::uint64_t target = pdu.u64();
    pdu.u64();
    // Message type 0 is an AEM command. Responses have other types and are dropped here, as the
    // odd ACMP types are by the lookup in `verbs`.
    if (subtype == 0xFB && messageType == 0) lines.push_back(describeAEM(pdu, target, length));
    if (subtype == 0xFC && verbs.contains(messageType)) lines.push_back(describeACMP(pdu, verbs.at(messageType)));
  }
  return lines;
}

Lines PairTest::finish() {
  clock_.advance(30s);
  return commands();
}

std::vector<std::shared_ptr<AVB17221AEMEntity>> PairTest::allModels() const {
  return {remote_->entityModel(), twin_->entityModel(), entity_->remoteModel(), entity_->localModel()};
}

// Goes round the loop of the pair: out of the remote entity, into the twin, out of the twin and
// back in. A stream that is not connected shows as "-" whatever its waiting flag says.
std::string PairTest::streamStates() const {
  std::string states;
  for (const auto& stream : {remote_->outputStreamForUniqueID(1), twin_->inputStreamForUniqueID(0),
                             twin_->outputStreamForUniqueID(0), remote_->inputStreamForUniqueID(0)}) {
    states += !stream->connected() ? '-' : stream->streamingWait() ? 'w' : 'r';
  }
  return states;
}

}  // namespace kelvane::test
