/*
 * Recognises a wrapper's class by name instead of by type_info identity, walking the Itanium ABI
 * base-class records so that objects from another library still match. wrapper_cast throws when
 * the test fails.
 */
#include "wrapper_cast.h"

#include <cxxabi.h>

#include <cstring>
#include <stdexcept>
#include <string>

namespace qiv {

bool isSameOrDerived(const std::type_info& type, const std::type_info& wanted) {
  // Classes of one library share their name text: no need to read it then.
  if (type.name() == wanted.name() || std::strcmp(type.name(), wanted.name()) == 0) return true;
  if (auto single = dynamic_cast<const abi::__si_class_type_info*>(&type))
    return isSameOrDerived(*single->__base_type, wanted);
  // Only public bases count: C deriving publicly from B and privately from A matches B, not A.
  if (auto multiple = dynamic_cast<const abi::__vmi_class_type_info*>(&type)) {
    for (unsigned i = 0; i < multiple->__base_count; ++i) {
      const abi::__base_class_type_info& base = multiple->__base_info[i];
      if ((base.__offset_flags & abi::__base_class_type_info::__public_mask) &&
          isSameOrDerived(*base.__base_type, wanted))
        return true;
    }
  }
  return false;
}

void throwValueExpected(const std::type_info& wanted, const WrapperBase* p) {
  // Names come from type_info::name, so they appear mangled.
  const char* received = p ? typeid(*p).name() : "(null)";
  throw std::runtime_error(std::string("'") + wanted.name() + "' value expected. Received '" + received +
                           "'");
}

}  // namespace qiv
