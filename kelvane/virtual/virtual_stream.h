#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "kelvane/interface/mac_address.h"
#include "kelvane/interface/msrp_talker.h"
#include "kelvane/platform/list.h"
#include "kelvane/platform/observable.h"
#include "kelvane/platform/plist.h"
#include "kelvane/platform/semaphore.h"
#include "kelvane/protocol/acmp_message.h"

namespace kelvane {

class AVB17221AEMStreamFormat;
class AVBVirtualEntity;

/// The far end of a connection, as a value: one of a talker's listeners, or a listener's talker.
class AVBVirtualStreamConnection {
 public:
  AVBVirtualStreamConnection() = default;
  AVBVirtualStreamConnection(std::uint64_t entityID, std::uint16_t uniqueID)
      : entityID_(entityID), uniqueID_(uniqueID) {}

  std::uint64_t entityID() const { return entityID_; }
  void setEntityID(std::uint64_t entityID) { entityID_ = entityID; }
  std::uint16_t uniqueID() const { return uniqueID_; }
  void setUniqueID(std::uint16_t uniqueID) { uniqueID_ = uniqueID; }

  bool operator==(const AVBVirtualStreamConnection&) const = default;

 private:
  std::uint64_t entityID_ = 0;
  std::uint16_t uniqueID_ = 0;
};

/// What a virtual entity knows of one of its stream sources or sinks: the connection and its reservation.
///
/// Subclass it to describe, start and stop the media, and return the subclass from the entity's
/// `createOutputStreamForUniqueID` or `createInputStreamForUniqueID`. A talker's subclass must also set `streamID`.
/// Any thread may read, write and observe the properties. Releasing a stream withdraws no reservation.
class AVBVirtualStream : public Observable {
 public:
  explicit AVBVirtualStream(std::uint16_t uniqueID) : uniqueID_(uniqueID) {}
  ~AVBVirtualStream() override = default;

  /// The index of the stream's descriptor.
  std::uint16_t uniqueID() const { return uniqueID_; }

  /// Not owned.
  std::shared_ptr<AVBVirtualEntity> virtualEntity() const { return get(virtualEntity_).lock(); }
  void setVirtualEntity(std::weak_ptr<AVBVirtualEntity> entity) { set(virtualEntity_, std::move(entity)); }

  /// A talker's own; for a listener that of the talker it is connected to, or 0.
  std::uint64_t streamID() const { return get(streamID_); }
  void setStreamID(std::uint64_t streamID) { set(streamID_, streamID); }

  /// A talker without one gets it from MAAP at its first connection, and keeps the allocation from then on.
  std::optional<AVBMACAddress> destinationMAC() const { return get(destinationMAC_); }
  void setDestinationMAC(std::optional<AVBMACAddress> address) { set(destinationMAC_, std::move(address)); }

  /// `ClassB` makes a talker reserve in class B. No command changes these.
  ACMPFlags acmpFlags() const { return get(acmpFlags_); }
  void setAcmpFlags(ACMPFlags flags) { set(acmpFlags_, flags); }

  /// 0 stands for the VLAN of the SRP domain.
  std::uint16_t vlanID() const { return get(vlanID_); }
  void setVlanID(std::uint16_t vlanID) { set(vlanID_, vlanID); }

  /// A talker's listeners, in the order in which they connected.
  List<AVBVirtualStreamConnection> listeners() const { return get(listeners_); }
  void setListeners(List<AVBVirtualStreamConnection> listeners) { set(listeners_, std::move(listeners)); }

  /// A listener's latest talker. It outlasts the connection.
  std::optional<AVBVirtualStreamConnection> talker() const { return get(talker_); }
  void setTalker(std::optional<AVBVirtualStreamConnection> talker) { set(talker_, talker); }

  bool connected() const { return get(connected_); }
  void setConnected(bool connected) { set(connected_, connected); }

  /// Whether the media waits for START_STREAMING.
  bool streamingWait() const { return get(streamingWait_); }
  void setStreamingWait(bool wait) { set(streamingWait_, wait); }

  /// Whether MSRP last said that a listener can receive this talker's stream.
  bool listenerReady() const { return get(listenerReady_); }
  void setListenerReady(bool ready) { set(listenerReady_, ready); }

  /// What a peer declares for the stream ID.
  std::optional<AVBMSRPTalkerAttribute> receivedTalkerAttribute() const { return get(receivedTalkerAttribute_); }
  void setReceivedTalkerAttribute(std::optional<AVBMSRPTalkerAttribute> attribute) {
    set(receivedTalkerAttribute_, std::move(attribute));
  }

  /// Held while a talker connects or disconnects a listener, so a subclass may take it to keep those off. Null until
  /// the first such command.
  std::shared_ptr<Semaphore> talkerSync() const { return get(talkerSync_); }
  void setTalkerSync(std::shared_ptr<Semaphore> semaphore) { set(talkerSync_, std::move(semaphore)); }

  // Hooks. They are called on several of the entity's queues.

  /// In bytes, without the Ethernet header and tag.
  virtual std::uint16_t maximumFrameSize() const { return 0; }
  /// Frames per measurement interval of the stream's class.
  virtual std::uint16_t maximumIntervalFrames() const { return 1; }
  /// In nanoseconds.
  virtual std::uint32_t accumulatedLatency() const { return 0; }

  /// Called once, when the stream has been given to its entity. It must not ask the entity for a stream.
  virtual void calculateBandwidth() {}

  /// Whether the stream has taken `format`, which is one of its descriptor's.
  virtual bool setStreamFormat(const AVB17221AEMStreamFormat& /*format*/) { return false; }

  /// START_STREAMING and STOP_STREAMING, after `streamingWait` has changed.
  virtual void startStream() {}
  virtual void stopStream() {}

  virtual Plist debugInfoDictionary() const;

  /// The bits per second that a talker reserves. Intervals count as those of class A, whatever the class.
  virtual std::uint64_t maximumBandwidth() const;

  // The MSRP declarations for the current `streamID`. False if they are refused, or the stream has no entity.
  virtual bool registerMSRPTalker();
  virtual bool deregisterMSRPTalker();
  virtual bool registerMSRPListener();
  virtual bool deregisterMSRPListener();

 private:
  const std::uint16_t uniqueID_;

  // Guarded by `Observable`.
  std::weak_ptr<AVBVirtualEntity> virtualEntity_;
  std::uint64_t streamID_ = 0;
  std::optional<AVBMACAddress> destinationMAC_;
  ACMPFlags acmpFlags_{};
  std::uint16_t vlanID_ = 0;
  List<AVBVirtualStreamConnection> listeners_;
  std::optional<AVBVirtualStreamConnection> talker_;
  bool connected_ = false;
  bool streamingWait_ = false;
  bool listenerReady_ = false;
  std::optional<AVBMSRPTalkerAttribute> receivedTalkerAttribute_;
  std::shared_ptr<Semaphore> talkerSync_;
};

}  // namespace kelvane
