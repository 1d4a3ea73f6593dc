#pragma once

#include <cstdint>
#include <string>

#include "kelvane/model/core/named_model_object.h"
#include "kelvane/model/topology/port.h"
#include "kelvane/model/topology/signal.h"
#include "kelvane/model/topology/stream_port.h"

namespace kelvane {

class AVB17221AEMControlBlock;
class AVB17221AEMMatrix;
class AVB17221AEMMixer;
class AVB17221AEMSignalCombiner;
class AVB17221AEMSignalDemultiplexer;
class AVB17221AEMSignalMultiplexer;
class AVB17221AEMSignalSelector;
class AVB17221AEMSignalSplitter;
class AVB17221AEMSignalTranscoder;

/// The base of the audio, video and sensor units: ports, and the controls and signal processing between them, in one
/// clock domain. Reading a stored form replaces all sixteen lists and renumbers the unit's tree from 0.
class AVB17221AEMUnit : public AVB17221AEMNamedClockDomainedModelObject {
 public:
  ObjectList<AVB17221AEMStreamPort> inputStreamPorts() const { return get(inputStreamPorts_.objects); }
  void setInputStreamPorts(ObjectList<AVB17221AEMStreamPort> list) { setChildren(inputStreamPorts_, std::move(list)); }
  std::uint16_t numberOfStreamInputPorts() const { return get(inputStreamPorts_.range.count); }
  void setNumberOfStreamInputPorts(std::uint16_t count) { set(inputStreamPorts_.range.count, count); }
  std::uint16_t baseStreamInputPort() const { return get(inputStreamPorts_.range.base); }
  void setBaseStreamInputPort(std::uint16_t index) { set(inputStreamPorts_.range.base, index); }

  ObjectList<AVB17221AEMStreamPort> outputStreamPorts() const { return get(outputStreamPorts_.objects); }
  void setOutputStreamPorts(ObjectList<AVB17221AEMStreamPort> list) {
    setChildren(outputStreamPorts_, std::move(list));
  }
  std::uint16_t numberOfStreamOutputPorts() const { return get(outputStreamPorts_.range.count); }
  void setNumberOfStreamOutputPorts(std::uint16_t count) { set(outputStreamPorts_.range.count, count); }
  std::uint16_t baseStreamOutputPort() const { return get(outputStreamPorts_.range.base); }
  void setBaseStreamOutputPort(std::uint16_t index) { set(outputStreamPorts_.range.base, index); }

  ObjectList<AVB17221AEMExternalPort> inputExternalPorts() const { return get(inputExternalPorts_.objects); }
  void setInputExternalPorts(ObjectList<AVB17221AEMExternalPort> list) {
    setChildren(inputExternalPorts_, std::move(list));
  }
  std::uint16_t numberOfExternalInputPorts() const { return get(inputExternalPorts_.range.count); }
  void setNumberOfExternalInputPorts(std::uint16_t count) { set(inputExternalPorts_.range.count, count); }
  std::uint16_t baseExternalInputPort() const { return get(inputExternalPorts_.range.base); }
  void setBaseExternalInputPort(std::uint16_t index) { set(inputExternalPorts_.range.base, index); }

  ObjectList<AVB17221AEMExternalPort> outputExternalPorts() const { return get(outputExternalPorts_.objects); }
  void setOutputExternalPorts(ObjectList<AVB17221AEMExternalPort> list) {
    setChildren(outputExternalPorts_, std::move(list));
  }
  std::uint16_t numberOfExternalOutputPorts() const { return get(outputExternalPorts_.range.count); }
  void setNumberOfExternalOutputPorts(std::uint16_t count) { set(outputExternalPorts_.range.count, count); }
  std::uint16_t baseExternalOutputPort() const { return get(outputExternalPorts_.range.base); }
  void setBaseExternalOutputPort(std::uint16_t index) { set(outputExternalPorts_.range.base, index); }

  ObjectList<AVB17221AEMInternalPort> inputInternalPorts() const { return get(inputInternalPorts_.objects); }
  void setInputInternalPorts(ObjectList<AVB17221AEMInternalPort> list) {
    setChildren(inputInternalPorts_, std::move(list));
  }
  std::uint16_t numberOfInternalInputPorts() const { return get(inputInternalPorts_.range.count); }
  void setNumberOfInternalInputPorts(std::uint16_t count) { set(inputInternalPorts_.range.count, count); }
  std::uint16_t baseInternalInputPort() const { return get(inputInternalPorts_.range.base); }
  void setBaseInternalInputPort(std::uint16_t index) { set(inputInternalPorts_.range.base, index); }

