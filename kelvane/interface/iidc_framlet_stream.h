#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "kelvane/interface/kernel_client.h"
#include "kelvane/platform/abi/streams.h"

namespace kelvane {

/// Opens a video-surface stream that this process has created through an `AVBInterfaceStreamingManager`.
///
/// A stream is found by its ID and direction alone, and can be open once at a time. Releasing the object stops it.
/// Every operation may be called from any thread.
class AVBIIDCFramletStream : public KernelClient {
 public:
  [[nodiscard]] Result<> startStreaming();
  [[nodiscard]] Result<> stopStreaming();

  /// This class stands for no stream.
  static std::string_view KSClassName() { return {}; }

 protected:
  /// `className` is the subclass's `KSClassName`.
  AVBIIDCFramletStream(Key key, std::string_view className, std::uint64_t streamID, std::string interfaceName);

 private:
  Plist matchingDictionary() const override;

  const std::string_view className_;
  const std::uint64_t streamID_;
};

/// A talker's video-surface stream. Times are in nanoseconds.
class AVBIIDCFramletOutputStream : public AVBIIDCFramletStream {
 public:
  /// Takes the constructor's arguments. Null if there is no such stream or it cannot be opened.
  template <std::derived_from<AVBIIDCFramletOutputStream> T = AVBIIDCFramletOutputStream, class... Arguments>
  static std::shared_ptr<T> create(Arguments&&... arguments) {
    return make<T>(std::forward<Arguments>(arguments)...);
  }

  AVBIIDCFramletOutputStream(Key key, std::uint64_t streamID, std::string interfaceName)
      : AVBIIDCFramletStream(key, KSClassName(), streamID, std::move(interfaceName)) {}

  /// Sends the `Surface` with that identifier, at once, in PDUs of the set length; it may be reused on return. Fails
  /// while the stream is stopped, and for a surface that is shorter than the set data length.
  [[nodiscard]] Result<> sendFramlet(std::uint32_t surfaceIdentifier, std::uint64_t presentationTime);

  /// How much of each surface is sent, and how much in one PDU. Both begin as the maxima that the stream was created
  /// with.
  [[nodiscard]] Result<> setSurfaceDataLength(std::uint32_t length, std::uint32_t lengthPerPDU);

  /// What is added to each presentation time.
  [[nodiscard]] Result<> setPresentationTimeOffset(std::uint64_t offset);
  [[nodiscard]] Result<std::uint64_t> getPresentationToDCLOffset();

  [[nodiscard]] Result<std::uint64_t> getDCLLaunchTimeOffset();

  /// Whether surfaces are sent, as they are at first, or discarded.
  [[nodiscard]] Result<> outputFrames(bool output);

  /// Numbers the PDUs from 0 again.
  [[nodiscard]] Result<> resetDCLProgram();

  static std::string_view KSClassName() { return abi::iidc_stream::kOutputClass; }
};

}  // namespace kelvane
