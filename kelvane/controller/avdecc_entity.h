#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "kelvane/controller/aem_commands.h"
#include "kelvane/interface/interface.h"
#include "kelvane/platform/managed.h"
#include "kelvane/platform/observable.h"
#include "kelvane/protocol/acmp_message.h"
#include "kelvane/protocol/entity.h"

namespace kelvane {

class AVB17221AEMMemoryObject;
class AVBAVDECCController;
class CommandWindow;

/// An entity as it is seen on one interface.
class AVBAVDECCEntityInterface {
 public:
  AVBAVDECCEntityInterface() = default;
  AVBAVDECCEntityInterface(std::shared_ptr<AVB17221Entity> entity, std::weak_ptr<AVBInterface> interface)
      : entity_(std::move(entity)), interface_(std::move(interface)) {}

  /// The ADP record.
  const std::shared_ptr<AVB17221Entity>& entity() const { return entity_; }
  void setEntity(std::shared_ptr<AVB17221Entity> entity) { entity_ = std::move(entity); }

  /// Not owned: null once the controller has let it go.
  std::shared_ptr<AVBInterface> interface() const { return interface_.lock(); }
  void setInterface(std::weak_ptr<AVBInterface> interface) { interface_ = std::move(interface); }

  /// Whether this is that interface's pair, be the interface gone or not.
  bool isOn(const std::weak_ptr<AVBInterface>& interface) const {
    return !interface_.owner_before(interface) && !interface.owner_before(interface_);
  }

  bool operator==(const AVBAVDECCEntityInterface& other) const {
    return entity_ == other.entity_ && isOn(other.interface_);
  }

 private:
  std::shared_ptr<AVB17221Entity> entity_;
  std::weak_ptr<AVBInterface> interface_;
};

/// A controller's handle on one entity: where it is seen, its cached model, and every command to it. The AEM commands
/// are those of `AEMCommands`.
///
///     auto entity = controller->entityForEntityID(id);
///     entity->makeFirstInterfaceActive();
///     entity->enumerate();
///     if (entity->acquire()) entity->setAudioUnitWithIndex(0, AVB17221AEMSamplingRate(96000), handler);
///
/// Commands go through the active interface, which a new handle does not have. At most eight AECP and eight ACMP
/// commands are in flight; further ones wait in order. A handle may outlive its controller and its interfaces, and then
/// sends nothing.
///
/// Any thread may use a handle and observe its properties. The operations that are said to block wait for the AECP
/// service's callbacks queue, so from a completion handler they fail at once, with an error, and change nothing.
class AVBAVDECCEntity : public Managed, public Observable, public AEMCommands {
 public:
  using ACMPHandler = CompletionHandler<AVB17221ACMPMessage>;

  /// Given an error of code 0 and the data, or else the reason and null.
  using MemoryHandler = std::function<void(const std::optional<Error>& error, const std::shared_ptr<Bytes>& data)>;

  /// A class of handle, as a value.
  using Factory = std::function<std::shared_ptr<AVBAVDECCEntity>(const std::shared_ptr<AVB17221Entity>& entity,
                                                                 const std::shared_ptr<AVBInterface>& interface)>;

  /// The most bytes that one command reads from an entity's memory.
  static constexpr std::size_t kMaximumMemoryChunk = 502;

  /// Null without a record or an interface.
  template <std::derived_from<AVBAVDECCEntity> T = AVBAVDECCEntity, class... Arguments>
  static std::shared_ptr<T> create(Arguments&&... arguments) {
    return make<T>(std::forward<Arguments>(arguments)...);
  }

  template <std::derived_from<AVBAVDECCEntity> T>
  static Factory factory() {
    return [](const auto& entity, const auto& interface) { return create<T>(entity, interface); };
  }

  AVBAVDECCEntity(Key key, const std::shared_ptr<AVB17221Entity>& entity,
                  const std::shared_ptr<AVBInterface>& interface);

  /// Not owned. Its entity ID goes into every command.
  std::shared_ptr<AVBAVDECCController> entityController() const { return get(controller_).lock(); }
  void setEntityController(std::weak_ptr<AVBAVDECCController> controller) { set(controller_, std::move(controller)); }

