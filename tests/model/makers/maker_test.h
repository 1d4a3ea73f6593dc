#pragma once

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kelvane/interface/hardware_interface.h"
#include "kelvane/model/core/child_field.h"
#include "kelvane/model/model.h"
#include "kelvane/platform/clock.h"
#include "kelvane/platform/in_memory_network.h"
#include "tests/support/log_capture.h"
#include "tests/support/sample_models.h"

namespace kelvane::test {

/// In virtual time: the interface "mem0", for which models are made.
class MakerTest : public testing::Test {
 protected:
  MakerTest() {
    network_.addInterface({.name = "mem0", .macAddress = 0x0200000000aa});
    interface_ = AVBInterface::create<AVBEthernetInterface>("mem0");
  }

  /// The signature of a PNG file, padded to `size`.
  static Bytes png(std::size_t size) {
    Bytes file{0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
    file.resize(size);
    return file;
  }

  /// The strings of the only locale from the third on, "-" standing for an absent one.
  static std::vector<std::string> stringsAfterModelName(const AVB17221AEMConfiguration& configuration) {
    std::vector<std::string> texts;
    for (const auto& block : configuration.localizations().front()->strings()) {
      for (std::uint8_t index = 0; index < 7; ++index) texts.push_back(block->stringAtIndex(index).value_or("-"));
    }
    while (texts.back() == "-") texts.pop_back();
    return {texts.begin() + 2, texts.end()};
  }

  static std::vector<std::uint64_t> formatWords(const AVB17221AEMStream& stream) {
    std::vector<std::uint64_t> words;
    for (const auto& format : stream.formats()) words.push_back(format->streamFormat());
    return words;
  }

  static void expectParentsThroughout(const std::shared_ptr<AVB17221AEMEntity>& entity) {
    for (const auto& container : allDescriptors(entity)) {
      for (const auto* row : container->childFields()) {
        for (const auto& child : row->children(*container))
          EXPECT_EQ(child->parent(), container) << child->description();
      }
    }
  }

  ManualClock clock_;
  LogCapture log_;
  InMemoryNetwork network_;
  std::shared_ptr<AVBInterface> interface_;
};

}  // namespace kelvane::test
