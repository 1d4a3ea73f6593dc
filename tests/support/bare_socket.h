#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "kelvane/platform/bytes.h"
#include "tests/support/wire.h"

namespace kelvane::test {

/// A packet socket with nothing of the library about it: a foreign station for tests, and the baseline of benchmarks.
/// Frames are whole, from the destination address on.
class BareSocket {
 public:
  /// In place of an EtherType: every frame in either direction, with its VLAN tag.
  static constexpr std::uint16_t kEverything = 3;

  /// Opens it in `where`, or else in the caller's own namespace.
  BareSocket(const std::string& interfaceName, std::uint16_t etherType, const NetworkNamespace* where = nullptr);

  /// One system call each; they throw on failure.
  void send(ByteView frame);
  void send(std::span<const ByteView> frames);

  /// Waits for a frame, in one system call and without allocating. It is valid until the next call, and empty after
  /// the timeout.
  ByteView receive() { return receiveBatch(1).empty() ? ByteView() : frames_.front(); }
  /// The same for as many frames as are there, up to `limit`.
  std::span<const ByteView> receiveBatch(std::size_t limit = kBatchSize);

  /// `kPatience` at first. Zero takes only what has arrived.
  void setTimeout(std::chrono::milliseconds timeout);

 private:
  static constexpr std::size_t kBatchSize = 32;
  static constexpr std::size_t kSlotSize = 2048;

  FileDescriptor socket_;
  bool waits_ = true;
  Bytes buffer_ = Bytes(kBatchSize * kSlotSize);
  std::vector<ByteView> frames_;
};

}  // namespace kelvane::test
