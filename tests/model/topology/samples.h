#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kelvane/model/core/model_object.h"

namespace kelvane::test {

using Numbers = std::vector<std::uint64_t>;

/// One descriptor, written by hand, in which no two neighbouring fields have the same value.
struct Sample {
  std::string name;
  std::vector<DescriptorType> types;  ///< All that share the layout.
  std::string body;                   ///< For `hex`: what follows type and index.
  std::function<Numbers(const AVB17221AEMModelObject&)> getters;
  Numbers answers;
  std::vector<std::size_t> lists;  ///< Where each list's offset and count stand.

  /// With index 0x0102.
  Bytes bytes(DescriptorType type) const;
  Bytes bytes() const { return bytes(types.front()); }
};

const std::vector<Sample>& samples();

/// A new object of the registry's class, with its type set.
std::shared_ptr<AVB17221AEMModelObject> blank(DescriptorType type);

/// A new object that has read the sample of `type`.
std::shared_ptr<AVB17221AEMModelObject> sampleOf(DescriptorType type);

}  // namespace kelvane::test
