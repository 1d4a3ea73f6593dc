/*
 * Records the frames that cross an interface and has tshark decode them. Frames wait in the
 * socket's receive buffer until collect copies them into frames_, which both frames and waitFor
 * build on. For decoding they become a pcap file in memory, which tshark reads.
 */
#include "tests/support/capture.h"

#include <sys/mman.h>

#include <stdexcept>

#include "kelvane/platform/text.h"

namespace kelvane::test {
namespace {

using namespace std::chrono_literals;

Bytes pcapOf(const std::vector<Bytes>& frames) {
  constexpr std::size_t kFileHeaderSize = 24;
  constexpr std::size_t kRecordHeaderSize = 16;
  constexpr std::uint32_t kMagic = 0xA1B2C3D4;
  constexpr std::uint32_t kEthernet = 1;

  std::size_t size = kFileHeaderSize;
  // Two frames of 60 bytes make 24 + 2 * (16 + 60) = 176 bytes.
  for (const Bytes& frame : frames) size += kRecordHeaderSize + frame.size();
  Bytes file(size);
  ByteWriter writer(file);
  writer.u32(kMagic).u16(2).u16(4).u32(0).u32(0).u32(UINT16_MAX).u32(kEthernet);  // Version 2.4.
  for (const Bytes& frame : frames) writer.u64(0).u32(frame.size()).u32(frame.size()).bytes(frame);
  return file;
}

}  // namespace

std::vector<std::string> decodeFrames(const std::vector<Bytes>& frames, const std::string& displayFilter,
                                      const Arguments& fields) {
  const Bytes pcap = pcapOf(frames);
  const FileDescriptor file(memfd_create("capture", 0));  // tshark inherits it.
  if (write(file.get(), pcap.data(), pcap.size()) != std::ssize(pcap)) throw std::runtime_error("writing the capture");

  // tshark resolves this path itself, to its own copy of the descriptor. Opening it anew starts at
  // offset 0, although the write left this one at the end.
  const std::string path = formatted("/proc/self/fd/%d", file.get());
  Arguments command{"tshark", "-n", "-r", path, "-Y", displayFilter, "-T", "fields", "-E", "separator=/s"};
  for (const std::string& field : fields) command.insert(command.end(), {"-e", field});
  ChildProcess tshark(command);
  // finish also drains the output, so tshark cannot block on it; readAllLines then takes the lines
  // from what was kept.
  if (tshark.finish() != 0) throw std::runtime_error("failed: " + testing::PrintToString(command));
  return tshark.readAllLines();
}

Capture::Capture(const NetworkNamespace& where, const std::string& interfaceName)
    : socket_(interfaceName, BareSocket::kEverything, &where) {}

bool Capture::collect(std::chrono::milliseconds timeout) {
  socket_.setTimeout(timeout);
  const auto batch = socket_.receiveBatch();
  for (const ByteView frame : batch) frames_.push_back(toBytes(frame));
  return !batch.empty();
}

const std::vector<Bytes>& Capture::frames() {
  while (collect(0ms)) {
  }
  return frames_;
}

bool Capture::waitFor(const std::function<bool(ByteView)>& wanted) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  // The position carries over between rounds, so one call tests each frame once, while a new call
  // starts again from the first recorded frame.
  for (std::size_t next = 0; std::chrono::steady_clock::now() < deadline; collect(1s)) {
    for (; next < frames_.size(); ++next) {
      if (wanted(frames_[next])) return true;
    }
  }
  return false;
}

}  // namespace kelvane::test
