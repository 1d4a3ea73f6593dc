#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "kelvane/platform/bytes.h"

namespace kelvane {

/// A video frame's bytes, which the driver can find by their identifier for as long as the surface lives.
class Surface {
 public:
  /// A surface of `size` zero bytes.
  static std::shared_ptr<Surface> create(std::size_t size);

  /// Null if no live surface has that identifier.
  static std::shared_ptr<Surface> withIdentifier(std::uint32_t identifier);

  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
  ~Surface();

  /// Never 0.
  std::uint32_t identifier() const { return identifier_; }

  /// Not guarded: leave the bytes alone while the surface is being sent.
  MutableByteView bytes() { return bytes_; }

 private:
  explicit Surface(std::size_t size) : bytes_(size) {}

  std::uint32_t identifier_ = 0;
  Bytes bytes_;
};

}  // namespace kelvane
