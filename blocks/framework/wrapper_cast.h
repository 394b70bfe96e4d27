// Run-time tested downcast of a received wrapper. Classes are compared by
// their mangled names, walking the base classes, so an object made by another
// block library (with its own type descriptions) is recognised too.
#ifndef QIV_WRAPPER_CAST_H
#define QIV_WRAPPER_CAST_H

#include <typeinfo>

#include "node.h"

namespace qiv {

// True when a class named like `wanted` is `type` or one of its public bases.
bool isSameOrDerived(const std::type_info& type, const std::type_info& wanted);

// Throws "'<wanted>' value expected. Received '<dynamic type of p>'".
[[noreturn]] void throwValueExpected(const std::type_info& wanted, const WrapperBase* p);

// Class test without an error: p is not null and is a T.
template <class T>
bool isWrapper(const WrapperBase* p) {
  if (p == nullptr) return false;
  // The class itself, the usual case, is told without walking base classes.
  const std::type_info& type = typeid(*p);
  return type == typeid(T) || isSameOrDerived(type, typeid(T));
}

template <class T>
T* wrapper_cast(WrapperBase* p) {
  if (!isWrapper<T>(p)) throwValueExpected(typeid(T), p);
  return static_cast<T*>(p);
}

}  // namespace qiv

#endif
