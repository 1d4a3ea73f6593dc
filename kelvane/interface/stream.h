#pragma once

#include <atomic>
#include <concepts>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "kelvane/interface/kernel_client.h"
#include "kelvane/interface/mac_address.h"
#include "kelvane/platform/abi/streams.h"

namespace kelvane {

/// Opens a user-space stream that this process has created through an `AVBInterfaceStreamingManager`: a ring of packets
/// in memory shared with the driver. `abi::stream` describes the ring and the callback.
///
/// A stream is found by its ID and direction alone, and can be open once at a time. Releasing the object stops the
/// stream and waits for a callback that is running, unless it is that callback which releases it. Every operation may
/// be called from any thread.
class AVBStream : public KernelClient {
 public:
  using PacketDescriptor = abi::stream::PacketDescriptor;

  std::uint64_t streamID() const { return streamID_; }
  std::uint32_t numberOfPackets() const;

  // The three regions: all zero at first, and valid for as long as this object lives.
  std::uint8_t* streamHeaderAddress() const { return headers_.bytes().data(); }
  std::uint32_t streamHeaderSize() const { return static_cast<std::uint32_t>(headers_.bytes().size()); }
  std::uint8_t* streamPayloadAddress() const { return payloads_.bytes().data(); }
  std::uint32_t streamPayloadSize() const { return static_cast<std::uint32_t>(payloads_.bytes().size()); }
  std::span<PacketDescriptor> streamDescriptors() const;

  /// The serial queue of the callback.
  const Queue& notificationsQueue() const { return callbackQueue(); }

  /// Replaces the callback. Its arguments are indexed by `abi::stream::CallbackArgument`. It must not own this object.
  [[nodiscard]] Result<> registerAsyncCallback(AsyncCallback callback);
  /// No call begins afterwards. One may still be running, and an input stream that has not been stopped no longer
  /// keeps that call's packets for it; nor does it for a callback that has been replaced.
  [[nodiscard]] Result<> deregisterAsyncCallback();

  [[nodiscard]] Result<> startStreaming();
  [[nodiscard]] Result<> stopStreaming();
  /// Makes a stopped stream begin again at packet 0.
  [[nodiscard]] Result<> resetStream();

  /// This class stands for no stream.
  static std::string_view KSClassName() { return {}; }
  static std::string diagnosticDescriptionForService(const ServiceHandle& service, std::string_view indent);

 protected:
  /// `className` is the subclass's `KSClassName`.
  AVBStream(Key key, std::string_view className, std::uint64_t streamID, std::string interfaceName);

  void shutDown() override;

 private:
  Plist matchingDictionary() const override;
  Queue makeCallbackQueue() const override;
  bool didOpen() override;
  bool map(abi::stream::Memory type, SharedMemory& region) const;

  const std::string_view className_;
  const std::uint64_t streamID_;

  // Written only while starting up.
  SharedMemory headers_;
  SharedMemory payloads_;
  SharedMemory descriptors_;
};

/// A listener's stream: the driver fills its packets and reports them through the callback.
class AVBInputStream : public AVBStream {
 public:
  /// Takes the constructor's arguments. Null if there is no such stream or it cannot be opened.
  template <std::derived_from<AVBInputStream> T = AVBInputStream, class... Arguments>
  static std::shared_ptr<T> create(Arguments&&... arguments) {
    return make<T>(std::forward<Arguments>(arguments)...);
  }

  AVBInputStream(Key key, std::uint64_t streamID, std::string interfaceName)
      : AVBStream(key, KSClassName(), streamID, std::move(interfaceName)) {}

  static std::string_view KSClassName() { return abi::stream::kUserSpaceInputClass; }
};

/// A talker's stream: the client fills its packets and has the driver send them.
class AVBOutputStream : public AVBStream {
 public:
  /// Takes the constructor's arguments. Null if there is no such stream or it cannot be opened.
  template <std::derived_from<AVBOutputStream> T = AVBOutputStream, class... Arguments>
  static std::shared_ptr<T> create(Arguments&&... arguments) {
    return make<T>(std::forward<Arguments>(arguments)...);
  }

  AVBOutputStream(Key key, std::uint64_t streamID, AVBMACAddress destinationMAC, std::uint16_t vlanID,
                  std::uint8_t priorityCodePoint, std::string interfaceName);

  /// The interface's address when the stream was opened.
  const std::optional<AVBMACAddress>& sourceMAC() const { return sourceMAC_; }

  // Kept for the client. Frames are addressed as the stream was created.
  AVBMACAddress destinationMAC() const;
  void setDestinationMAC(AVBMACAddress address);
  std::uint16_t vlanID() const { return vlanID_; }
  void setVlanID(std::uint16_t vlanID) { vlanID_ = vlanID; }
  std::uint8_t priorityCodePoint() const { return priorityCodePoint_; }
  void setPriorityCodePoint(std::uint8_t priority) { priorityCodePoint_ = priority; }

  /// Sends the packets from `start` to `end`, both included, wrapping round the end of the ring if need be. The caller
  /// paces the stream: they leave at once. Fails while the stream is stopped, and at a descriptor that points outside
  /// the regions or describes more than a frame holds; packets before that one may have been sent.
  [[nodiscard]] Result<> updatePacketsFromInfoStartingAt(std::uint32_t start, std::uint32_t end);

  /// In nanoseconds.
  [[nodiscard]] Result<std::uint64_t> getLaunchTimeOffset();
  [[nodiscard]] Result<std::uint64_t> getPrefetchDelay();

  /// Whether updated packets are sent, as they are at first, or discarded.
  [[nodiscard]] Result<> outputFrames(bool output);

  static std::string_view KSClassName() { return abi::stream::kUserSpaceOutputClass; }
  static std::string diagnosticDescriptionForService(const ServiceHandle& service, std::string_view indent);

 private:
  const std::optional<AVBMACAddress> sourceMAC_;
  mutable std::mutex mutex_;  // Guards `destinationMAC_`.
  AVBMACAddress destinationMAC_;
  std::atomic<std::uint16_t> vlanID_;
  std::atomic<std::uint8_t> priorityCodePoint_;
};

/// What stands for a stream's interface name, which plays no part in finding the stream and so may be missing.
std::string streamInterfaceName(std::string name);

/// Matches this process's stream of that class and ID, below a service that matches `parent` if that is given.
Plist streamMatchingDictionary(std::string_view className, std::uint64_t streamID, Plist parent = {});

}  // namespace kelvane