  // Interfaces

  /// In order of arrival, one for each interface. Setting them keeps the active interface if it is among them.
  List<AVBAVDECCEntityInterface> interfaces() const { return get(interfaces_); }
  void setInterfaces(List<AVBAVDECCEntityInterface> interfaces);

  /// The ADP record seen on `interface`, or null.
  std::shared_ptr<AVB17221Entity> entityForInterface(const std::shared_ptr<AVBInterface>& interface) const;

  /// False, with nothing changed, if the entity is known on that interface already.
  bool addEntity(const std::shared_ptr<AVB17221Entity>& entity, const std::shared_ptr<AVBInterface>& interface);

  /// If it was the active one, the next takes over. Waits for `controllerQueue`.
  void removeInterface(const std::shared_ptr<AVBInterface>& interface);

  /// The halves of the active pair, or null. Setting either chooses its pair, and none if it has none.
  std::shared_ptr<AVBInterface> activeInterface() const { return activePair().interface(); }
  void setActiveInterface(const std::shared_ptr<AVBInterface>& interface);
  std::shared_ptr<AVB17221Entity> activeEntity() const { return activePair().entity(); }
  void setActiveEntity(const std::shared_ptr<AVB17221Entity>& entity);

  /// False if there is none, or it is active already.
  bool makeFirstInterfaceActive();
  /// False, with nothing changed, if the entity is not known on `interface`.
  bool makeInterfaceActive(const std::shared_ptr<AVBInterface>& interface);
  /// The first follows the last, and none. False if there is no interface.
  bool makeNextInterfaceActive();

  // The model

  /// From the last enumeration; null before the first and after one that failed.
  std::shared_ptr<AVB17221AEMEntity> entityModel() const { return get(entityModel_); }
  void setEntityModel(std::shared_ptr<AVB17221AEMEntity> model) { set(entityModel_, std::move(model)); }

  /// Reads the whole model, and blocks meanwhile. Does nothing without an active interface. If the model cannot be
  /// read, the handle has none afterwards.
  void enumerate();
  void enumerateIfNecessary();

  // Acquisition. It is counted: only the first `acquire` and the last `relinquish` send a command. Both block, and
  // both fail without a model.

  bool acquire();
  /// True also if the entity does not answer, or the service has gone; `isAcquired` then stays as it was.
  bool relinquish();

  std::int32_t acquireCount() const { return get(acquireCount_); }
  void setAcquireCount(std::int32_t count) { set(acquireCount_, count); }
  bool isAcquired() const { return get(acquired_); }
  void setAcquired(bool acquired) { set(acquired_, acquired); }

  // What the entity's notifications last said of its owner.
  bool acquiredByAnotherController() const { return get(acquiredByAnotherController_); }
  void setAcquiredByAnotherController(bool acquired) { set(acquiredByAnotherController_, acquired); }
  std::uint64_t acquiredControllerEntityID() const { return get(acquiredControllerEntityID_); }
  void setAcquiredControllerEntityID(std::uint64_t entityID) { set(acquiredControllerEntityID_, entityID); }

  /// For subclasses; this class neither reads nor sets it.
  bool isConnected() const { return get(connected_); }
  void setConnected(bool connected) { set(connected_, connected); }

  // Sending. Every command operation returns at once. True means that its handler, which may be empty, will be called
  // exactly once, with what the service delivers; false that nothing was sent, and it will not be called.

  /// Sends a copy of `message` as it is, to the first MAC address of the active record.
  bool sendAECPMessage(const AVB17221AECPMessage& message, CompletionHandler<AVB17221AECPMessage> handler);
  bool sendACMPMessage(const AVB17221ACMPMessage& message, ACMPHandler handler);

  // Connections. This entity is named by its ADP entity ID, so it need not have been enumerated.

