/*
 * Puts the eight callbacks of an entity discovery into words and passes each line, with its
 * record, to a single handler. The callbacks share one private formatter, which writes the event,
 * the entity ID in hexadecimal and, for an update, the mask of changes. A separate function makes
 * a local entity whose field values can be told apart.
 */
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "kelvane/platform/text.h"
#include "kelvane/protocol/entity_discovery.h"

namespace kelvane::test {

/// A discovery delegate that puts each report into words, such as "add remote a1" or "update local a1 0x400".
class DiscoveryReporter final : public AVB17221EntityDiscoveryDelegate {
 public:
  using Record = std::shared_ptr<AVB17221Entity>;
  using Discovery = std::shared_ptr<AVB17221EntityDiscovery>;
  using Handler = std::function<void(const std::string& report, const Record& record)>;

  // The handler must be callable: an empty `std::function` would throw at the first report.
  explicit DiscoveryReporter(Handler handler) : handler_(std::move(handler)) {}

  void didAddLocalEntity(const Record& record, const Discovery&) override { report("add local", record); }
  void didAddRemoteEntity(const Record& record, const Discovery&) override { report("add remote", record); }
  void didRediscoverLocalEntity(const Record& record, const Discovery&) override { report("again local", record); }
  void didRediscoverRemoteEntity(const Record& record, const Discovery&) override { report("again remote", record); }
  void didRemoveLocalEntity(const Record& record, const Discovery&) override { report("remove local", record); }
  void didRemoveRemoteEntity(const Record& record, const Discovery&) override { report("remove remote", record); }

  // The detail brings its own leading space, so reports without one have no trailing blank. A mask
  // of 0x400 gives " 0x400", while 0 gives " 0", as `%#x` adds no prefix to zero.
  void didUpdateLocalEntity(const Record& record, std::uint32_t changed, const Discovery&) override {
    report("update local", record, formatted(" %#x", changed));
  }

  void didUpdateRemoteEntity(const Record& record, std::uint32_t changed, const Discovery&) override {
    report("update remote", record, formatted(" %#x", changed));
  }

 private:
  // The handler runs before the callback returns, on the thread that made the call.
  void report(const char* what, const Record& record, const std::string& detail = {}) const {
    handler_(formatted("%s %" PRIx64 "%s", what, record->entityID(), detail.c_str()), record);
  }

  const Handler handler_;
};

/// A local entity whose advertised fields all differ. It lives for 16 s.
inline std::shared_ptr<AVB17221Entity> sampleLocalEntity(std::uint64_t entityID) {
  auto entity = std::make_shared<AVB17221Entity>();
  entity->setLocalEntity(true);
  entity->setTimeToLive(16);
  entity->setEntityID(entityID);
  // No two bytes of this ID are equal, so a wrong byte order or a shifted offset shows in the
  // value.
  entity->setEntityModelID(0x1112131415161718);
  entity->setEntityCapabilities(0x0000C588);
  entity->setTalkerStreamSources(2);
  entity->setTalkerCapabilities(0x4001);
  entity->setListenerStreamSinks(3);
  entity->setListenerCapabilities(0x4801);
  entity->setControllerCapabilities(1);
  entity->setGPTPGrandmasterID(0x2122232425262728);
  entity->setGPTPDomainNumber(4);
  entity->setIdentifyControlIndex(5);
  entity->setInterfaceIndex(6);
  entity->setAssociationID(0x3132333435363738);
  return entity;
}

}  // namespace kelvane::test
