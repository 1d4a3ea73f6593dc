#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tests/support/bare_socket.h"

namespace kelvane::test {

/// What tshark makes of `frames`: one line for each that passes the display filter, with the values of `fields`
/// separated by spaces. A field that occurs several times has its values joined by commas.
std::vector<std::string> decodeFrames(const std::vector<Bytes>& frames, const std::string& displayFilter,
                                      const Arguments& fields);

/// Records every frame that crosses an interface, in either direction, from its construction on.
class Capture {
 public:
  Capture(const NetworkNamespace& where, const std::string& interfaceName);

  /// All so far.
  const std::vector<Bytes>& frames();

  /// Waits until one of the frames so far or to come is `wanted`; false after `kPatience`.
  [[nodiscard]] bool waitFor(const std::function<bool(ByteView)>& wanted);

  std::vector<std::string> decode(const std::string& displayFilter, const Arguments& fields) {
    return decodeFrames(frames(), displayFilter, fields);
  }

  /// One line for each frame that tshark finds malformed or in error.
  std::vector<std::string> malformed() {
    return decode("_ws.malformed || _ws.expert.severity == error", {"frame.number", "_ws.expert.message"});
  }

 private:
  bool collect(std::chrono::milliseconds timeout);

  BareSocket socket_;
  std::vector<Bytes> frames_;
};

}  // namespace kelvane::test
