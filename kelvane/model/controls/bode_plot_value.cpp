/*
 * Keeps a frequency response as a list of points plus four limit points, and converts it between
 * descriptor bytes, payloads and objects. The limits are laid out by quantity on the wire, so
 * readValues and writeValues walk them with nested loops, while the points go through the shared
 * element helpers. Points carry no number kind, hence the nullopt handed to those helpers. The
 * payload methods take the number of points from the list held at that moment.
 */
#include "kelvane/model/controls/bode_plot_value.h"

#include <array>

#include "kelvane/model/controls/internal/value_fields.h"

namespace kelvane {

using namespace field;
using BodePlot = AVB17221AEMControlDescriptorBodePlotValue;
using Point = AVB17221AEMBodePlotEntry;

namespace {

// The minimum, maximum, step and default. On the wire come all their frequencies, then magnitudes, then phases.
constexpr std::size_t kLimits = 4;

}  // namespace

const FieldList& BodePlot::fields() const {
  // clang-format off
  static const FieldList& list = AVB17221AEMControlDescriptorValue::fields().extend<BodePlot>(
      Identity{"", "Bode Value"},
      valueTypeLine(),
      Item{&BodePlot::minValue_, AVB17221AEMControlMinValueKey, "Minimum Value"},
      Item{&BodePlot::maxValue_, AVB17221AEMControlMaxValueKey, "Maximum Value"},
      Item{&BodePlot::step_, AVB17221AEMControlStepKey, "Step"},
      Item{&BodePlot::defaultValue_, AVB17221AEMControlDefaultValueKey, "Default Value"},
      Items{&BodePlot::currentValues_, AVB17221AEMControlCurrentValuesKey, "", "Current Value"});
  // clang-format on
  return list;
}

std::shared_ptr<BodePlot> BodePlot::create(ByteReader& cursor, std::size_t numberOfValues) {
  return read(std::make_shared<BodePlot>(), cursor, numberOfValues);
}

std::shared_ptr<AVB17221AEMControlDescriptorValue> BodePlot::newInstance() const {
  return std::make_shared<BodePlot>();
}

bool BodePlot::validControlValueType(ControlValueType type) const { return type == ControlValueType::BodePlot; }
// With two points this is 4 * 12 + 2 * 12 = 72 bytes.
std::size_t BodePlot::valuesSize() const { return kLimits * Point::kSize + currentValueSize(); }
std::size_t BodePlot::numberOfValues() const { return currentValues().size(); }

void BodePlot::readValues(ByteReader& cursor, std::size_t numberOfValues) {
  // All four limits are made present before the loops, which then fill them in place through these
  // pointers.
  const std::array limits{&minValue_.emplace(), &maxValue_.emplace(), &step_.emplace(), &defaultValue_.emplace()};
  for (const auto setter : {&Point::setFrequency, &Point::setMagnitude, &Point::setPhase}) {
    // One quantity is read for all limits before the next: the maximum's magnitude is the sixth
    // float, at bytes 20 to 23 of the value.
    for (Point* limit : limits) (limit->*setter)(cursor.read<float>());
  }
  currentValues_ = readElements<Point>(cursor, numberOfValues, std::nullopt);
}

std::size_t BodePlot::writeValues(ByteWriter& cursor) const {
  const std::array limits{minValue(), maxValue(), step(), defaultValue()};
  for (const auto getter : {&Point::frequency, &Point::magnitude, &Point::phase}) {
    // An absent limit goes out as a zero point, so the limits take 48 bytes whichever of them are
    // set.
    for (const auto& limit : limits) cursor.write((limit.value_or(Point()).*getter)());
  }
  const Points points = currentValues();
  writeElements(cursor, points, std::nullopt);
  return points.size();
}

std::size_t BodePlot::currentValueSize() const { return numberOfValues() * Point::kSize; }

Bytes BodePlot::currentValueData() const { return packed(currentValues(), std::nullopt); }

void BodePlot::setCurrentValueData(ByteView payload) {
  // A payload that does not unpack leaves the present points alone.
  if (auto points = unpacked<Point>(payload, numberOfValues(), std::nullopt)) setCurrentValues(std::move(*points));
}

std::optional<ControlValues> BodePlot::objectsForSetCommandValuesData(ByteView payload) const {
  return unpacked<Point>(payload, numberOfValues(), std::nullopt);
}

}  // namespace kelvane
