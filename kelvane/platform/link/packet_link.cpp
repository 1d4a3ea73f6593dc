#include "kelvane/platform/link/packet_link.h"

#include <arpa/inet.h>
#include <linux/filter.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <poll.h>
#include <sys/eventfd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <system_error>

#include "kelvane/platform/internal/file_descriptor.h"
#include "kelvane/platform/internal/scheduler.h"
#include "kelvane/platform/internal/thread.h"
#include "kelvane/platform/log.h"

namespace kelvane::driver {
namespace {

// Enough for a few hundred milliseconds of eight streams, should the reader be kept from running.
constexpr int kSocketBufferSize = 16 << 20;

KSReturn resultOfErrno(int error) {
  switch (error) {
    case EPERM:
    case EACCES:
      return KSReturn::NotPrivileged;
    case EAGAIN:
    case ENOBUFS:
    case ENOMEM:
      return KSReturn::NoResources;
    case ENETDOWN:
    case ENODEV:
    case ENXIO:
      return KSReturn::NoDevice;
    case EMSGSIZE:
      return KSReturn::BadArgument;
    default:
      return KSReturn::Error;
  }
}

// A program that has the kernel drop what nobody has subscribed to. Received frames come to it without their VLAN tag,
// but those that another process sends still carry it.
std::vector<sock_filter> filterProgram(std::span<const FrameFilter> filters) {
  constexpr std::uint32_t kEtherTypeOffset = 2 * kMACSize;
  constexpr auto kPacketTypeOffset = static_cast<std::uint32_t>(SKF_AD_OFF + SKF_AD_PKTTYPE);
  constexpr sock_filter kAccept = BPF_STMT(BPF_RET | BPF_K, UINT32_MAX);
  constexpr sock_filter kReject = BPF_STMT(BPF_RET | BPF_K, 0);
  const auto load = [](std::uint16_t how, std::uint32_t offset) -> sock_filter { return BPF_STMT(how, offset); };
  const auto skipUnless = [](std::uint32_t value, std::uint8_t count) -> sock_filter {
    return BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, value, 0, count);
  };

  std::vector<sock_filter> program{
      load(BPF_LD | BPF_W | BPF_ABS, kPacketTypeOffset),
      skipUnless(PACKET_OTHERHOST, 1),
      kReject,
      load(BPF_LDX | BPF_IMM, 0),  // The index register holds the size of the tag.
      load(BPF_LD | BPF_H | BPF_ABS, kEtherTypeOffset),
      skipUnless(kEtherTypeVLAN, 1),
      load(BPF_LDX | BPF_IMM, kVLANTagSize),
  };
  std::set<std::pair<std::uint16_t, std::optional<std::uint8_t>>> kinds;
  for (const FrameFilter& filter : filters) kinds.emplace(filter.etherType, filter.subtype);
  for (const auto& [etherType, subtype] : kinds) {
    program.push_back(load(BPF_LD | BPF_H | BPF_IND, kEtherTypeOffset));
    program.push_back(skipUnless(etherType, subtype ? 3 : 1));
    if (subtype) {
      program.push_back(load(BPF_LD | BPF_B | BPF_IND, kEthernetHeaderSize));
      program.push_back(skipUnless(*subtype, 1));
    }
    program.push_back(kAccept);
  }
  program.push_back(kReject);
  return program;
}

bool attachFilter(const FileDescriptor& socket, std::span<const FrameFilter> filters) {
  auto program = filterProgram(filters);
  const sock_fprog description{static_cast<unsigned short>(program.size()), program.data()};
  return socket.setOption(SOL_SOCKET, SO_ATTACH_FILTER, description);
}

// The buffers of one `recvmmsg`.
class ReceiveBatch {
 public:
  ReceiveBatch() {
    for (std::size_t i = 0; i < slots_.size(); ++i) {
      slots_[i].vector = {slots_[i].bytes.data(), slots_[i].bytes.size()};
      messages_[i].msg_hdr = {.msg_iov = &slots_[i].vector,
                              .msg_iovlen = 1,
                              .msg_control = slots_[i].control.data(),
                              .msg_controllen = slots_[i].control.size()};
    }
  }
  ReceiveBatch(const ReceiveBatch&) = delete;
  ReceiveBatch& operator=(const ReceiveBatch&) = delete;

