// Block parameters and status values of the host.
#include <cstring>

#include "host.h"

namespace host {

// Param owns the array, with mxDestroyArray as the deleter.
Param::Param(mxArray* array) : m_array(array, mxDestroyArray) {}

// Takes ownership of an array the caller created.
Param Param::adopt(mxArray* array) { return Param(array); }
Param Param::text(const std::string& value) { return Param(mxCreateString(value.c_str())); }
Param Param::real(double value) { return Param(mxCreateDoubleScalar(value)); }
Param Param::logical(bool value) { return Param(mxCreateLogicalScalar(value)); }
Param Param::emptyReal() { return Param(mxCreateDoubleMatrix(0, 0, mxREAL)); }

// A 1×1 complex double with separate real and imaginary data.
Param Param::complex(double re, double im) {
  mxArray* a = mxCreateDoubleMatrix(1, 1, mxCOMPLEX);
  *static_cast<double*>(mxGetData(a)) = re;
  *static_cast<double*>(mxGetImagData(a)) = im;
  return Param(a);
}

// A 1×1 sparse double with room for one nonzero, whose value is written into the data.
Param Param::sparse(double value) {
  mxArray* a = mxCreateSparse(1, 1, 1, mxREAL);
  *static_cast<double*>(mxGetData(a)) = value;
  return Param(a);
}

// memcpy copies the int32 bytes straight into the array's data.
Param Param::int32(int32_t value) {
  mxArray* a = mxCreateNumericMatrix(1, 1, mxINT32_CLASS, mxREAL);
  std::memcpy(mxGetData(a), &value, sizeof value);
  return Param(a);
}

// An ok status has no Error, so a shared empty one is returned to keep the result a reference.
const Error& Status::error() const {
  static const Error none;
  return ok() ? none : *m_error;
}

// Produces text such as "Block 'gain', mdlOutputs: " followed by the error text.
std::string Status::message() const {
  if (ok()) return "ok";
  return "Block '" + m_error->block + "', " + m_error->callback + ": " + m_error->text;
}

}  // namespace host
