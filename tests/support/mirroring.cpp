/*
 * Gives a handle a published twin. Activation builds a local model, assigns it a dynamic entity
 * ID, publishes a virtual entity for it and registers with both sides for unsolicited
 * notifications. Deactivation withdraws the twin and returns the ID, which a failed activation
 * also does. The twin makes its own streams, and its output streams ask it which format to
 * decline.
 */
#include "tests/support/mirroring.h"

#include "kelvane/platform/eui64.h"

namespace kelvane::test {
namespace {

class Input : public AVBVirtualStream {
 public:
  using AVBVirtualStream::AVBVirtualStream;

  bool setStreamFormat(const AVB17221AEMStreamFormat&) override { return true; }
};

class Output : public AVBVirtualStream {
 public:
  using AVBVirtualStream::AVBVirtualStream;

  // Eight AM824 channels at 96 kHz.
  std::uint16_t maximumFrameSize() const override { return 416; }

  bool setStreamFormat(const AVB17221AEMStreamFormat& format) override {
    // Looked up at each call, so a refusal set later applies to existing streams. A stream without
    // an `AcceptingEntity` declines each format.
    const auto entity = std::dynamic_pointer_cast<AcceptingEntity>(virtualEntity());
    return entity && format.streamFormat() != entity->refusedOutputFormat();
  }
};

}  // namespace

std::shared_ptr<AVBVirtualStream> AcceptingEntity::createInputStreamForUniqueID(std::uint16_t uniqueID) {
  return std::make_shared<Input>(uniqueID);
}

std::shared_ptr<AVBVirtualStream> AcceptingEntity::createOutputStreamForUniqueID(std::uint16_t uniqueID) {
  const auto owner = interface();
  const auto address = owner ? owner->macAddress() : std::nullopt;
  if (!address) return nullptr;
  auto stream = std::make_shared<Output>(uniqueID);
  // The MAC address fills the upper 48 bits and the unique ID the lower 16: 02:00:00:00:00:01 with
  // ID 3 gives 0x0200000000010003.
  stream->setStreamID(address->toInteger() << 16 | uniqueID);
  return stream;
}

bool MirroredEntity::activateEntity() {
  createLocalModel();
  const Model model = localModel();
  if (!model) return false;
  model->setEntityID(AVBCentralManager::nextAvailableDynamicEntityID());
  const auto entity = AVBVirtualEntity::create<AcceptingEntity>(model, activeInterface());
  if (!entity || !entity->publishEntity()) {
    giveUpEntityID(model->entityID());
    return false;
  }
  set(publishedTwin_, entity);
  for (const Side side : {Side::Local, Side::Remote}) {
    commandsTo(side).registerForUnsolicitedNotificationsWithCompletionHandler({});
  }
  setActivated(true);
  return true;
}

bool MirroredEntity::deactivateEntity() {
  // Without a twin there is nothing to undo, so `shutDown` can call this whether or not the handle
  // is activated.
  const auto entity = twin();
  if (!entity) return false;
  setActivated(false);
  entity->unpublishEntity();
  giveUpEntityID(entity->entityModel()->entityID());
  set(publishedTwin_, nullptr);
  return true;
}

// The next twin may be given the same ID, so this one's model must no longer bear it.
void MirroredEntity::giveUpEntityID(std::uint64_t entityID) {
  // Done before the release, so that the ID is not free while this model still bears it.
  if (const Model model = localModel()) model->setEntityID(AVBNullEUI64);
  AVBCentralManager::releaseDynamicEntityID(entityID);
}

void MirroredEntity::shutDown() {
  deactivateEntity();
  AVBBuiltInAVDECCEntity::shutDown();
}

}  // namespace kelvane::test
