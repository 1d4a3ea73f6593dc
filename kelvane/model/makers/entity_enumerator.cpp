#include "kelvane/model/makers/entity_enumerator.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "kelvane/interface/interface.h"
#include "kelvane/model/core/child_field.h"
#include "kelvane/model/topology/stream_port.h"
#include "kelvane/platform/internal/fifo.h"
#include "kelvane/platform/log.h"
#include "kelvane/platform/semaphore.h"
#include "kelvane/protocol/aem_payloads.h"
#include "kelvane/protocol/entity.h"

namespace kelvane {
namespace {

using Object = AVB17221AEMModelObject;

constexpr std::size_t kFastWindow = 8;
constexpr std::size_t kSlowWindow = 1;
constexpr std::size_t kIndexCount = std::size_t{std::numeric_limits<std::uint16_t>::max()} + 1;

// What the log calls a type that has children; null for any other.
const char* containerName(DescriptorType type) {
  using enum DescriptorType;
  switch (type) {
    case Entity:
      return "ENTITY";
    case Configuration:
      return "CONFIGURATION";
    case AudioUnit:
    case VideoUnit:
    case SensorUnit:
      return "AUDIO_UNIT, VIDEO_UNIT or SENSOR_UNIT";
    case JackInput:
    case JackOutput:
      return "JACK_INPUT or JACK_OUTPUT";
    case Locale:
      return "LOCALE";
    case StreamPortInput:
    case StreamPortOutput:
      return "STREAM_PORT_INPUT or STREAM_PORT_OUTPUT";
    case ExternalPortInput:
    case ExternalPortOutput:
    case InternalPortInput:
    case InternalPortOutput:
      return "EXTERNAL_PORT_INPUT, EXTERNAL_PORT_OUTPUT, INTERNAL_PORT_INPUT or INTERNAL_PORT_OUTPUT";
    case Matrix:
      return "MATRIX";
    case ControlBlock:
      return "CONTROL_BLOCK";
    default:
      return nullptr;
  }
}

void logUnparsable(DescriptorType requested, DescriptorType received) {
  const bool isJack = requested == DescriptorType::JackInput || requested == DescriptorType::JackOutput;
  const char* name = isJack ? "JACK_INPUT or JACKT_OUTPUT" : containerName(requested);
  logDefault("Could not parse %s descriptor.\n",
             name ? name : Object::localizedNameForDescriptorType(received).c_str());
}

std::shared_ptr<Object> makeRegistered(DescriptorType type) {
  const auto factory = Object::classForDescriptorType(type);
  return factory ? factory() : nullptr;
}

// For when the class that a client has registered for a container turns out to be no such container.
void logWrongClass(DescriptorType type) {
  const auto object = containerName(type) ? makeRegistered(type) : nullptr;
  if (!object) return;
  const Object& instance = *object;
  logDefault("Trying to assign an %s descriptor to an %s object\n", containerName(type),
             className(typeid(instance)).c_str());
}

// One attempt to read the whole model. Once `run` has begun, its state belongs to the service's callbacks queue, where
// each response sends the next read: no thread waits for a slot, and none is woken.
class Pass {
 public:
  Pass(const AVB17221Entity& entity, AVBInterface& interface, std::uint64_t controllerEntityID, std::size_t window)
      : entityID_(entity.entityID()),
        addresses_(entity.macAddresses()),
        service_(interface.aecp()),
        controllerEntityID_(controllerEntityID),
        window_(window) {}

  std::shared_ptr<AVB17221AEMEntity> run() {
    if (!service_ || addresses_.empty()) return nullptr;
    auto model = std::dynamic_pointer_cast<AVB17221AEMEntity>(makeRegistered(DescriptorType::Entity));
    if (!model) {
      logWrongClass(DescriptorType::Entity);
      return nullptr;
    }
    service_->callbackQueue().async([this, model] {
      ++inFlight_;
      send({.target = {DescriptorType::Entity, 0}, .object = model});
    });
    ended_.wait();
    return failed_ ? nullptr : model;
  }

 private:
  struct Read {
    aem::Target target{};
    std::uint16_t configuration = 0;
    std::shared_ptr<Object> object{};
    std::shared_ptr<Object> parent{};  // It may have left the tree, if a configuration counts one type twice.
  };

  // The children that a descriptor names for one of its lists.
  struct Children {
    const field::ChildField* row;
    ChildRange range;
  };

  // A list that a parsed descriptor names, on its way to its container. Each child is made only when its read goes
  // out, so that what a peer has us hold grows with what it answers, not with what it counts.
  struct Pending {
    std::shared_ptr<Object> container{};
    const field::ChildField* row = nullptr;
    DescriptorType type{};
    ChildRange range{};
    std::uint16_t configuration = 0;
    std::size_t next = 0;  // The position of the next child to make.
    ModelObjects children{};
  };

