/*
 * Defines small records that tie a run of sub-signals to an output or a source of a block. The run
 * is kept in a common base, two middle classes add the index for either direction, and four final
 * classes give each block its own mapping type. The block templates take these final types as
 * parameters.
 */
#pragma once

#include <cstdint>

#include "kelvane/model/core/record.h"

// The mappings of the blocks that take signals apart or put them together.

namespace kelvane {

/// A run of sub-signals.
class AEMSubSignalMapping : public AEMRecord {
 public:
  // These accessors read and write the members directly, without the `get` and `set` that the
  // controls use.
  std::uint16_t subSignalStart() const { return subSignalStart_; }
  void setSubSignalStart(std::uint16_t start) { subSignalStart_ = start; }
  std::uint16_t subSignalCount() const { return subSignalCount_; }
  void setSubSignalCount(std::uint16_t count) { subSignalCount_ = count; }

  const FieldList& fields() const override;

 protected:
  // The members have no default initializers, so each subclass must pass both values through here.
  AEMSubSignalMapping(std::uint16_t start, std::uint16_t count) : subSignalStart_(start), subSignalCount_(count) {}

 private:
  std::uint16_t subSignalStart_;
  std::uint16_t subSignalCount_;
};

/// A run of a block's input that goes to one of its outputs.
class AEMOutputMapping : public AEMSubSignalMapping {
 public:
  // Delegates to the full constructor, so a new mapping is an empty run for output 0.
  AEMOutputMapping() : AEMOutputMapping(0, 0, 0) {}
  // For example, start 4, count 2 and output 1 send sub-signals 4 and 5 of the input to output 1.
  // No range is checked.
  AEMOutputMapping(std::uint16_t start, std::uint16_t count, std::uint16_t outputIndex)
      : AEMSubSignalMapping(start, count), outputIndex_(outputIndex) {}

  std::uint16_t outputIndex() const { return outputIndex_; }
  void setOutputIndex(std::uint16_t index) { outputIndex_ = index; }

  const FieldList& fields() const override;

 private:
  std::uint16_t outputIndex_;
};

/// A run of a block's output that comes from one of its sources.
class AEMInputMapping : public AEMSubSignalMapping {
 public:
  AEMInputMapping() : AEMInputMapping(0, 0, 0) {}
  // Read the other way round: start 4, count 2 and input 1 mean that sub-signals 4 and 5 of the
  // block's output come from source 1.
  AEMInputMapping(std::uint16_t start, std::uint16_t count, std::uint16_t inputIndex)
      : AEMSubSignalMapping(start, count), inputIndex_(inputIndex) {}

  std::uint16_t inputIndex() const { return inputIndex_; }
  void setInputIndex(std::uint16_t index) { inputIndex_ = index; }

  const FieldList& fields() const override;

 private:
  std::uint16_t inputIndex_;
};

// Inherits the three-argument constructor. The default constructor is not inherited but generated,
// and it calls the base's, so all values still start at zero.
class AVB17221AEMSignalSplitterMapping final : public AEMOutputMapping {
 public:
  using AEMOutputMapping::AEMOutputMapping;
  const FieldList& fields() const override;
};

// Stays a separate type from the splitter's mapping, although the data is the same, because
// `fields` must return a different identity.
class AVB17221AEMSignalDemultiplexerMapping final : public AEMOutputMapping {
 public:
  using AEMOutputMapping::AEMOutputMapping;
  const FieldList& fields() const override;
};

class AVB17221AEMSignalCombinerMapping final : public AEMInputMapping {
 public:
  using AEMInputMapping::AEMInputMapping;
  const FieldList& fields() const override;
};

// Differs from the combiner's mapping in type and identity, not in data.
class AVB17221AEMSignalMultiplexerMapping final : public AEMInputMapping {
 public:
  using AEMInputMapping::AEMInputMapping;
  const FieldList& fields() const override;
};

}  // namespace kelvane
