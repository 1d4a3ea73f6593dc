#include "kelvane/model/controls/ranged_value.h"

#include "kelvane/model/controls/internal/value_fields.h"

namespace kelvane {

using namespace field;

std::size_t AEMRangedValue::typeSize() const { return widthOf(kindOf(*this)); }

std::size_t AEMRangedValue::rangeSize() const { return 4 * typeSize() + 2 * sizeof(std::uint16_t); }

void AEMRangedValue::readLimits(ByteReader& cursor, Kind kind) {
  for (OptionalNumber* limit : {&minValue_, &maxValue_, &step_, &defaultValue_}) {
    *limit = Element<ControlNumber>::read(cursor, kind);
  }
}

void AEMRangedValue::writeLimits(ByteWriter& cursor, Kind kind) const {
  for (const OptionalNumber& limit : {minValue(), maxValue(), step(), defaultValue()}) {
    Element<ControlNumber>::write(cursor, limit, kind);
  }
}

void AEMRangedValue::readUnitAndString(ByteReader& cursor) {
  unitType_ = cursor.u16();
  string_.setReference(cursor.u16());
}

void AEMRangedValue::writeUnitAndString(ByteWriter& cursor) const { cursor.u16(unitType()).u16(string().reference()); }

std::string AEMRangedValue::showString(const AEMRangedValue& value) { return value.string().dottedForm(); }

}  // namespace kelvane