  // Fills the window, and hands each list to its container once the last of its children has been sent. Lists are
  // taken in the order that they were named, so the reads go out as if every child had been made at once. The pass
  // may be gone when this returns.
  void advance() {
    while (!failed_ && !waiting_.empty()) {
      Pending& list = waiting_.front();
      if (list.next < list.range.count) {
        if (inFlight_ == window_) break;
        sendNext(list);
      }
      if (list.next == list.range.count) {
        Pending done = waiting_.pop();
        done.row->setChildren(*done.container, std::move(done.children));
      }
    }
    if (inFlight_ == 0) ended_.signal();
  }

  // Makes the next child of `list` and sends its read; one that cannot be made is left out.
  void sendNext(Pending& list) {
    const std::size_t position = list.next++;
    auto child = list.row->makeChild(*list.container);
    if (!child) {
      logWrongClass(list.type);
      return;
    }
    const auto index = static_cast<std::uint16_t>(list.range.base + position);
    child->setDescriptorIndex(index);
    list.children.push_back(child);
    ++inFlight_;
    send({{list.type, index}, list.configuration, std::move(child), list.container});
  }

  // The service calls the handler once, and later, even for a command that it refuses.
  void send(Read read) {
    auto command = AVB17221AECPAEMMessage::commandMessage();
    command.setTargetEntityID(entityID_);
    command.setControllerEntityID(controllerEntityID_);
    command.setCommandType(AEMCommandType::ReadDescriptor);
    command.setCommandSpecificData(aem::encode(aem::ReadDescriptor{read.configuration, read.target}));
    const auto completion = [this, read = std::move(read)](const auto& error, const auto& response) {
      if (!wasRead(read, error, response) || (!failed_ && !process(read, response))) failed_ = true;
      --inFlight_;
      advance();
    };
    if (!service_->sendAEMCommand(command, addresses_.front(), completion)) failed_ = true;
  }

  bool wasRead(const Read& read, const std::optional<Error>& error, const AVB17221AECPAEMMessage& response) const {
    const auto code = static_cast<std::uint32_t>(error ? error->code() : 0);
    if (code == 0 && response.status() == AECPStatus::Success) return true;
    const std::string reason = code != 0 ? formatted("error 0x%08x", code)
                                         : formatted("message status 0x%02hhx", std::to_underlying(response.status()));
    logDefault("Failed to read descriptor type 0x%04hx id 0x%04hx of configuration 0x%04hx from entity 0x%016" PRIx64
               " with %s\n",
               std::to_underlying(read.target.type), read.target.index, read.configuration, entityID_, reason.c_str());
    return false;
  }

  // False if the pass cannot go on.
  bool process(const Read& read, const AVB17221AECPAEMMessage& response) {
    const bool isEntity = read.target.type == DescriptorType::Entity;
    const Bytes descriptor =
        aem::decode<aem::Descriptor>(response.commandSpecificData()).value_or(aem::Descriptor()).descriptor;
    const auto header = aem::decode<aem::Target>(descriptor);
    if (!header && !isEntity) return true;

    const bool isWhole = !isEntity || descriptor.size() >= AVB17221AEMEntity::kLength;
    if (isWhole && header && header->type == read.target.type && read.object->updateWithDescriptorData(descriptor)) {
      return queueChildren(read);
    }
    logUnparsable(read.target.type, header ? header->type : read.target.type);
    return !isEntity;
  }

  bool queueChildren(const Read& read) {
    const std::vector<Children> lists = childrenNamedBy(*read.object);
    if (!makeRoomFor(lists)) {
      logDefault("Entity 0x%016" PRIx64 " names more descriptors than a model can hold\n", entityID_);
      return false;
    }
    const bool isConfiguration = read.target.type == DescriptorType::Configuration;
    const std::uint16_t configuration = isConfiguration ? read.object->descriptorIndex() : read.configuration;
    for (const Children& list : lists) queueList(read.object, list, configuration);
    return true;
  }

  std::vector<Children> childrenNamedBy(const Object& container) const {
    if (const auto* configuration = dynamic_cast<const AVB17221AEMConfiguration*>(&container)) {
      return childrenCountedBy(*configuration);
    }
    const auto* entity = dynamic_cast<const AVB17221AEMEntity*>(&container);
    std::vector<Children> lists;
    for (const auto* row : container.childFields()) {
      const auto range = entity ? ChildRange{.count = entity->configurationsCount()} : row->range(container);
      if (range) lists.push_back({row, *range});
    }
    // A stream port holds the controls of every port before its own lists, but its controls are read last.
    if (dynamic_cast<const AVB17221AEMStreamPort*>(&container)) {
      const auto controls = std::ranges::find(lists, DescriptorType::Control,
                                              [](const Children& list) { return list.row->fixedChildType(); });
      if (controls != lists.end()) std::ranges::rotate(controls, controls + 1, lists.end());
    }
    return lists;
  }

