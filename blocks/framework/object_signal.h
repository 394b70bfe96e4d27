// The object signal: a real double signal of width 2 carrying the address of
// a wrapper (element 0) and MagicNumber (element 1).
#ifndef QIV_OBJECT_SIGNAL_H
#define QIV_OBJECT_SIGNAL_H

#include "node.h"

namespace qiv {

constexpr double MagicNumber = 314159265355.0;

// Writes the address of object and the marker into signal[0] and signal[1].
void encodeObjectSignal(const WrapperBase* object, double* signal);

// The object whose address signal[0] carries. Throws std::runtime_error
// "Bad magic number." unless signal[1] equals MagicNumber. An address that no
// 64-bit integer holds (NaN, infinite, out of range) decodes to null.
WrapperBase* decodeObjectSignal(const double* signal);

}  // namespace qiv

#endif