  // The frames that are waiting, valid until the next call.
  std::span<const Frame> read(const FileDescriptor& socket) {
    const int received = recvmmsg(socket.get(), messages_.data(), Link::kBatchSize, MSG_DONTWAIT, nullptr);
    std::size_t count = 0;
    for (int i = 0; i < received; ++i) {
      msghdr& message = messages_[i].msg_hdr;
      const auto frame = Frame::parse(ByteView(slots_[i].bytes).first(messages_[i].msg_len));
      if (frame && (message.msg_flags & MSG_TRUNC) == 0) {
        frames_[count] = *frame;
        if (const auto tag = strippedTag(message)) frames_[count].vlan = tag;
        ++count;
      }
      message.msg_controllen = slots_[i].control.size();
    }
    return {frames_.data(), count};
  }

 private:
  struct Slot {
    std::array<std::uint8_t, kMaxFrameSize> bytes;
    alignas(cmsghdr) std::array<std::uint8_t, CMSG_SPACE(sizeof(tpacket_auxdata))> control;
    iovec vector;
  };

  static std::optional<VLANTag> strippedTag(const msghdr& message) {
    const cmsghdr* control = CMSG_FIRSTHDR(&message);
    if (!control || control->cmsg_level != SOL_PACKET || control->cmsg_type != PACKET_AUXDATA) return std::nullopt;
    tpacket_auxdata details;
    std::memcpy(&details, CMSG_DATA(control), sizeof details);
    if ((details.tp_status & TP_STATUS_VLAN_VALID) == 0) return std::nullopt;
    return VLANTag::ofControlInformation(details.tp_vlan_tci);
  }

  std::array<Slot, Link::kBatchSize> slots_{};
  std::array<mmsghdr, Link::kBatchSize> messages_{};
  std::array<Frame, Link::kBatchSize> frames_;
};

// One spell of being open. The reading thread and each sender share it, so closing waits for neither.
struct Channel {
  FileDescriptor socket;
  FileDescriptor wakeUp{eventfd(0, EFD_CLOEXEC)};
  std::atomic<bool> closed = false;

  void readUntilClosed(const Queue& queue, const Link::Receiver& receiver) const {
    const auto batch = std::make_unique<ReceiveBatch>();
    std::array<pollfd, 2> events{{{.fd = socket.get(), .events = POLLIN}, {.fd = wakeUp.get(), .events = POLLIN}}};
    while (!closed) {
      const auto frames = batch->read(socket);
      if (!frames.empty()) {
        const detail::Scheduler::Burst burst;
        queue.sync([&] {
          if (!closed) receiver(frames);
        });
      }
      if (frames.size() < Link::kBatchSize) poll(events.data(), events.size(), -1);
    }
  }
};

class PacketLink final : public Link {
 public:
  PacketLink(int index, std::string name) : index_(index), name_(std::move(name)) {}
  ~PacketLink() override { close(); }

  KSReturn checkAccess() const override {
    return FileDescriptor::socket(AF_PACKET, SOCK_RAW) ? KSReturn::Success : complain(errno);
  }

  KSReturn open(const Queue& queue, Receiver receiver) override {
    const auto channel = std::make_shared<Channel>();
    if (!channel->wakeUp || !openSocket(channel->socket)) return failToOpen(errno);
    auto read = [channel, queue, receiver = std::move(receiver)] { channel->readUntilClosed(queue, receiver); };
    if (!detail::startThread("kelvane.link", std::move(read))) return failToOpen(EAGAIN);

    lastOpenError_ = 0;
    const std::lock_guard lock(mutex_);
    channel_ = channel;
    return KSReturn::Success;
  }

  void close() override {
    std::unique_lock lock(mutex_);
    const auto channel = std::move(channel_);
    lock.unlock();
    if (!channel) return;
    groups_.clear();
    channel->closed = true;
    eventfd_write(channel->wakeUp.get(), 1);
  }

