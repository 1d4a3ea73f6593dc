/*
 * Builds throwaway Ethernet links out of network namespaces and veth pairs, and finds out
 * beforehand whether the host allows it. Each entry into a namespace happens on a short-lived
 * thread, because Linux assigns network namespaces per thread and the caller must stay in its own.
 * A pair is created first, then both ends are brought up, then each is waited for. Setup failures
 * travel as exceptions, while the fixture turns a missing privilege or program into a skip or a
 * failure.
 */
#include "tests/support/wire.h"

#include <fcntl.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>

#include <cstdlib>
#include <future>
#include <stdexcept>
#include <system_error>

#include "kelvane/platform/network_configuration.h"
#include "kelvane/platform/text.h"

namespace kelvane::test {
namespace {

// get() waits for the thread to end and rethrows what the function threw, so callers see failures
// as if they had made the call themselves.
void onOwnThread(const std::function<void()>& function) { std::async(std::launch::async, function).get(); }

// Reads errno, so nothing that may change it should run between the failing call and this one.
void check(bool succeeded, const char* what) {
  if (!succeeded) throw std::system_error(errno, std::generic_category(), what);
}

std::string addressText(std::uint64_t address) {
  std::string text;
  // Goes from the highest byte to the lowest: 0x02000000000A gives ":02:00:00:00:00:0a", whose
  // leading colon is then cut off.
  for (int shift = 40; shift >= 0; shift -= 8) appendFormat(text, ":%02" PRIx64, address >> shift & 0xFF);
  return text.substr(1);
}

}  // namespace

NetworkNamespace::NetworkNamespace() {
  onOwnThread([this] {
    check(unshare(CLONE_NEWNET) == 0, "making a network namespace");
    // It has to be thread-self: /proc/self would give the main thread's namespace, which unshare()
    // left alone. The open descriptor keeps the new namespace alive once this thread has ended.
    descriptor_ = FileDescriptor(open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC));
    check(static_cast<bool>(descriptor_), "opening the network namespace");
  });
}

void NetworkNamespace::enter(const std::function<void()>& function) const {
  onOwnThread([&] {
    check(setns(descriptor(), CLONE_NEWNET) == 0, "entering the network namespace");
    function();
  });
}

void NetworkNamespace::ip(const Arguments& arguments) const {
  Arguments command{"ip"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  if (ChildProcess(command, this).finish() != 0) throw std::runtime_error("failed: " + testing::PrintToString(command));
}

void waitUntilRunning(const VethEnd& end) {
  end.where.enter([&] {
    // Subscribes before the flags are first read, so that a change between the reading and the
    // waiting is queued and not missed.
    const auto events = FileDescriptor::socket(AF_NETLINK, SOCK_RAW, NETLINK_ROUTE);
    events.setOption(SOL_SOCKET, SO_RCVTIMEO, timeval{.tv_sec = kPatience / std::chrono::seconds(1)});
    check(events.bind(sockaddr_nl{.nl_family = AF_NETLINK, .nl_groups = RTMGRP_LINK}), "watching the link");
    ifreq request{};
    // copy() adds no terminator; the zeroed request and the byte held back supply it.
    end.name.copy(request.ifr_name, sizeof request.ifr_name - 1);
    while (ioctl(events.get(), SIOCGIFFLAGS, &request) != 0 || (request.ifr_flags & IFF_RUNNING) == 0) {
      // The message itself is discarded, since the loop reads the flags afresh. If none comes
      // within kPatience, recv() fails and check() throws.
      check(recv(events.get(), nullptr, 0, 0) >= 0, "waiting for the link");
    }
  });
}

void addVethPair(const VethEnd& one, const VethEnd& other) {
  // `ip` is another process, so the path names this process's ID and descriptor, which must stay
  // open while `ip` runs.
  const std::string otherNamespace = formatted("/proc/%d/fd/%d", getpid(), other.where.descriptor());
  one.where.ip({"link", "add", "name", one.name, "address", addressText(one.macAddress), "type", "veth", "peer", "name",
                other.name, "address", addressText(other.macAddress), "netns", otherNamespace});
  for (const VethEnd* end : {&one, &other}) {
    // Without an IPv6 address the kernel has nothing to say on the wire. A kernel without IPv6 refuses, to no harm.
    ChildProcess({"ip", "link", "set", "dev", end->name, "addrgenmode", "none"}, &end->where).finish();
    end->where.ip({"link", "set", "dev", end->name, "up"});
  }
  // A veth end has carrier only when its peer is up too, so the waiting cannot move into the loop.
  waitUntilRunning(one);
  waitUntilRunning(other);
}

std::string whyNoWire(const Arguments& programs) {
  Arguments needed = programs;
  needed.emplace_back("ip");
  for (const std::string& program : needed) {
    // The name is passed as $0 and not pasted into the script, so the shell does not interpret it.
    if (ChildProcess({"sh", "-c", "command -v \"$0\"", program}).finish() != 0) return program + " is not on the PATH";
  }
  try {
    const NetworkNamespace probe;
  } catch (const std::system_error& error) {
    return std::string(error.what()) + " (run as root, or under `unshare -r`)";
  }
  return {};
}

void WireTest::SetUp() {
  programs_.emplace_back("tshark");
  const std::string reason = whyNoWire(programs_);
  if (reason.empty()) return;
  const char* required = std::getenv("KELVANE_REQUIRE_PRIVILEGED_TESTS");
  // FAIL and GTEST_SKIP both return from here. Only the exact value "1" selects failure.
  if (required && std::string_view(required) == "1") FAIL() << "Cannot test on a wire: " << reason;
  GTEST_SKIP() << "Cannot test on a wire: " << reason;
}

void enableAVMode(std::string_view interfaceName) {
  auto preferences = NetworkPreferences::open("kelvane.test").value();
  if (!preferences.setAVCapability(interfaceName, true) || !preferences.commitChanges() ||
      !preferences.applyChanges()) {
    throw std::runtime_error("cannot switch on AV mode on " + std::string(interfaceName));
  }
}

}  // namespace kelvane::test