  bool getInputStreamStateWithUniqueIndex(std::uint16_t index, ACMPHandler handler);
  bool getOutputStreamStateWithUniqueIndex(std::uint16_t index, ACMPHandler handler);
  bool getOutputStreamConnectionWithUniqueIndex(std::uint16_t index, std::uint16_t connectionIndex,
                                                ACMPHandler handler);

  bool connectInputStreamWithUniqueIndex(std::uint16_t index, std::uint64_t talkerEntityID,
                                         std::uint16_t talkerUniqueID, bool streamingWait, bool classB,
                                         ACMPHandler handler);
  bool disconnectInputStreamWithUniqueIndex(std::uint16_t index, std::uint64_t talkerEntityID,
                                            std::uint16_t talkerUniqueID, ACMPHandler handler);

  /// These two address this entity as the talker; the listener is not told.
  bool connectOutputStreamWithUniqueIndex(std::uint16_t index, std::uint64_t listenerEntityID,
                                          std::uint16_t listenerUniqueID, bool streamingWait, bool classB,
                                          ACMPHandler handler);
  bool disconnectOutputStreamWithUniqueIndex(std::uint16_t index, std::uint64_t listenerEntityID,
                                             std::uint16_t listenerUniqueID, ACMPHandler handler);

  /// These two address any listener that the active interface reaches.
  bool connectListenerEntityID(std::uint64_t listenerEntityID, std::uint16_t listenerUniqueID,
                               std::uint64_t talkerEntityID, std::uint16_t talkerUniqueID, bool streamingWait,
                               bool classB, ACMPHandler handler);
  bool disconnectListenerEntityID(std::uint64_t listenerEntityID, std::uint16_t listenerUniqueID,
                                  std::uint64_t talkerEntityID, std::uint16_t talkerUniqueID, ACMPHandler handler);

  // Memory. These return at once, and `completion` is called exactly once, later. Its error is the service's, the
  // entity's status, `BadArgument` for a range that wraps, or `KSReturn::Error` if a command could not be queued or
  // its response is not the block that was asked for.

  /// Appends to `data` (to new bytes if it is null), where what has been read stays after a failure. Leave it alone
  /// until the completion.
  void addressAccessReadAtAddress(std::uint64_t address, std::uint64_t length, std::shared_ptr<Bytes> data,
                                  MemoryHandler completion);
  void readMemoryObject(const AVB17221AEMMemoryObject& object, MemoryHandler completion);

  // Reads that pass the cached model by. They block.

  /// Returns after `handler` has run; at once, without calling it, if the command could not be queued or the caller is
  /// on the queue that would deliver the response.
  void directReadDescriptorOfType(DescriptorType type, std::uint16_t index, std::uint16_t configuration,
                                  const Handler& handler);

  /// The descriptor in a READ_DESCRIPTOR response, borrowed from it; nothing if it has fewer than `length` bytes.
  static std::optional<ByteView> descriptorFieldsFromAEMResponse(const AVB17221AECPAEMMessage& response,
                                                                 std::uint16_t length);

  /// 0 when that cannot be told.
  std::uint16_t numberOfAVBInterfacesFromConfigurationID(std::uint16_t configuration);

  /// Whether an AVB_INTERFACE of the entity is the gPTP link partner of the active interface.
  bool localInterfaceMatchesRemoteInterfaceDescriptorWithID(std::uint16_t index, std::uint16_t configuration);
  bool localInterfaceMatchesRemoteInterfaceObject(const std::shared_ptr<AVB17221AEMAVBInterface>& object) const;

  /// Whether any of them is.
  bool isDirectlyConnected();

  // Queues

  /// Serialises acquisition, interface removal and a subclass's own exchanges with the entity.
  // NOLINTNEXTLINE(bugprone-unchecked-optional-access): startUp sets it before the object is handed out.
  const Queue& controllerQueue() const { return *controllerQueue_; }
  /// Serialises the counting of acquisitions.
  // NOLINTNEXTLINE(bugprone-unchecked-optional-access): startUp sets it before the object is handed out.
  const Queue& acquireQueue() const { return *acquireQueue_; }
  // Where commands wait for a slot and are handed to their service.
  const Queue& aecpQueue() const;
  const Queue& acmpQueue() const;

