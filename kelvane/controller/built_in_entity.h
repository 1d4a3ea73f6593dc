#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "kelvane/controller/avdecc_entity.h"
#include "kelvane/platform/backlog.h"

namespace kelvane {

class AVB17221ACMPInterface;
class AVB17221AEMStream;
class ModelMappings;

/// A handle on a remote entity that also keeps its local twin: a model that faces the entity stream for stream. It
/// translates between the two models, connects their streams, and commands either member of the pair.
///
/// The twin is only a model until a subclass brings it to life, typically like this:
///
///     bool activateEntity() override {
///       createLocalModel();
///       if (!localModel()) return false;
///       localModel()->setEntityID(entityID);
///       twin_ = AVBVirtualEntity::create<Twin>(localModel(), activeInterface());
///       setActivated(twin_->publishEntity());
///       return isActivated();
///     }
///
/// The pair answers to the ID in that model, and sends commands to it. So a subclass that gives the ID up, for another
/// twin to have, also sets the model's back to `AVBNullEUI64`.
///
/// Any thread may use a handle. The operations that are said to block take their turn on `controllerQueue` and wait for
/// responses, so they must not be called from a completion handler.
class AVBBuiltInAVDECCEntity : public AVBAVDECCEntity {
 public:
  /// A member of the pair.
  enum class Side { Local, Remote };

  using Model = std::shared_ptr<AVB17221AEMEntity>;
  using Format = std::shared_ptr<const AVB17221AEMStreamFormat>;

  static constexpr Side opposite(Side side) { return side == Side::Local ? Side::Remote : Side::Local; }

  /// Null without a record or an interface.
  template <std::derived_from<AVBBuiltInAVDECCEntity> T = AVBBuiltInAVDECCEntity, class... Arguments>
  static std::shared_ptr<T> create(Arguments&&... arguments) {
    return make<T>(std::forward<Arguments>(arguments)...);
  }

  using AVBAVDECCEntity::AVBAVDECCEntity;

  // The two models

  /// The twin; null until it has been made. Its entity ID is `AVBNullEUI64` until someone gives it one.
  Model localModel() const { return get(localModel_); }
  void setLocalModel(Model model) { set(localModel_, std::move(model)); }

  /// Another name of `entityModel`.
  Model remoteModel() const { return entityModel(); }
  void setRemoteModel(Model model) { setEntityModel(std::move(model)); }

  Model modelOf(Side side) const { return side == Side::Local ? localModel() : remoteModel(); }

  /// Which member speaks under `entityID`: the remote entity if it advertises that ID, and otherwise the twin.
  Side sideOf(std::uint64_t entityID) const;

  /// Makes the twin anew, after reading the remote model if none is cached; without one it changes nothing. Each of the
  /// twin's stream clocks gets a dynamic clock ID, which is held until the next twin is made or the handle ends.
  /// Blocks.
  void createLocalModel();

  /// What stands for an object in the other member's model, in the order of the mappings; none for null. Only the
  /// object's configuration, type and index count.
  ModelObjects counterpartsOf(Side side, const std::shared_ptr<const AVB17221AEMModelObject>& object) const;
  ModelObjects localObjectsForRemoteObject(const std::shared_ptr<const AVB17221AEMModelObject>& object) const {
    return counterpartsOf(Side::Remote, object);
  }
  ModelObjects remoteObjectsForLocalObject(const std::shared_ptr<const AVB17221AEMModelObject>& object) const {
    return counterpartsOf(Side::Local, object);
  }

  // Activation

  /// The controller calls these on its entity-table queue, when it has listed the handle as available and before it
  /// takes it off, and ignores the result. Here they do nothing.
  virtual bool activateEntity() { return false; }
  virtual bool deactivateEntity() { return false; }

  /// Whether the twin is live. It is for a subclass to set.
  bool isActivated() const { return get(activated_); }
  void setActivated(bool activated) { set(activated_, activated); }

  // Connections between the two members. These block, and try everything even after a failure.

  /// Connect a stream of that member's current configuration with each of its counterparts, after dropping whatever
  /// connection the listener has. True if there is no such stream.
  bool connectLocalInputStreamWithIndex(std::uint16_t index, bool streamingWait, bool classB);
  bool connectLocalOutputStreamWithIndex(std::uint16_t index, bool streamingWait, bool classB);
  bool connectRemoteInputStreamWithIndex(std::uint16_t index, bool streamingWait, bool classB);
  bool connectRemoteOutputStreamWithIndex(std::uint16_t index, bool streamingWait, bool classB);

  bool disconnectLocalInputStreamWithIndex(std::uint16_t index);
  bool disconnectLocalOutputStreamWithIndex(std::uint16_t index);
  bool disconnectRemoteInputStreamWithIndex(std::uint16_t index);
  bool disconnectRemoteOutputStreamWithIndex(std::uint16_t index);

