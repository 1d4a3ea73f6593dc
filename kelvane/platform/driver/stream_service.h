#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "kelvane/platform/abi/streams.h"
#include "kelvane/platform/driver/adapter.h"

namespace kelvane::driver {

/// Which frames are a stream's.
struct StreamAddress {
  std::uint64_t streamID = 0;
  VLANTag vlan;
  MAC destination = 0;
  std::uint16_t etherType = kEtherTypeAVTP;
};

/// The base of the driver's streams. A stream takes one connection at a time, since opening it clears its memory, and
/// stops when that closes.
class StreamService : public InterfaceService {
 public:
  StreamService(Key key, std::shared_ptr<Adapter> adapter, Classes classes, const StreamAddress& address);

  const StreamAddress& address() const { return address_; }
  std::shared_ptr<UserClient> newUserClient() final;

 protected:
  // The connection's calls, on the client's threads; see `UserClient`.
  virtual KSReturn call(std::uint32_t selector, Scalars inputs, MutableScalars outputs) = 0;
  virtual KSReturn callAsync(std::uint32_t /*selector*/, AsyncReference /*events*/) { return KSReturn::Unsupported; }
  virtual SharedMemory memory(std::uint32_t /*type*/) const { return {}; }
  virtual void didClose() {}

  bool isStreaming() const { return streaming_; }
  KSReturn setStreaming(bool streaming);
  /// On the queue.
  virtual void didChangeStreaming() {}

  /// Answers a selector that has one output.
  static KSReturn answer(MutableScalars outputs, std::uint64_t value);

 private:
  class Client;

  void stop() final { changeStreaming(false); }
  void changeStreaming(bool streaming);

  const StreamAddress address_;
  std::atomic<bool> open_ = false;
  std::atomic<bool> streaming_ = false;  // Written on the queue.
};

/// Sends one output stream's frames, many to a system call.
class StreamSender {
 public:
  /// Publishes the sender's properties on `stream`, which it is a member of.
  explicit StreamSender(StreamService& stream);

  /// The selector that has frames sent or discarded.
  KSReturn setOutputFrames(Scalars inputs);

  OutgoingFrame frame(ByteView header, ByteView payload) const;
  KSReturn send(std::span<const OutgoingFrame> frames) const;

 private:
  StreamService& stream_;
  std::atomic<bool> outputFrames_ = true;
};

/// The size of a user-space stream's ring, and of each of its packets.
struct RingLayout {
  std::uint32_t packets = 0;
  std::uint32_t headerSize = 0;
  std::uint32_t payloadSize = 0;

  /// Whether it holds anything, and no more than a stream may take.
  bool isValid() const;
};

/// The limits of a video-surface stream.
struct SurfaceLayout {
  std::uint32_t length = 0;
  std::uint32_t lengthPerPDU = 0;

  /// Whether it holds anything, in PDUs that fit a frame.
  bool isValid() const;
};

// The four kinds of stream, not yet published. The layouts must be valid.
std::shared_ptr<StreamService> makeUserSpaceInputStream(std::shared_ptr<Adapter> adapter, const StreamAddress& address,
                                                        RingLayout layout);
std::shared_ptr<StreamService> makeUserSpaceOutputStream(std::shared_ptr<Adapter> adapter, const StreamAddress& address,
                                                         RingLayout layout);
std::shared_ptr<StreamService> makeIIDCInputStream(std::shared_ptr<Adapter> adapter, const StreamAddress& address);
std::shared_ptr<StreamService> makeIIDCOutputStream(std::shared_ptr<Adapter> adapter, const StreamAddress& address,
                                                    SurfaceLayout layout);

}  // namespace kelvane::driver
