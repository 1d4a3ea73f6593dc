/*
 * Sends and receives whole Ethernet frames through a Linux packet socket bound to one interface.
 * The kernel fills fixed slots of one buffer, each with four bytes kept free in front, and
 * restoreTag turns a slot into a view, putting back the VLAN tag that was delivered separately.
 * The views point into that buffer, so the next receive overwrites them.
 */
#include "tests/support/bare_socket.h"

#include <arpa/inet.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>

#include <cstring>
#include <system_error>

// Test code is built without optimisation, so the paths that benchmarks time keep to plain arrays and pointers.

namespace kelvane::test {
namespace {

static_assert(BareSocket::kEverything == ETH_P_ALL);

constexpr int kReceiveBufferSize = 64 << 20;
constexpr std::size_t kAddressesSize = 2 * ETH_ALEN;
constexpr std::size_t kTagSize = 4;

// Linux takes the tag out of a received frame. `slot` has room for it, followed by the frame.
ByteView restoreTag(std::uint8_t* slot, const mmsghdr& message) {
  // Without a control message this stays zero, and the frame counts as untagged.
  tpacket_auxdata details{};
  if (const cmsghdr* control = CMSG_FIRSTHDR(&message.msg_hdr))
    std::memcpy(&details, CMSG_DATA(control), sizeof details);
  if ((details.tp_status & TP_STATUS_VLAN_VALID) == 0) return {slot + kTagSize, message.msg_len};
  // The frame lies at offset 4. Its 12 address bytes move to offset 0, which frees offsets 12 to
  // 15 for the tag, just before the EtherType at 16. The ranges overlap, hence memmove.
  std::memmove(slot, slot + kTagSize, kAddressesSize);
  ByteWriter({slot + kAddressesSize, kTagSize}).u16(ETH_P_8021Q).u16(details.tp_vlan_tci);
  return {slot, kTagSize + message.msg_len};
}

}  // namespace

BareSocket::BareSocket(const std::string& interfaceName, std::uint16_t etherType, const NetworkNamespace* where) {
  const auto open = [&] {
    socket_ = FileDescriptor::socket(AF_PACKET, SOCK_RAW);
    // Going beyond the system's limit takes a privilege; without it, the plain option stays within
    // the limit.
    if (!socket_.setOption(SOL_SOCKET, SO_RCVBUFFORCE, kReceiveBufferSize)) {
      socket_.setOption(SOL_SOCKET, SO_RCVBUF, kReceiveBufferSize);
    }
    if (etherType == kEverything) socket_.setOption(SOL_PACKET, PACKET_AUXDATA, 1);
    const auto index = static_cast<int>(if_nametoindex(interfaceName.c_str()));
    const sockaddr_ll address{.sll_family = AF_PACKET, .sll_protocol = htons(etherType), .sll_ifindex = index};
    // Index 0 must not reach bind, where it would mean every interface.
    if (index == 0 || !socket_.bind(address)) {
      throw std::system_error(errno, std::generic_category(), "opening a packet socket on " + interfaceName);
    }
  };
  where ? where->enter(open) : open();
  setTimeout(kPatience);
  frames_.resize(kBatchSize);
}

void BareSocket::setTimeout(std::chrono::milliseconds timeout) {
  waits_ = timeout.count() > 0;
  // To the socket, a timeout of zero means waiting for ever, so waits_ covers that case. 1500 ms
  // becomes 1 s and 500000 µs.
  socket_.setOption(SOL_SOCKET, SO_RCVTIMEO, timeval{timeout.count() / 1000, timeout.count() % 1000 * 1000});
}

void BareSocket::send(ByteView frame) {
  if (::send(socket_.get(), frame.data(), frame.size(), 0) < 0) {
    throw std::system_error(errno, std::generic_category(), "sending a frame");
  }
}

void BareSocket::send(std::span<const ByteView> frames) {
  iovec vectors[kBatchSize];
  mmsghdr messages[kBatchSize];
  while (!frames.empty()) {
    const std::size_t count = std::min(frames.size(), kBatchSize);
    const ByteView* frame = frames.data();
    for (std::size_t i = 0; i < count; ++i) {
      vectors[i] = {const_cast<std::uint8_t*>(frame[i].data()), frame[i].size()};
      messages[i] = {.msg_hdr = {.msg_iov = &vectors[i], .msg_iovlen = 1}};
    }
    const int sent = sendmmsg(socket_.get(), messages, count, 0);
    if (sent < 0) throw std::system_error(errno, std::generic_category(), "sending frames");
    // The kernel may take fewer than offered; the rest go into the next round. 70 frames need at
    // least three: 32, 32 and 6.
    frames = frames.subspan(sent);
  }
}

std::span<const ByteView> BareSocket::receiveBatch(std::size_t limit) {
  iovec vectors[kBatchSize];
  mmsghdr messages[kBatchSize];
  alignas(cmsghdr) std::uint8_t controls[kBatchSize][CMSG_SPACE(sizeof(tpacket_auxdata))];
  std::uint8_t* const slots = buffer_.data();
  limit = std::min(limit, kBatchSize);
  for (std::size_t i = 0; i < limit; ++i) {
    vectors[i] = {slots + i * kSlotSize + kTagSize, kSlotSize - kTagSize};
    messages[i].msg_hdr = {
        .msg_iov = &vectors[i], .msg_iovlen = 1, .msg_control = controls[i], .msg_controllen = sizeof controls[i]};
  }
  // Waits for the first frame only, then takes what else is there. A timeout or an error gives -1,
  // which becomes an empty batch.
  const int count =
      std::max(0, recvmmsg(socket_.get(), messages, limit, waits_ ? MSG_WAITFORONE : MSG_DONTWAIT, nullptr));
  for (int i = 0; i < count; ++i) frames_[i] = restoreTag(slots + i * kSlotSize, messages[i]);
  return {frames_.data(), static_cast<std::size_t>(count)};
}

}  // namespace kelvane::test
