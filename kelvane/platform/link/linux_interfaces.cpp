#include "kelvane/platform/link/linux_interfaces.h"

#include <ifaddrs.h>
#include <linux/ethtool.h>
#include <linux/rtnetlink.h>
#include <linux/sockios.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <netpacket/packet.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "kelvane/platform/internal/file_descriptor.h"
#include "kelvane/platform/internal/thread.h"
#include "kelvane/platform/log.h"

namespace kelvane::driver {

std::optional<std::vector<LinuxInterface>> linuxInterfaces() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return std::nullopt;
  const std::unique_ptr<ifaddrs, void (*)(ifaddrs*)> owner(list, freeifaddrs);

  std::vector<LinuxInterface> interfaces;
  for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
    if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_PACKET) continue;
    const auto& address = *reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
    if (address.sll_hatype != ARPHRD_ETHER || address.sll_halen != kMACSize) continue;
    interfaces.push_back({address.sll_ifindex, entry->ifa_name, ByteReader(address.sll_addr).u48()});
  }
  std::ranges::sort(interfaces, {}, &LinuxInterface::index);
  return interfaces;
}

// Asked of the device, since /sys may show another network namespace.
std::uint64_t linuxLinkSpeed(const std::string& name) {
  constexpr std::uint64_t kMegabit = 1'000'000;
  ethtool_cmd settings{.cmd = ETHTOOL_GSET};
  ifreq request{};
  name.copy(request.ifr_name, sizeof request.ifr_name - 1);
  request.ifr_data = reinterpret_cast<char*>(&settings);
  const auto socket = FileDescriptor::socket(AF_UNIX, SOCK_DGRAM);
  if (ioctl(socket.get(), SIOCETHTOOL, &request) != 0) return 0;
  const std::uint32_t speed = ethtool_cmd_speed(&settings);
  return speed == static_cast<std::uint32_t>(SPEED_UNKNOWN) ? 0 : speed * kMegabit;
}

bool isLinuxWiFi(const std::string& name) {
  return access(("/sys/class/net/" + name + "/phy80211").c_str(), F_OK) == 0;
}

// The messages themselves are not read: looking again is simpler, and is right after lost messages too.
void watchLinuxInterfaces(std::function<void()> changed) {
  auto socket = FileDescriptor::socket(AF_NETLINK, SOCK_RAW, NETLINK_ROUTE);
  const bool subscribed = socket && socket.bind(sockaddr_nl{.nl_family = AF_NETLINK, .nl_groups = RTMGRP_LINK});
  changed();

  auto watch = [socket = std::move(socket), changed = std::move(changed)] {
    while (recv(socket.get(), nullptr, 0, 0) >= 0 || errno == ENOBUFS || errno == EINTR) {
      while (recv(socket.get(), nullptr, 0, MSG_DONTWAIT) >= 0) {
      }
      changed();
    }
  };
  if (!subscribed || !detail::startThread("kelvane.netlink", std::move(watch))) {
    logError("Cannot watch for network interfaces; only those present now will be seen");
  }
}

}  // namespace kelvane::driver