  ObjectList<AVB17221AEMInternalPort> outputInternalPorts() const { return get(outputInternalPorts_.objects); }
  void setOutputInternalPorts(ObjectList<AVB17221AEMInternalPort> list) {
    setChildren(outputInternalPorts_, std::move(list));
  }
  std::uint16_t numberOfInternalOutputPorts() const { return get(outputInternalPorts_.range.count); }
  void setNumberOfInternalOutputPorts(std::uint16_t count) { set(outputInternalPorts_.range.count, count); }
  std::uint16_t baseInternalOutputPort() const { return get(outputInternalPorts_.range.base); }
  void setBaseInternalOutputPort(std::uint16_t index) { set(outputInternalPorts_.range.base, index); }

  ObjectList<AVB17221AEMControl> controls() const { return get(controls_.objects); }
  void setControls(ObjectList<AVB17221AEMControl> list) { setChildren(controls_, std::move(list)); }
  std::uint16_t numberOfControls() const { return get(controls_.range.count); }
  void setNumberOfControls(std::uint16_t count) { set(controls_.range.count, count); }
  std::uint16_t baseControl() const { return get(controls_.range.base); }
  void setBaseControl(std::uint16_t index) { set(controls_.range.base, index); }

  ObjectList<AVB17221AEMSignalSelector> signalSelectors() const { return get(signalSelectors_.objects); }
  void setSignalSelectors(ObjectList<AVB17221AEMSignalSelector> list) {
    setChildren(signalSelectors_, std::move(list));
  }
  std::uint16_t numberOfSignalSelectors() const { return get(signalSelectors_.range.count); }
  void setNumberOfSignalSelectors(std::uint16_t count) { set(signalSelectors_.range.count, count); }
  std::uint16_t baseSignalSelector() const { return get(signalSelectors_.range.base); }
  void setBaseSignalSelector(std::uint16_t index) { set(signalSelectors_.range.base, index); }

  ObjectList<AVB17221AEMMixer> mixers() const { return get(mixers_.objects); }
  void setMixers(ObjectList<AVB17221AEMMixer> list) { setChildren(mixers_, std::move(list)); }
  std::uint16_t numberOfMixers() const { return get(mixers_.range.count); }
  void setNumberOfMixers(std::uint16_t count) { set(mixers_.range.count, count); }
  std::uint16_t baseMixer() const { return get(mixers_.range.base); }
  void setBaseMixer(std::uint16_t index) { set(mixers_.range.base, index); }

  ObjectList<AVB17221AEMMatrix> matrices() const { return get(matrices_.objects); }
  void setMatrices(ObjectList<AVB17221AEMMatrix> list) { setChildren(matrices_, std::move(list)); }
  std::uint16_t numberOfMatrices() const { return get(matrices_.range.count); }
  void setNumberOfMatrices(std::uint16_t count) { set(matrices_.range.count, count); }
  std::uint16_t baseMatrix() const { return get(matrices_.range.base); }
  void setBaseMatrix(std::uint16_t index) { set(matrices_.range.base, index); }

  ObjectList<AVB17221AEMSignalSplitter> splitters() const { return get(splitters_.objects); }
  void setSplitters(ObjectList<AVB17221AEMSignalSplitter> list) { setChildren(splitters_, std::move(list)); }
  std::uint16_t numberOfSplitters() const { return get(splitters_.range.count); }
  void setNumberOfSplitters(std::uint16_t count) { set(splitters_.range.count, count); }
  std::uint16_t baseSplitter() const { return get(splitters_.range.base); }
  void setBaseSplitter(std::uint16_t index) { set(splitters_.range.base, index); }

  ObjectList<AVB17221AEMSignalCombiner> combiners() const { return get(combiners_.objects); }
  void setCombiners(ObjectList<AVB17221AEMSignalCombiner> list) { setChildren(combiners_, std::move(list)); }
  std::uint16_t numberOfCombiners() const { return get(combiners_.range.count); }
  void setNumberOfCombiners(std::uint16_t count) { set(combiners_.range.count, count); }
  std::uint16_t baseCombiner() const { return get(combiners_.range.base); }
  void setBaseCombiner(std::uint16_t index) { set(combiners_.range.base, index); }

