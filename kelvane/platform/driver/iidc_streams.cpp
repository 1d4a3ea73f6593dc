#include <algorithm>
#include <array>
#include <mutex>
#include <utility>

#include "kelvane/platform/bits.h"
#include "kelvane/platform/driver/scalar_reader.h"
#include "kelvane/platform/driver/stream_service.h"
#include "kelvane/platform/surface.h"

namespace kelvane::driver {
namespace {

using namespace abi::iidc_stream;

// The header of an IEC 61883/IIDC PDU without a CIP header (IEEE 1722 clause 5.2). Its subtype is 0.
using Header = std::array<std::uint8_t, 24>;
using StreamIDValid = Flag<23>;
using TimestampValid = Flag<16>;
using SequenceNumber = BitField<std::uint8_t, 15, 8>;
using Channel = BitField<std::uint8_t, 13, 8>;
using TransactionCode = BitField<std::uint8_t, 7, 4>;
using StartsSurface = Flag<0>;
constexpr std::uint8_t kNativeChannel = 31;
constexpr std::uint8_t kIsochronous = 0xA;

// All that there is to an input stream: no client class takes received surfaces.
class IIDCStream : public StreamService {
 public:
  using StreamService::StreamService;

 protected:
  KSReturn call(std::uint32_t selector, Scalars /*inputs*/, MutableScalars /*outputs*/) override {
    if (Selector{selector} != Selector::Start && Selector{selector} != Selector::Stop) return KSReturn::Unsupported;
    return setStreaming(Selector{selector} == Selector::Start);
  }
};

class IIDCOutputStream final : public IIDCStream {
 public:
  IIDCOutputStream(Key key, std::shared_ptr<Adapter> adapter, const StreamAddress& address, SurfaceLayout layout)
      : IIDCStream(key, std::move(adapter), {kOutputClass, abi::stream::kOutputClass}, address),
        maximum_(layout),
        layout_(layout) {}

 private:
  KSReturn call(std::uint32_t selector, Scalars inputs, MutableScalars outputs) override {
    switch (Selector{selector}) {
      case Selector::GetLaunchTimeOffset:
        return answer(outputs, 0);  // Frames leave at once.
      case Selector::OutputFrames:
        return sender_.setOutputFrames(inputs);
      case Selector::ResetProgram:
        return reset();
      case Selector::SendSurface:
        return sendSurface(ScalarReader(inputs));
      case Selector::Configure:
        if (inputs.size() != 1) return setLayout(ScalarReader(inputs));
        presentationOffset_ = inputs[0];
        return KSReturn::Success;
      case Selector::GetPresentationOffset:
        return answer(outputs, presentationOffset_);
      default:
        return IIDCStream::call(selector, inputs, outputs);
    }
  }

  KSReturn reset() {
    const std::lock_guard lock(mutex_);
    sequenceNumber_ = 0;
    return KSReturn::Success;
  }

  KSReturn setLayout(ScalarReader in) {
    const SurfaceLayout layout{in.next(maximum_.length), in.next(maximum_.lengthPerPDU)};
    if (!in.complete() || !layout.isValid()) return KSReturn::BadArgument;
    const std::lock_guard lock(mutex_);
    layout_ = layout;
    return KSReturn::Success;
  }

  KSReturn sendSurface(ScalarReader in) {
    const auto surface = Surface::withIdentifier(in.next<std::uint32_t>());
    const std::uint64_t presentationTime = in.next() + presentationOffset_;
    if (!in.complete()) return KSReturn::BadArgument;
    if (!surface) return KSReturn::NotFound;
    if (!isStreaming()) return KSReturn::NotOpen;

    const std::lock_guard lock(mutex_);
    if (surface->bytes().size() < layout_.length) return KSReturn::BadArgument;
    ByteReader data(surface->bytes().first(layout_.length));
    KSReturn result = KSReturn::Success;
    while (result == KSReturn::Success && data.remaining() > 0) result = sendBatch(data, presentationTime);
    return result;
  }

  KSReturn sendBatch(ByteReader& data, std::uint64_t presentationTime) {
    std::array<Header, Link::kBatchSize> headers;
    std::array<OutgoingFrame, Link::kBatchSize> frames;
    std::size_t count = 0;
    for (; count < frames.size() && data.remaining() > 0; ++count) {
      const bool first = data.position() == 0;
      const ByteView payload = data.bytes(std::min<std::size_t>(data.remaining(), layout_.lengthPerPDU));
      headers[count] = nextHeader(first, presentationTime, payload.size());
      frames[count] = sender_.frame(headers[count], payload);
    }
    return sender_.send(std::span(frames).first(count));
  }

  Header nextHeader(bool first, std::uint64_t presentationTime, std::size_t length) {
    std::uint32_t start = StreamIDValid::with(std::uint32_t{0}, true);
    start = SequenceNumber::with(TimestampValid::with(start, first), sequenceNumber_++);
    std::uint16_t packetHeader = Channel::with(std::uint16_t{0}, kNativeChannel);
    packetHeader = StartsSurface::with(TransactionCode::with(packetHeader, kIsochronous), first);

    Header header{};
    ByteWriter writer(header);
    writer.u32(start).u64(address().streamID).u32(first ? static_cast<std::uint32_t>(presentationTime) : 0);
    writer.u32(0).u16(static_cast<std::uint16_t>(length)).u16(packetHeader);  // No gateway information.
    return header;
  }

  const SurfaceLayout maximum_;
  StreamSender sender_{*this};
  std::atomic<std::uint64_t> presentationOffset_ = 0;

  std::mutex mutex_;  // Guards the rest, and keeps one surface's frames together.
  SurfaceLayout layout_;
  std::uint8_t sequenceNumber_ = 0;
};

}  // namespace

bool SurfaceLayout::isValid() const {
  return length > 0 && lengthPerPDU > 0 && lengthPerPDU <= kMaxPayloadSize - sizeof(Header);
}

std::shared_ptr<StreamService> makeIIDCInputStream(std::shared_ptr<Adapter> adapter, const StreamAddress& address) {
  return Service::create<IIDCStream>(std::move(adapter), Service::Classes{kInputClass, abi::stream::kInputClass},
                                     address);
}

std::shared_ptr<StreamService> makeIIDCOutputStream(std::shared_ptr<Adapter> adapter, const StreamAddress& address,
                                                    SurfaceLayout layout) {
  return Service::create<IIDCOutputStream>(std::move(adapter), address, layout);
}

}  // namespace kelvane::driver
