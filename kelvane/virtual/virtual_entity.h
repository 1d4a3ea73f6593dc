#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "kelvane/interface/interface_delegate.h"
#include "kelvane/interface/msrp_listener.h"
#include "kelvane/interface/msrp_talker.h"
#include "kelvane/model/controls/control_value.h"
#include "kelvane/model/core/entity.h"
#include "kelvane/platform/managed.h"
#include "kelvane/platform/observable.h"
#include "kelvane/platform/time_sync.h"
#include "kelvane/protocol/acmp_interface.h"
#include "kelvane/protocol/aecp_interface.h"
#include "kelvane/protocol/entity.h"
#include "kelvane/virtual/in_progress.h"
#include "kelvane/virtual/unimplemented_commands.h"
#include "kelvane/virtual/virtual_stream.h"

namespace kelvane {

class AVB17221AEMSensorCluster;
class AVB17221AEMVideoAspectRatio;
class AVB17221AEMVideoCluster;
class AVB17221AEMVideoFormatSpecific;
class AVB17221AEMVideoSize;
struct AVBVirtualEntityImpl;

/// An AVDECC entity that lives in this process: it advertises a model on one interface and answers controllers, as a
/// talker and as a listener.
///
/// This class answers from the model alone and declines most changes. Override the hooks to accept them:
///
///     class Mixer : public AVBVirtualEntity {
///      public:
///       using AVBVirtualEntity::AVBVirtualEntity;
///       AECPStatus setControl(AVB17221AEMControl& control, const ControlValues& values) override { ... }
///     };
///     auto mixer = AVBVirtualEntity::create<Mixer>(model, interface);
///     mixer->publishEntity();
///
/// Any thread may call the operations and use the properties; a subclass's constructor may use only the properties.
class AVBVirtualEntity : public Managed,
                         public Observable,
                         public UnimplementedAEMCommands,
                         public CNClockClient,
                         public AVBMSRPListenerClient,
                         public AVBMSRPTalkerClient,
                         public AVB17221EntityPublisher,
                         public AVBInterfaceDelegate,
                         public AVB17221ACMPClient,
                         public AVB17221AECPClient {
 public:
  using AECPService = std::shared_ptr<AVB17221AECPInterface>;
  using ACMPService = std::shared_ptr<AVB17221ACMPInterface>;
  using CounterBlock = std::span<std::uint32_t, 32>;

  /// Null without a model or an interface.
  template <std::derived_from<AVBVirtualEntity> T = AVBVirtualEntity, class... Arguments>
  static std::shared_ptr<T> create(Arguments&&... arguments) {
    return make<T>(std::forward<Arguments>(arguments)...);
  }

  /// Copies `model`. The caller keeps `interface` alive.
  AVBVirtualEntity(Key key, const std::shared_ptr<const AVB17221AEMEntity>& model,
                   const std::shared_ptr<AVBInterface>& interface);
  AVBVirtualEntity() = delete;
  ~AVBVirtualEntity() override;

  /// Advertises the entity and begins to answer. False if it is published already, its entity ID is taken, or a
  /// service is missing. From now on the interface holds the entity: to end it, unpublish it.
  bool publishEntity();

  /// Departs, and ends every connection and reservation. Acquisition, lock and registered controllers remain.
  void unpublishEntity();

  /// The entity's own copy, which commands change.
  const std::shared_ptr<AVB17221AEMEntity>& entityModel() const { return entityModel_; }

  /// Not owned.
  std::shared_ptr<AVBInterface> interface() const { return interface_.lock(); }

  bool isPublished() const { return get(published_); }
  void setPublished(bool published) { set(published_, published); }

  /// The ADP record, which must not be null.
  std::shared_ptr<AVB17221Entity> publishedEntity() const { return get(publishedEntity_); }
  void setPublishedEntity(std::shared_ptr<AVB17221Entity> record) { set(publishedEntity_, std::move(record)); }

  virtual Plist debugInfoDictionary() const;

  // Acquisition and locking. The handlers go through these accessors, so a subclass may keep the state elsewhere. An
  // entity ID is 0 at first, and `AVBNullEUI64` once its controller has let go.

  virtual bool isAcquired() const { return get(acquired_); }
  virtual void setAcquired(bool acquired) { set(acquired_, acquired); }
  virtual std::uint64_t acquiredControllerEntityID() const { return get(ownerEntityID_); }
  virtual void setAcquiredControllerEntityID(std::uint64_t entityID) { set(ownerEntityID_, entityID); }
  virtual std::optional<AVBMACAddress> acquiredControllerMACAddress() const { return get(ownerAddress_); }
  virtual void setAcquiredControllerMACAddress(std::optional<AVBMACAddress> address) {
    set(ownerAddress_, std::move(address));
  }
  virtual bool isPersistentlyAcquired() const { return get(persistent_); }
  virtual void setPersistentlyAcquired(bool persistent) { set(persistent_, persistent); }
  virtual bool isLocked() const { return get(locked_); }
  virtual void setLocked(bool locked) { set(locked_, locked); }
  virtual std::uint64_t lockedControllerEntityID() const { return get(lockerEntityID_); }
  virtual void setLockedControllerEntityID(std::uint64_t entityID) { set(lockerEntityID_, entityID); }

  /// Whether the controller may change the entity: it has acquired or locked it, or nobody has.
  virtual bool allowCommandsFromController(std::uint64_t controllerEntityID) const;

  /// Acquires the entity for a controller, telling nobody. False if it is acquired already.
  bool localAcquireEntityWithControllerEntityID(std::uint64_t controllerEntityID, std::optional<AVBMACAddress> address);

  // Streams, by unique ID. One is created when it is first asked for; null if the factory gives none. Removing a
  // stream withdraws nothing that it has reserved.

  std::shared_ptr<AVBVirtualStream> inputStreamForUniqueID(std::uint16_t uniqueID);
  std::shared_ptr<AVBVirtualStream> outputStreamForUniqueID(std::uint16_t uniqueID);
  bool hasInputStreamForUniqueID(std::uint16_t uniqueID) const;
  bool hasOutputStreamForUniqueID(std::uint16_t uniqueID) const;
  void removeInputStreamForUniqueID(std::uint16_t uniqueID);
  void removeOutputStreamForUniqueID(std::uint16_t uniqueID);

  /// The factories. They run on the streams queue, and must not ask for a stream themselves.
  virtual std::shared_ptr<AVBVirtualStream> createInputStreamForUniqueID(std::uint16_t uniqueID);
  virtual std::shared_ptr<AVBVirtualStream> createOutputStreamForUniqueID(std::uint16_t uniqueID);

  // What the device has to say of its own accord. A request asks the owner, or without one every registered
  // controller, to send the command; a notification tells them all of a change. Neither looks at the model.

  void requestSetAudioUnit(std::uint16_t index, const AVB17221AEMSamplingRate& samplingRate);
  void requestSetVideoCluster(std::uint16_t index, const AVB17221AEMSamplingRate& frameRate);
  void requestSetClockDomain(std::uint16_t index, std::uint16_t clockSourceIndex);
  void requestSetObjectOfType(DescriptorType type, std::uint16_t index, std::uint16_t configuration,
                              const OptionalString& name, std::uint16_t nameIndex);
  void requestChangeConfigurationTo(std::uint16_t configuration);
  void notifySetObjectOfType(DescriptorType type, std::uint16_t index, std::uint16_t configuration,
                             const OptionalString& name, std::uint16_t nameIndex);
  void notifySetControl(const AVB17221AEMControl& control, ByteView valueData);

  /// Sends `response`, as unsolicited, to the owner and the registered controllers. If it answers a command, the
  /// controller that sent the command is left out.
  void sendUnsolicitedResponse(const AVB17221AECPAEMMessage& response, bool isCommandResponse);

  // Hooks. A hook's status becomes the response's, and the model changes only after `Success`. Unless stated they
  // answer `NotSupported`. They run one at a time on the aecp queue and may block, which delays later commands.

  virtual AECPStatus setConfigurationTo(std::uint16_t configuration);

  /// `BadArguments` for a format that is not offered; otherwise leaves it to the virtual stream, if there is one.
  virtual AECPStatus setStream(AVB17221AEMStream& stream, const AVB17221AEMStreamFormat& format);

  virtual AECPStatus setVideoClusterFormatSpecific(AVB17221AEMVideoCluster& cluster,
                                                   const AVB17221AEMVideoFormatSpecific& formatSpecific,
                                                   const AVB17221AEMVideoAspectRatio& aspectRatio,
                                                   std::uint16_t colorSpace, const AVB17221AEMVideoSize& size);

  /// These two set the virtual stream's `streamingWait` and call its own hook. Stops run side by side, off the queue.
  virtual AECPStatus startStream(AVB17221AEMStream& stream);
  virtual AECPStatus stopStream(AVB17221AEMStream& stream);

  /// These four fill in the zeroed counters and their mask, both in network byte order.
  virtual AECPStatus getEntityCounters(CounterBlock counters, std::uint32_t& validFlags);
  virtual AECPStatus getAVBInterface(AVB17221AEMAVBInterface& avbInterface, CounterBlock counters,
                                     std::uint32_t& validFlags);
  virtual AECPStatus getClockSource(AVB17221AEMClockSource& source, CounterBlock counters, std::uint32_t& validFlags);
  virtual AECPStatus getStream(AVB17221AEMStream& stream, CounterBlock counters, std::uint32_t& validFlags);

  virtual AECPStatus setObjectOfType(DescriptorType type, std::uint16_t index, std::uint16_t configuration,
                                     const std::string& name, std::uint16_t nameIndex);

  /// Succeeds if the model supports association IDs.
  virtual AECPStatus setAssociationID(std::uint64_t associationID);

  /// The rate or the source is one that the descriptor offers.
  virtual AECPStatus setAudioUnit(AVB17221AEMAudioUnit& unit, const AVB17221AEMSamplingRate& rate);
  virtual AECPStatus setVideoClusterSamplingRate(AVB17221AEMVideoCluster& cluster, const AVB17221AEMSamplingRate& rate);
  virtual AECPStatus setSensorCluster(AVB17221AEMSensorCluster& cluster, const AVB17221AEMSamplingRate& rate);
  virtual AECPStatus setClockDomain(AVB17221AEMClockDomain& domain, std::uint16_t clockSourceIndex);

  /// Nothing has checked `values` against the control's range or options.
  virtual AECPStatus setControl(AVB17221AEMControl& control, const ControlValues& values);

  /// A chance to bring the control's value up to date before GET_CONTROL reads it. Succeeds.
  virtual AECPStatus updateControlValues(AVB17221AEMControl& control);

  /// The descriptor need not exist.
  virtual AECPStatus startOperation(std::uint16_t operationType, DescriptorType type, std::uint16_t index,
                                    std::uint16_t& operationID);

  /// These two serve reads of the current configuration's memory objects. No TLV of a command is processed unless all
  /// are supported.
  virtual bool supportsAddressAccessTLV(const AVB17221AECPAddressAccessTLV& tlv);
  virtual AECPStatus processAddressAccessTLV(const AVB17221AECPAddressAccessTLV& tlv,
                                             std::optional<AVB17221AECPAddressAccessTLV>& responseTLV);

  // Handlers, for a subclass that wants a whole command for itself; the rest are in `UnimplementedAEMCommands`. They
  // run on the aecp queue. The successful response to a change also goes to the other controllers.

  virtual Response handleAcquireEntityCommand(const Command& command, const AECPService& service);
  virtual Response handleLockEntityCommand(const Command& command);
  virtual Response handleEntityAvailableCommand(const Command& command);
  virtual Response handleReadDescriptorCommand(const Command& command);
  virtual Response handleSetConfigurationCommand(const Command& command, const AECPService& service);
  virtual Response handleGetConfigurationCommand(const Command& command);
  virtual Response handleSetStreamFormatCommand(const Command& command, const AECPService& service);
  virtual Response handleGetStreamFormatCommand(const Command& command);
  virtual Response handleSetVideoFormatCommand(const Command& command);
  virtual Response handleGetVideoFormatCommand(const Command& command);
  // NOLINTBEGIN(bugprone-virtual-near-miss): getters, not the setters that `UnimplementedAEMCommands` declines.
  virtual Response handleGetSensorFormatCommand(const Command& command);
  virtual Response handleGetStreamInfoCommand(const Command& command);
  // NOLINTEND(bugprone-virtual-near-miss)
  virtual Response handleSetNameCommand(const Command& command);
  virtual Response handleGetNameCommand(const Command& command);
  virtual Response handleSetAssociationIDCommand(const Command& command);
  virtual Response handleGetAssociationIDCommand(const Command& command);
  virtual Response handleSetSamplingRateCommand(const Command& command);
  virtual Response handleGetSamplingRateCommand(const Command& command);
  virtual Response handleSetClockSourceCommand(const Command& command);
  virtual Response handleGetClockSourceCommand(const Command& command);
  virtual Response handleSetControlCommand(const Command& command, const AECPService& service);
  virtual Response handleGetControlCommand(const Command& command);
  virtual Response handleStartStreamingCommand(const Command& command);
  virtual Response handleStopStreamingCommand(const Command& command, const AECPService& service);
  virtual Response handleRegisterUnsolicitedNotificationCommand(const Command& command);
  virtual Response handleDeregisterUnsolicitedNotfiicationCommand(const Command& command);
  virtual Response handleGetAVBInfoCommand(const Command& command);
  virtual Response handleGetASPathCommand(const Command& command);
  virtual Response handleGetCountersCommand(const Command& command);
  virtual Response handleStartOperationCommand(const Command& command, const AECPService& service);

 protected:
  bool startUp() override;
  void shutDown() override;

 private:
  friend InProgressGuard;

  // What the services report, through the bases. None of these waits for a command or a hook.

  bool AECPDidReceiveCommand(const AVB17221AECPMessage& command, const AECPService& service) override;
  bool AECPDidReceiveResponse(const AVB17221AECPMessage&, const AECPService&) override { return false; }
  bool ACMPDidReceiveCommand(const AVB17221ACMPMessage& command, const ACMPService& service) override;
  bool ACMPDidReceiveResponse(const AVB17221ACMPMessage&, const ACMPService&) override { return false; }

  void didEndClockGrandmasterChangeForClock(CNgPTPDomain& clock) override;
  void didUpdateProperites(std::uint32_t changedProperties) override;

  using AVBMSRPListenerClient::didDeregisterListenerStreamID;
  using AVBMSRPListenerClient::didRegisterListenerStreamID;
  void didRegisterListenerStreamID(std::uint64_t streamID, AVBMSRPListenerDeclaration event,
                                   const std::shared_ptr<AVBInterface>& source) override;
  void didDeregisterListenerStreamID(std::uint64_t streamID, const std::shared_ptr<AVBInterface>& source) override;
  void didRegisterTalkerAttribute(const AVBMSRPTalkerAttribute& attribute,
                                  const std::shared_ptr<AVBMSRPTalker>& talker) override;
  void didDeregisterTalkerStreamID(std::uint64_t streamID, const std::shared_ptr<AVBMSRPTalker>& talker) override;

  // A published entity attaches itself to each service that the interface creates anew.
  void didAddEntityDiscovery(const std::shared_ptr<AVB17221EntityDiscovery>& service,
                             const std::shared_ptr<AVBInterface>&) override;
  void didAddAECP(const AECPService& service, const std::shared_ptr<AVBInterface>&) override;
  void didAddACMP(const ACMPService& service, const std::shared_ptr<AVBInterface>&) override;
  void didAddMSRPListener(const std::shared_ptr<AVBMSRPListener>& service,
                          const std::shared_ptr<AVBInterface>&) override;
  void didAddMSRPTalker(const std::shared_ptr<AVBMSRPTalker>& service, const std::shared_ptr<AVBInterface>&) override;

  /// Send `response` as IN_PROGRESS, in 120 ms or now, and again every 120 ms until `sent` is true. An
  /// `InProgressGuard` does the same, and makes sure that none of them follows the final response.
  void scheduleInProgressResponse(const AVB17221AECPAEMMessage& response, const std::shared_ptr<AVBMutableBool>& sent,
                                  const AECPService& service);
  void sendInProgressResponse(const AVB17221AECPAEMMessage& response, const std::shared_ptr<AVBMutableBool>& sent,
                              const AECPService& service);

  bool attach(AVBInterface& interface);
  void detach();
  bool advertise(const AVB17221EntityDiscovery& discovery);
  void reattach(Task work);
  void advertiseAssociationID();

  void dispatch(const AVB17221AECPMessage& command, const AECPService& service);
  void dispatchAEM(const Command& command, const AECPService& service);
  AVB17221AECPAddressAccessMessage accessAddresses(const AVB17221AECPAddressAccessMessage& command);
  bool probeOwner(const Command& command, const AECPService& service, std::uint64_t owner,
                  const std::optional<AVBMACAddress>& ownerAddress);
  void deliverUnsolicited(AVB17221AECPAEMMessage notification, bool isCommandResponse);

  const std::shared_ptr<AVB17221AEMEntity> entityModel_;
  const std::weak_ptr<AVBInterface> interface_;

  // Written only while starting up.
  std::unique_ptr<AVBVirtualEntityImpl> state_;
  std::string linkLayerPort_;  // The name of the interface on which one was asked for.

  // Guarded by `Observable`. Whatever involves several of them takes its turn on the persistent queue.
  std::shared_ptr<AVB17221Entity> publishedEntity_;
  bool published_ = false;
  bool acquired_ = false;
  std::uint64_t ownerEntityID_ = 0;
  std::optional<AVBMACAddress> ownerAddress_;
  bool persistent_ = false;
  bool locked_ = false;
  std::uint64_t lockerEntityID_ = 0;
};

}  // namespace kelvane