  /// Connects every stream of the twin, in class A where both ends support it and otherwise in class B. If one fails,
  /// all are disconnected again. Both of these keep `isConnected`, and fail without a twin.
  bool connectAllStreams();
  bool disconnectAllStreams();

  /// Ends every connection of the remote entity's current configuration, whoever is at the other end. Needs no twin.
  /// False if the connections could not all be found out, or a command could not be sent.
  bool clearAllConnections();

  // Commands. Each is the operation of `AEMCommands` with the same name less "Local" or "Remote", sent to that member
  // and recorded in its model. Without a twin, or while its entity ID is `AVBNullEUI64`, the local ones answer false,
  // and so does setting a null stream format.

  /// All the commands to one member. The result is part of this handle.
  AEMCommands& commandsTo(Side side) { return side == Side::Local ? static_cast<AEMCommands&>(twin_) : *this; }

  bool setLocalConfiguration(std::uint16_t index, Handler handler) {
    return twin_.setConfiguration(index, std::move(handler));
  }
  bool setLocalObjectOfType(DescriptorType type, std::uint16_t index, std::uint16_t configuration,
                            std::string_view name, std::uint16_t nameIndex, Handler handler) {
    return twin_.setObjectOfType(type, index, configuration, name, nameIndex, std::move(handler));
  }
  bool startLocalInputStreamWithIndex(std::uint16_t index, Handler handler) {
    return twin_.startInputStreamWithIndex(index, std::move(handler));
  }
  bool startLocalOutputStreamWithIndex(std::uint16_t index, Handler handler) {
    return twin_.startOutputStreamWithIndex(index, std::move(handler));
  }
  bool stopLocalInputStreamWithIndex(std::uint16_t index, Handler handler) {
    return twin_.stopInputStreamWithIndex(index, std::move(handler));
  }
  bool stopLocalOutputStreamWithIndex(std::uint16_t index, Handler handler) {
    return twin_.stopOutputStreamWithIndex(index, std::move(handler));
  }
  bool setLocalInputStreamWithIndex(std::uint16_t index, const Format& format, Handler handler) {
    return format && twin_.setInputStreamWithIndex(index, format, std::move(handler));
  }
  bool setLocalOutputStreamWithIndex(std::uint16_t index, const Format& format, Handler handler) {
    return format && twin_.setOutputStreamWithIndex(index, format, std::move(handler));
  }
  bool setLocalAudioUnitWithIndex(std::uint16_t index, const AVB17221AEMSamplingRate& samplingRate, Handler handler) {
    return twin_.setAudioUnitWithIndex(index, samplingRate, std::move(handler));
  }
  bool setLocalVideoClusterWithIndex(std::uint16_t index, const AVB17221AEMSamplingRate& frameRate, Handler handler) {
    return twin_.setVideoClusterWithIndex(index, frameRate, std::move(handler));
  }
  bool setLocalVideoClusterWithIndex(std::uint16_t index, const AVB17221AEMVideoFormatSpecific& formatSpecific,
                                     const AVB17221AEMVideoAspectRatio& aspectRatio, const AVB17221AEMVideoSize& size,
                                     std::uint16_t colorSpace, Handler handler) {
    return twin_.setVideoClusterWithIndex(index, formatSpecific, aspectRatio, size, colorSpace, std::move(handler));
  }
  bool setLocalClockDomainWithIndex(std::uint16_t index, std::uint16_t clockSourceIndex, Handler handler) {
    return twin_.setClockDomainWithIndex(index, clockSourceIndex, std::move(handler));
  }
  bool setLocalIdentifyWithIndex(std::uint16_t index, bool enabled, Handler handler) {
    return twin_.setIdentifyWithIndex(index, enabled, std::move(handler));
  }
  bool setLocalControlWithIndex(std::uint16_t index, ByteView values, Handler handler) {
    return twin_.setControlWithIndex(index, values, std::move(handler));
  }
  bool getLocalControlWithIndex(std::uint16_t index, Handler handler) {
    return twin_.getControlWithIndex(index, std::move(handler));
  }
  bool startLocalOperation(std::uint16_t operationType, DescriptorType type, std::uint16_t index, Handler handler) {
    return twin_.startOperation(operationType, type, index, std::move(handler));
  }

