// A tour of the library. Run it with scripts/demo.

#include <cstdio>
#include <string>

#include "kelvane/interface/mac_address.h"
#include "kelvane/platform/observable.h"

int main() {
  using kelvane::AVBMACAddress;

  kelvane::Observed<AVBMACAddress> destination;
  const auto observation = destination.observe(&AVBMACAddress::stringRepresentation, [](const std::string& text) {
    std::printf("The destination is now %s\n", text.c_str());
  });
  destination.update([](AVBMACAddress& address) { address.setStringRepresentation("90:E0:F0:00:FE:01"); });
  destination.update([](AVBMACAddress& address) { address.setMulticast(true); });
}
