/*
 * Builds matching dictionaries that find an interface by name, and nests such a dictionary as the
 * parent condition when looking for services below it.
 */
#include "kelvane/platform/abi/network.h"

#include "kelvane/platform/registry.h"

namespace kelvane::abi {

Plist interfaceMatching(std::string_view name, std::string_view className) {
  Plist properties;
  properties.set(kInterfaceNameKey, name);
  return matching(className, std::move(properties));
}

Plist interfaceServiceMatching(std::string_view className, std::string_view interfaceName) {
  return matching(className, {}, interfaceMatching(interfaceName));
}

// Only the parent's class differs: the adapter carries the interface's name too.
Plist adapterServiceMatching(std::string_view className, std::string_view interfaceName) {
  return matching(className, {}, interfaceMatching(interfaceName, kInterfaceAdapterClass));
}

}  // namespace kelvane::abi
