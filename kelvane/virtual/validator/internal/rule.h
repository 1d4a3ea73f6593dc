#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kelvane/virtual/validator/validator.h"

// What the validator's rules share.

namespace kelvane::validation {

using Validator = AVBCustomVirtualAudioEntityAEMValidator;

/// Tells whether a log has gained errors since this was made.
class Verdict {
 public:
  explicit Verdict(const ValidationLog& log) : log_(log), errorsBefore_(log.errors.size()) {}

  bool passed() const { return log_.errors.size() == errorsBefore_; }

 private:
  const ValidationLog& log_;
  std::size_t errorsBefore_;
};

/// The configuration that holds an object, if any does.
class Surroundings {
 public:
  explicit Surroundings(const AVB17221AEMModelObject& object)
      : configuration_(std::dynamic_pointer_cast<AVB17221AEMConfiguration>(object.configuration())) {}

  std::uint16_t index() const { return configuration_ ? configuration_->descriptorIndex() : 0; }

  template <class T = AVB17221AEMModelObject>
  std::shared_ptr<T> find(DescriptorType type, std::uint16_t descriptorIndex) const {
    return configuration_ ? configuration_->objectOfType<T>(type, descriptorIndex) : nullptr;
  }

  void checkName(const AVB17221AEMNamedModelObject& object, const std::string& label, ValidationLog& log) const {
    Validator::validateObjectName(object.objectName(), object.localizedDescription(), label, configuration_.get(), log);
  }

 private:
  std::shared_ptr<AVB17221AEMConfiguration> configuration_;
};

/// The objects of a list, without the null entries that a model built in code may hold: the rules pass over those,
/// as the model makers do. The rules read every list of objects through this.
template <class Objects>
Objects present(const Objects& list) {
  if (std::ranges::find(list, nullptr) == std::ranges::end(list)) return list;
  std::vector objects(std::ranges::begin(list), std::ranges::end(list));
  std::erase(objects, nullptr);
  return Objects(std::move(objects));
}

inline std::string directionWord(bool input) { return localizedMessage(input ? "input" : "output"); }

/// Calls `report(j)` for each later position at which `list` repeats its element `i`.
template <class T, class Report>
void forEachRepeat(const List<T>& list, std::size_t i, Report report) {
  for (std::size_t j = i + 1; j < list.size(); ++j) {
    if (list[j] == list[i]) report(j);
  }
}

}  // namespace kelvane::validation
