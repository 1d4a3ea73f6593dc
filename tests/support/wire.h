#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "kelvane/platform/internal/file_descriptor.h"
#include "tests/support/child_process.h"

// Real Ethernet for system tests and benchmarks: veth pairs between network namespaces of their own. The library runs
// there in child processes (`Peer`, `ChildProcess`); the test's own process stays outside. Failures to set up throw.

namespace kelvane::test {

/// A new, empty network namespace. It has no name, so it collides with none and goes with its last user.
class NetworkNamespace {
 public:
  NetworkNamespace();

  /// Runs `function` on a thread inside the namespace. Sockets that it opens stay there.
  void enter(const std::function<void()>& function) const;

  /// Runs iproute2's `ip` there.
  void ip(const Arguments& arguments) const;

  int descriptor() const { return descriptor_.get(); }

 private:
  FileDescriptor descriptor_;
};

struct VethEnd {
  const NetworkNamespace& where;
  std::string name;
  std::uint64_t macAddress;
};

/// Until the kernel has dealt with its carrier, an interface that has been brought up drops what is sent on it.
void waitUntilRunning(const VethEnd& end);

/// Joins two namespaces, and returns when frames can pass.
void addVethPair(const VethEnd& one, const VethEnd& other);

/// Two hosts and a cable.
struct Wire {
  static constexpr const char* kInterfaceA = "veth0";
  static constexpr const char* kInterfaceB = "veth1";
  static constexpr std::uint64_t kAddressA = 0x02000000000A;
  static constexpr std::uint64_t kAddressB = 0x02000000000B;

  Wire() { addVethPair({a, kInterfaceA, kAddressA}, {b, kInterfaceB, kAddressB}); }

  NetworkNamespace a;
  NetworkNamespace b;
};

/// Why this process cannot make a `Wire` or run all of `programs`; empty if it can.
std::string whyNoWire(const Arguments& programs = {});

/// The fixture of tests on a wire. It skips them, saying why, where privilege or a program is lacking; with
/// KELVANE_REQUIRE_PRIVILEGED_TESTS=1 in the environment it fails them instead.
class WireTest : public testing::Test {
 protected:
  /// `programs` are those needed besides ip and tshark.
  explicit WireTest(Arguments programs = {}) : programs_(std::move(programs)) {}

  void SetUp() override;

 private:
  Arguments programs_;
};

/// For a peer: switches AV mode on, or throws.
void enableAVMode(std::string_view interfaceName);

}  // namespace kelvane::test
