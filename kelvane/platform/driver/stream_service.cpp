/*
 * Implements what the streams of an interface have in common: a single connection at a time, a
 * streaming state mirrored in a property, and the sending of frames. The connection's client
 * forwards its calls to the stream and holds a reference to it, and closing it stops the streaming
 * and lets the next one in. Changes of state run on the queue, while atomics let other threads
 * read them.
 */
#include "kelvane/platform/driver/stream_service.h"

#include <utility>

#include "kelvane/platform/internal/host.h"

namespace kelvane::driver {

using namespace abi::stream;

class StreamService::Client final : public UserClient {
 public:
  explicit Client(std::shared_ptr<StreamService> stream) : stream_(std::move(stream)) {}

  KSReturn call(std::uint32_t selector, Scalars inputs, MutableScalars outputs) override {
    return stream_->call(selector, inputs, outputs);
  }
  KSReturn callAsync(std::uint32_t selector, AsyncReference events) override {
    return stream_->callAsync(selector, std::move(events));
  }
  SharedMemory memory(std::uint32_t type) override { return stream_->memory(type); }

  void close() override {
    stream_->setStreaming(false);
    stream_->didClose();
    // Cleared last, so that no new connection can open while `didClose` is still tidying up after
    // this one.
    stream_->open_ = false;
  }

 private:
  const std::shared_ptr<StreamService> stream_;
};

StreamService::StreamService(Key key, std::shared_ptr<Adapter> adapter, Classes classes, const StreamAddress& address)
    : InterfaceService(key, std::move(adapter), std::move(classes)), address_(address) {
  setProperty(kStreamIDKey, address.streamID);
  setProperty(kProcessIDKey, host::processID());
  setProperty(kEtherTypeKey, address.etherType);
  setProperty(kIsStreamingKey, false);
}

std::shared_ptr<UserClient> StreamService::newUserClient() {
  // Testing and setting the flag is one step, so of two threads that open the stream at once, one
  // gets a client and the other null.
  return open_.exchange(true) ? nullptr : std::make_shared<Client>(sharedSelf(this));
}

KSReturn StreamService::setStreaming(bool streaming) {
  return perform([&] {
    changeStreaming(streaming);
    return KSReturn::Success;
  });
}

void StreamService::changeStreaming(bool streaming) {
  // Without a change, neither the property nor the hook is touched, so stopping twice has no
  // further effect. The flag is already new when `didChangeStreaming` runs.
  if (streaming_.exchange(streaming) == streaming) return;
  setProperty(kIsStreamingKey, streaming);
  didChangeStreaming();
}

KSReturn StreamService::answer(MutableScalars outputs, std::uint64_t value) {
  if (outputs.size() != 1) return KSReturn::BadArgument;
  outputs[0] = value;
  return KSReturn::Success;
}

StreamSender::StreamSender(StreamService& stream) : stream_(stream) {
  stream.setProperty(kSourceMACKey, bytesOfMAC(stream.adapter().macAddress()));
  stream.setProperty(kOutputFramesKey, true);
}

KSReturn StreamSender::setOutputFrames(Scalars inputs) {
  if (inputs.size() != 1) return KSReturn::BadArgument;
  return stream_.perform([&] {
    outputFrames_ = inputs[0] != 0;
    stream_.setProperty(kOutputFramesKey, inputs[0] != 0);
    return KSReturn::Success;
  });
}

OutgoingFrame StreamSender::frame(ByteView header, ByteView payload) const {
  const StreamAddress& address = stream_.address();
  return {address.destination, address.etherType, address.vlan, header, payload};
}

KSReturn StreamSender::send(std::span<const OutgoingFrame> frames) const {
  // Discarded frames count as sent, so a stream need not treat muted output as a special case.
  return outputFrames_ ? stream_.adapter().send(frames) : KSReturn::Success;
}

}  // namespace kelvane::driver
