/*
 * Packs a wrapper's address into a two-element double signal and unpacks it again. Decoding
 * accepts element 0 only after element 1 matches the marker that encoding wrote.
 */
#include "object_signal.h"

#include <cstdint>
#include <stdexcept>

namespace qiv {

void encodeObjectSignal(const WrapperBase* object, double* signal) {
  signal[0] = static_cast<double>(reinterpret_cast<std::uintptr_t>(object));
  signal[1] = MagicNumber;
}

WrapperBase* decodeObjectSignal(const double* signal) {
  if (!(signal[1] == MagicNumber)) throw std::runtime_error("Bad magic number.");
  const double value = signal[0];
  // Truncation toward zero to a 64-bit integer; only values it can hold.
  if (!(value >= -9223372036854775808.0 && value < 18446744073709551616.0)) return nullptr;
  // Negative values pass through int64 so that they wrap: -1.0 gives the all-ones bit pattern.
  const std::uint64_t address = value < 0 ? static_cast<std::uint64_t>(static_cast<std::int64_t>(value))
                                          : static_cast<std::uint64_t>(value);
  return reinterpret_cast<WrapperBase*>(static_cast<std::uintptr_t>(address));
}

}  // namespace qiv