  std::vector<Children> childrenCountedBy(const AVB17221AEMConfiguration& configuration) const {
    const auto rows = configuration.childFields();
    std::vector<Children> lists;
    for (const auto& entry : configuration.descriptorCounts()) {
      const DescriptorType type = entry.descriptorType();
      if (const auto row = std::ranges::find(rows, type, &field::ChildField::fixedChildType); row != rows.end()) {
        lists.push_back({*row, {.count = entry.count()}});
      } else if (std::to_underlying(type) < kDescriptorTypeCount || type == DescriptorType::Invalid) {
        logDefault(
            "Configuration 0x%04hx descriptor counts has a descriptor with an unsupported type (0x%04hx) for entity "
            "0x%016" PRIx64 ".\n",
            configuration.descriptorIndex(), std::to_underlying(type), entityID_);
      }
    }
    return lists;
  }

  // The counts are the peer's say-so: they are checked before anything is made for them.
  bool makeRoomFor(const std::vector<Children>& lists) {
    for (const Children& list : lists) {
      if (std::size_t{list.range.base} + list.range.count > kIndexCount) return false;
      descriptorCount_ += list.range.count;
    }
    return descriptorCount_ <= AVB17221AEMEntityEnumerator::kMaximumDescriptors;
  }

  // An empty list too is handed over in its turn, as it may replace one of the same type named before it.
  void queueList(const std::shared_ptr<Object>& container, const Children& list, std::uint16_t configuration) {
    waiting_.push({.container = container,
                   .row = list.row,
                   .type = list.row->childType(*container),
                   .range = list.range,
                   .configuration = configuration});
  }

  const std::uint64_t entityID_;
  const List<AVBMACAddress> addresses_;
  const std::shared_ptr<AVB17221AECPInterface> service_;
  const std::uint64_t controllerEntityID_;
  const std::size_t window_;

  Fifo<Pending> waiting_;  // Never sent once the pass has failed.
  std::size_t inFlight_ = 0;
  std::size_t descriptorCount_ = 1;
  bool failed_ = false;
  Semaphore ended_;
};

}  // namespace

std::shared_ptr<AVB17221AEMEntity> AVB17221AEMEntity::entityWithAVBEntity(
    const std::shared_ptr<AVB17221Entity>& entity, const std::shared_ptr<AVBInterface>& interface,
    std::uint64_t controllerEntityID) {
  return AVB17221AEMEntityEnumerator::enumerateEntity(entity, interface, controllerEntityID);
}

std::shared_ptr<AVB17221AEMEntity> AVB17221AEMEntityEnumerator::enumerateEntity(std::shared_ptr<AVB17221Entity> entity,
                                                                                std::shared_ptr<AVBInterface> interface,
                                                                                std::uint64_t controllerEntityID) {
  const auto enumerator = create(std::move(entity), std::move(interface), controllerEntityID);
  return enumerator ? enumerator->enumerate() : nullptr;
}

std::optional<AVB17221AEMEntityEnumerator> AVB17221AEMEntityEnumerator::create(std::shared_ptr<AVB17221Entity> entity,
                                                                               std::shared_ptr<AVBInterface> interface,
                                                                               std::uint64_t controllerEntityID) {
  if (!entity || !interface) return std::nullopt;
  return AVB17221AEMEntityEnumerator(std::move(entity), std::move(interface), controllerEntityID);
}

std::shared_ptr<AVB17221AEMEntity> AVB17221AEMEntityEnumerator::enumerate() const {
  const auto service = interface_->aecp();
  if (entity_->macAddresses().empty() || !service || !service->mayAwaitResponse("enumerate")) return nullptr;
  const auto read = [this](std::size_t window) {
    return Pass(*entity_, *interface_, controllerEntityID_, window).run();
  };

  if (auto model = read(kFastWindow)) return model;
  logDefault("Entity 0x%016" PRIx64 " fast enumeartion failed, falling back to slow enumeration\n",
             entity_->entityID());
  if (auto model = read(kSlowWindow)) return model;
  logDefault("Entity 0x%016" PRIx64 " slow enumeartion failed\n", entity_->entityID());
  return nullptr;
}

}  // namespace kelvane