  bool setRemoteConfiguration(std::uint16_t index, Handler handler) {
    return setConfiguration(index, std::move(handler));
  }
  bool setRemoteObjectOfType(DescriptorType type, std::uint16_t index, std::uint16_t configuration,
                             std::string_view name, std::uint16_t nameIndex, Handler handler) {
    return setObjectOfType(type, index, configuration, name, nameIndex, std::move(handler));
  }
  bool startRemoteInputStreamWithIndex(std::uint16_t index, Handler handler) {
    return startInputStreamWithIndex(index, std::move(handler));
  }
  bool startRemoteOutputStreamWithIndex(std::uint16_t index, Handler handler) {
    return startOutputStreamWithIndex(index, std::move(handler));
  }
  bool stopRemoteInputStreamWithIndex(std::uint16_t index, Handler handler) {
    return stopInputStreamWithIndex(index, std::move(handler));
  }
  bool stopRemoteOutputStreamWithIndex(std::uint16_t index, Handler handler) {
    return stopOutputStreamWithIndex(index, std::move(handler));
  }
  bool setRemoteInputStreamWithIndex(std::uint16_t index, const Format& format, Handler handler) {
    return format && setInputStreamWithIndex(index, format, std::move(handler));
  }
  bool setRemoteOutputStreamWithIndex(std::uint16_t index, const Format& format, Handler handler) {
    return format && setOutputStreamWithIndex(index, format, std::move(handler));
  }
  bool setRemoteAudioUnitWithIndex(std::uint16_t index, const AVB17221AEMSamplingRate& samplingRate, Handler handler) {
    return setAudioUnitWithIndex(index, samplingRate, std::move(handler));
  }
  bool setRemoteVideoClusterWithIndex(std::uint16_t index, const AVB17221AEMSamplingRate& frameRate, Handler handler) {
    return setVideoClusterWithIndex(index, frameRate, std::move(handler));
  }
  bool setRemoteVideoClusterWithIndex(std::uint16_t index, const AVB17221AEMVideoFormatSpecific& formatSpecific,
                                      const AVB17221AEMVideoAspectRatio& aspectRatio, const AVB17221AEMVideoSize& size,
                                      std::uint16_t colorSpace, Handler handler) {
    return setVideoClusterWithIndex(index, formatSpecific, aspectRatio, size, colorSpace, std::move(handler));
  }
  bool setRemoteClockDomainWithIndex(std::uint16_t index, std::uint16_t clockSourceIndex, Handler handler) {
    return setClockDomainWithIndex(index, clockSourceIndex, std::move(handler));
  }
  bool setRemoteIdentifyWithIndex(std::uint16_t index, bool enabled, Handler handler) {
    return setIdentifyWithIndex(index, enabled, std::move(handler));
  }
  bool setRemoteControlWithIndex(std::uint16_t index, ByteView values, Handler handler) {
    return setControlWithIndex(index, values, std::move(handler));
  }
  bool getRemoteControlWithIndex(std::uint16_t index, Handler handler) {
    return getControlWithIndex(index, std::move(handler));
  }
  bool startRemoteOperation(std::uint16_t operationType, DescriptorType type, std::uint16_t index, Handler handler) {
    return startOperation(operationType, type, index, std::move(handler));
  }

 protected:
  void shutDown() override;

 private:
  friend class PairRequest;

  // How many of the members' requests may be unfinished at once; the fewer, the more that each holds up.
  static constexpr long kMostConfigurationRequests = 4;
  static constexpr long kMostClockingRequests = 16;
  static constexpr long kMostNameRequests = 1024;

  /// The twin's commands take the remote entity's road, and differ only in their target entity ID.
  class TwinCommands final : public AEMCommands {
   public:
    explicit TwinCommands(AVBBuiltInAVDECCEntity& handle) : handle_(handle) {}

   private:
    Model commandedModel() const override { return handle_.localModel(); }
    bool sendAEMCommand(AEMCommandType type, Bytes payload, Handler handler) override;

    AVBBuiltInAVDECCEntity& handle_;
  };

  struct Connection {
    StreamEnd listener;
    StreamEnd talker;
  };

  // On `controllerQueue`.
  void assignClockIDs(const AVB17221AEMEntity& twin);
  void releaseClockIDs();
  std::vector<Connection> connectionsOf(Side side, DescriptorType type, std::uint16_t index) const;
  bool connectInCommonClass(const std::shared_ptr<AVB17221AEMStream>& localStream);
  bool connectPair(const Connection& connection, ACMPFlags flags) const;
  bool disconnectPair(const Connection& connection) const;
  bool freeListener(AVB17221ACMPInterface& service, StreamEnd listener) const;

  bool connectStream(Side side, DescriptorType type, std::uint16_t index, ACMPFlags flags);
  bool disconnectStream(Side side, DescriptorType type, std::uint16_t index);
  std::shared_ptr<AVB17221ACMPInterface> acmpService() const;

  TwinCommands twin_{*this};

  // Guarded by `Observable`.
  Model localModel_;
  std::shared_ptr<const ModelMappings> mappings_;
  bool activated_ = false;

  std::vector<std::uint64_t> clockIDs_;  // Guarded by `controllerQueue`.

  // Guarded by the controller's entity-table queue.
  Backlog configurationRequests_{kMostConfigurationRequests};
  Backlog clockingRequests_{kMostClockingRequests};  // For sampling rates and clock sources.
  Backlog nameRequests_{kMostNameRequests};
};

}  // namespace kelvane