  void setFilters(std::span<const FrameFilter> filters) override {
    const FileDescriptor& socket = channel_->socket;
    if (!attachFilter(socket, filters)) complain(errno);

    std::set<MAC> groups = groupsOf(filters);
    for (const MAC group : groups) {
      if (!groups_.contains(group) && !changeMembership(socket, PACKET_ADD_MEMBERSHIP, group)) complain(errno);
    }
    for (const MAC group : groups_) {
      if (!groups.contains(group)) changeMembership(socket, PACKET_DROP_MEMBERSHIP, group);
    }
    groups_ = std::move(groups);
  }

  KSReturn send(std::span<const ByteView> frames) override {
    std::unique_lock lock(mutex_);
    const auto channel = channel_;
    lock.unlock();
    if (!channel) return KSReturn::NotOpen;

    std::array<iovec, kBatchSize> vectors;
    std::array<mmsghdr, kBatchSize> messages;
    for (std::size_t i = 0; i < frames.size(); ++i) {
      vectors[i] = {const_cast<std::uint8_t*>(frames[i].data()), frames[i].size()};
      messages[i] = {.msg_hdr = {.msg_iov = &vectors[i], .msg_iovlen = 1}};
    }
    for (std::size_t done = 0; done < frames.size();) {
      const int sent = sendmmsg(channel->socket.get(), &messages[done], frames.size() - done, MSG_DONTWAIT);
      if (sent < 0 && errno != EINTR) return resultOfErrno(errno);
      if (sent > 0) done += sent;
    }
    return KSReturn::Success;
  }

 private:
  // Only a socket for all protocols sees what other processes send on the interface, and the VLAN tags. It receives
  // nothing until it is bound, by when its filter is in place.
  bool openSocket(FileDescriptor& socket) const {
    socket = FileDescriptor::socket(AF_PACKET, SOCK_RAW);
    if (!socket) return false;
    // Going beyond the system's limit takes CAP_NET_ADMIN; without it, get what there is.
    for (const auto& [forced, plain] : {std::pair(SO_RCVBUFFORCE, SO_RCVBUF), std::pair(SO_SNDBUFFORCE, SO_SNDBUF)}) {
      if (!socket.setOption(SOL_SOCKET, forced, kSocketBufferSize)) {
        socket.setOption(SOL_SOCKET, plain, kSocketBufferSize);
      }
    }
    return attachFilter(socket, {}) && socket.setOption(SOL_PACKET, PACKET_AUXDATA, 1) &&
           socket.bind(sockaddr_ll{.sll_family = AF_PACKET, .sll_protocol = htons(ETH_P_ALL), .sll_ifindex = index_});
  }

  bool changeMembership(const FileDescriptor& socket, int change, MAC group) const {
    packet_mreq request{.mr_ifindex = index_, .mr_type = PACKET_MR_MULTICAST, .mr_alen = kMACSize};
    ByteWriter(request.mr_address).u48(group);
    return socket.setOption(SOL_PACKET, change, request);
  }

  // Clients try again and again, so a reason is logged once.
  KSReturn failToOpen(int error) {
    return std::exchange(lastOpenError_, error) == error ? resultOfErrno(error) : complain(error);
  }

  KSReturn complain(int error) const {
    const KSReturn result = resultOfErrno(error);
    if (result == KSReturn::NotPrivileged) {
      logError("Cannot use %s for AVB: the process needs the CAP_NET_RAW capability", name_.c_str());
    } else {
      logError("Cannot set up the packet socket on %s: %s", name_.c_str(),
               std::generic_category().message(error).c_str());
    }
    return result;
  }

  const int index_;
  const std::string name_;

  std::mutex mutex_;
  std::shared_ptr<Channel> channel_;  // Changed on the queue and under the mutex; either will do for reading.

  // Guarded by the queue.
  std::set<MAC> groups_;
  int lastOpenError_ = 0;
};

}  // namespace

std::shared_ptr<Link> makePacketLink(int interfaceIndex, std::string interfaceName) {
  return std::make_shared<PacketLink>(interfaceIndex, std::move(interfaceName));
}

}  // namespace kelvane::driver