 protected:
  /// One end of a connection.
  struct StreamEnd {
    std::uint64_t entityID = 0;
    std::uint16_t uniqueID = 0;
  };

  bool startUp() override;

  /// The ID under which the entity was discovered, whatever its model says.
  std::uint64_t advertisedEntityID() const { return entityID_; }

  std::shared_ptr<AVB17221AEMEntity> commandedModel() const override { return entityModel(); }
  bool sendAEMCommand(AEMCommandType type, Bytes payload, Handler handler) override;

  /// The same by the same road, but for `targetEntityID` if one is given.
  bool sendAEMCommandTo(std::optional<std::uint64_t> targetEntityID, AEMCommandType type, Bytes payload,
                        Handler handler);

  /// A command from this handle's controller; nothing once that has gone.
  std::optional<AVB17221ACMPMessage> acmpCommand(ACMPMessageType type, StreamEnd listener, StreamEnd talker,
                                                 ACMPFlags flags = ACMPFlags::None) const;
  static ACMPFlags connectionFlags(bool streamingWait, bool classB);

 private:
  /// What a command needs of the active pair and the controller, taken at one moment.
  struct Route {
    std::shared_ptr<AVBInterface> interface;
    std::shared_ptr<AVB17221Entity> entity;
    std::uint64_t controllerEntityID;
  };

  struct DirectRead {
    bool answered = false;
    Bytes descriptor;  ///< Empty unless the read succeeded, with enough bytes.
  };

  AVBAVDECCEntityInterface activePair() const;
  bool activate(auto choose);
  std::optional<Route> route() const;
  bool send(const Route& route, std::unique_ptr<AVB17221AECPMessage> message,
            CompletionHandler<AVB17221AECPMessage> handler);
  bool sendAddressed(std::optional<std::uint64_t> targetEntityID, std::unique_ptr<AVB17221AECPMessage> message,
                     CompletionHandler<AVB17221AECPMessage> handler);
  bool sendACMPCommand(const std::optional<AVB17221ACMPMessage>& command, ACMPHandler handler);
  StreamEnd ownStream(std::uint16_t index) const;

  /// False, with an error that names `operation`, on the queue that would deliver the response.
  bool mayAwaitResponse(const char* operation) const;
  bool exchangeAcquisition(bool release);
  bool didAnswerAcquisition(bool release, const std::optional<Error>& error, const AVB17221AECPAEMMessage& message);

  void readChunk(std::uint64_t address, std::uint64_t length, std::shared_ptr<Bytes> data, MemoryHandler completion);
  static void failLater(KSReturn reason, MemoryHandler completion);
  void readDirectly(DescriptorType type, std::uint16_t index, std::uint16_t configuration, const Handler& handler,
                    const char* operation);
  DirectRead readDescriptor(DescriptorType type, std::uint16_t index, std::uint16_t configuration,
                            std::uint16_t minimumLength, const char* methodName);
  /// Nothing if the entity does not answer.
  std::optional<bool> probeInterface(std::uint16_t index, std::uint16_t configuration);
  bool isLinkPartner(std::uint16_t index);
  void logReadDescriptorFailureOfType(DescriptorType type, AECPStatus status, const char* methodName) const;

  // Written only while starting up.
  std::uint64_t entityID_ = 0;
  std::optional<Queue> controllerQueue_;
  std::optional<Queue> acquireQueue_;
  std::shared_ptr<CommandWindow> aecpLimiter_;
  std::shared_ptr<CommandWindow> acmpLimiter_;

  // Guarded by `Observable`.
  List<AVBAVDECCEntityInterface> interfaces_;
  std::optional<std::size_t> active_;  // A position in `interfaces_`.
  std::shared_ptr<AVB17221AEMEntity> entityModel_;
  std::weak_ptr<AVBAVDECCController> controller_;
  std::int32_t acquireCount_ = 0;
  bool acquired_ = false;
  bool connected_ = false;
  bool acquiredByAnotherController_ = false;
  std::uint64_t acquiredControllerEntityID_ = 0;
};

}  // namespace kelvane