  ObjectList<AVB17221AEMSignalDemultiplexer> demultiplexers() const { return get(demultiplexers_.objects); }
  void setDemultiplexers(ObjectList<AVB17221AEMSignalDemultiplexer> list) {
    setChildren(demultiplexers_, std::move(list));
  }
  std::uint16_t numberOfDemultiplexers() const { return get(demultiplexers_.range.count); }
  void setNumberOfDemultiplexers(std::uint16_t count) { set(demultiplexers_.range.count, count); }
  std::uint16_t baseDemultiplexer() const { return get(demultiplexers_.range.base); }
  void setBaseDemultiplexer(std::uint16_t index) { set(demultiplexers_.range.base, index); }

  ObjectList<AVB17221AEMSignalMultiplexer> multiplexers() const { return get(multiplexers_.objects); }
  void setMultiplexers(ObjectList<AVB17221AEMSignalMultiplexer> list) { setChildren(multiplexers_, std::move(list)); }
  std::uint16_t numberOfMultiplexers() const { return get(multiplexers_.range.count); }
  void setNumberOfMultiplexers(std::uint16_t count) { set(multiplexers_.range.count, count); }
  std::uint16_t baseMultiplexer() const { return get(multiplexers_.range.base); }
  void setBaseMultiplexer(std::uint16_t index) { set(multiplexers_.range.base, index); }

  ObjectList<AVB17221AEMSignalTranscoder> transcoders() const { return get(transcoders_.objects); }
  void setTranscoders(ObjectList<AVB17221AEMSignalTranscoder> list) { setChildren(transcoders_, std::move(list)); }
  std::uint16_t numberOfTranscoders() const { return get(transcoders_.range.count); }
  void setNumberOfTranscoders(std::uint16_t count) { set(transcoders_.range.count, count); }
  std::uint16_t baseTranscoder() const { return get(transcoders_.range.base); }
  void setBaseTranscoder(std::uint16_t index) { set(transcoders_.range.base, index); }

  ObjectList<AVB17221AEMControlBlock> controlBlocks() const { return get(controlBlocks_.objects); }
  void setControlBlocks(ObjectList<AVB17221AEMControlBlock> list) { setChildren(controlBlocks_, std::move(list)); }
  std::uint16_t numberOfControlBlocks() const { return get(controlBlocks_.range.count); }
  void setNumberOfControlBlocks(std::uint16_t count) { set(controlBlocks_.range.count, count); }
  std::uint16_t baseControlBlock() const { return get(controlBlocks_.range.base); }
  void setBaseControlBlock(std::uint16_t index) { set(controlBlocks_.range.base, index); }

  /// Held for clients: not stored, copied or compared.
  List<AVB17221AEMSignal> forwardSignals() const { return get(forwardSignals_); }
  void setForwardSignals(List<AVB17221AEMSignal> signals) { set(forwardSignals_, std::move(signals)); }

  /// Everything whose signal may feed something in this unit: the unit, the clusters of its input stream ports, its
  /// other input ports, and then its controls and blocks, list by list.
  ModelObjects signalSources() const;

  std::string description() const override;
  const FieldList& fields() const override;

 protected:
  explicit AVB17221AEMUnit(DescriptorType type) : AVB17221AEMNamedClockDomainedModelObject(type) {}

 private:
  ChildList<AVB17221AEMStreamPort> inputStreamPorts_;
  ChildList<AVB17221AEMStreamPort> outputStreamPorts_;
  ChildList<AVB17221AEMExternalPort> inputExternalPorts_;
  ChildList<AVB17221AEMExternalPort> outputExternalPorts_;
  ChildList<AVB17221AEMInternalPort> inputInternalPorts_;
  ChildList<AVB17221AEMInternalPort> outputInternalPorts_;
  ChildList<AVB17221AEMControl> controls_;
  ChildList<AVB17221AEMSignalSelector> signalSelectors_;
  ChildList<AVB17221AEMMixer> mixers_;
  ChildList<AVB17221AEMMatrix> matrices_;
  ChildList<AVB17221AEMSignalSplitter> splitters_;
  ChildList<AVB17221AEMSignalCombiner> combiners_;
  ChildList<AVB17221AEMSignalDemultiplexer> demultiplexers_;
  ChildList<AVB17221AEMSignalMultiplexer> multiplexers_;
  ChildList<AVB17221AEMSignalTranscoder> transcoders_;
  ChildList<AVB17221AEMControlBlock> controlBlocks_;
  List<AVB17221AEMSignal> forwardSignals_;
};

}  // namespace kelvane
