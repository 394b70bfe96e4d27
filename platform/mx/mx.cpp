// The mx library: arrays for block parameters and the MEX error call.
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "mex.h"
#include "mex_error.h"

// The element bytes live in real. imag has the same size when the array is complex and is empty
// otherwise, which is how mxIsComplex tells the two apart. For a sparse array, real holds nzmax
// elements rather than m * n.
struct mxArray_tag {
  mxClassID classId;
  mwSize m;
  mwSize n;
  bool sparse;
  std::vector<unsigned char> real;
  std::vector<unsigned char> imag;  // empty unless complex
};

namespace {

// Answers 0 for the unknown class, so create would give it no storage.
size_t elementSize(mxClassID id) {
  switch (id) {
    case mxLOGICAL_CLASS:
      return sizeof(mxLogical);
    case mxCHAR_CLASS:
      return sizeof(mxChar);
    case mxDOUBLE_CLASS:
      return sizeof(double);
    case mxSINGLE_CLASS:
      return sizeof(float);
    case mxINT8_CLASS:
    case mxUINT8_CLASS:
      return 1;
    case mxINT16_CLASS:
    case mxUINT16_CLASS:
      return 2;
    case mxINT32_CLASS:
    case mxUINT32_CLASS:
      return 4;
    case mxINT64_CLASS:
    case mxUINT64_CLASS:
      return 8;
    case mxUNKNOWN_CLASS:
      break;
  }
  return 0;
}

// Relies on the enum order: double through uint64 are contiguous, and logical and char come before
// them, so they are excluded.
bool isNumericClass(mxClassID id) { return id >= mxDOUBLE_CLASS && id <= mxUINT64_CLASS; }

// Null when the number of elements or the bytes stored cannot be held.
mxArray* create(mxClassID id, mwSize m, mwSize n, mwSize storedElements, bool complex, bool sparse) {
  // Both products are overflow-checked. For example, m = n = 2^33 with a 64-bit size_t overflows
  // and gives null. The max_size test keeps the vector constructor from throwing length_error.
  size_t elements, bytes;
  if (__builtin_mul_overflow(m, n, &elements) ||
      __builtin_mul_overflow(storedElements, elementSize(id), &bytes) ||
      bytes > std::vector<unsigned char>().max_size())
    return nullptr;
  // The vectors value-initialize their bytes, which gives the zero-filled elements the header
  // promises.
  return new mxArray{
      id, m, n, sparse, std::vector<unsigned char>(bytes), std::vector<unsigned char>(complex ? bytes : 0)};
}

// An empty block maps to null, so an empty array reports no data. The const_cast lets getters
// taking a const array return writable storage.
void* dataOf(const std::vector<unsigned char>& block) {
  return block.empty() ? nullptr : const_cast<unsigned char*>(block.data());
}

}  // namespace

namespace mxhost {

// A null message is stored as the empty text.
MexError::MexError(const char* message) : m_message(message ? message : "") {}
MexError::~MexError() = default;

}  // namespace mxhost

mxArray* mxCreateNumericMatrix(mwSize m, mwSize n, mxClassID classid, mxComplexity flag) {
  // Only numeric, logical and char classes are accepted. A complex request on logical or char
  // yields a real array. If m * n wraps here, create's own check of m and n still returns null.
  if (!isNumericClass(classid) && classid != mxLOGICAL_CLASS && classid != mxCHAR_CLASS) return nullptr;
  return create(classid, m, n, m * n, flag == mxCOMPLEX && isNumericClass(classid), false);
}

mxArray* mxCreateDoubleMatrix(mwSize m, mwSize n, mxComplexity flag) {
  return mxCreateNumericMatrix(m, n, mxDOUBLE_CLASS, flag);
}

// A 1-by-1 double always passes create's size checks, so pa is used without a null test.
mxArray* mxCreateDoubleScalar(double value) {
  mxArray* pa = mxCreateDoubleMatrix(1, 1, mxREAL);
  std::memcpy(pa->real.data(), &value, sizeof value);
  return pa;
}

mxArray* mxCreateLogicalMatrix(mwSize m, mwSize n) {
  return mxCreateNumericMatrix(m, n, mxLOGICAL_CLASS, mxREAL);
}

mxArray* mxCreateLogicalScalar(bool value) {
  mxArray* pa = mxCreateLogicalMatrix(1, 1);
  pa->real[0] = value ? 1 : 0;
  return pa;
}

mxArray* mxCreateString(const char* str) {
  const size_t length = str ? std::strlen(str) : 0;
  // Null or empty text gives a 0-by-0 array with null data, so the loop below never runs.
  // Otherwise the result is a 1-by-length row. Each byte widens through unsigned char, so bytes
  // above 127 become 128 to 255 rather than sign-extending.
  mxArray* pa = create(mxCHAR_CLASS, length ? 1 : 0, length, length, false, false);
  mxChar* chars = static_cast<mxChar*>(dataOf(pa->real));
  for (size_t i = 0; i < length; ++i) chars[i] = static_cast<unsigned char>(str[i]);
  return pa;
}

// Only nzmax doubles are stored, with a minimum of one, and no index arrays. For example, a
// 1000-by-1000 array with nzmax 0 stores 8 bytes.
mxArray* mxCreateSparse(mwSize m, mwSize n, mwSize nzmax, mxComplexity flag) {
  return create(mxDOUBLE_CLASS, m, n, nzmax ? nzmax : 1, flag == mxCOMPLEX, true);
}

mxArray* mxDuplicateArray(const mxArray* pa) { return pa ? new mxArray(*pa) : nullptr; }

void mxDestroyArray(mxArray* pa) { delete pa; }

mxClassID mxGetClassID(const mxArray* pa) { return pa ? pa->classId : mxUNKNOWN_CLASS; }
mwSize mxGetM(const mxArray* pa) { return pa ? pa->m : 0; }
mwSize mxGetN(const mxArray* pa) { return pa ? pa->n : 0; }
// For a sparse array this counts every position, not the stored elements.
mwSize mxGetNumberOfElements(const mxArray* pa) { return pa ? pa->m * pa->n : 0; }
bool mxIsChar(const mxArray* pa) { return mxGetClassID(pa) == mxCHAR_CLASS; }
bool mxIsNumeric(const mxArray* pa) { return isNumericClass(mxGetClassID(pa)); }
bool mxIsLogical(const mxArray* pa) { return mxGetClassID(pa) == mxLOGICAL_CLASS; }
bool mxIsEmpty(const mxArray* pa) { return mxGetNumberOfElements(pa) == 0; }
bool mxIsSparse(const mxArray* pa) { return pa && pa->sparse; }
bool mxIsComplex(const mxArray* pa) { return pa && !pa->imag.empty(); }
bool mxIsDouble(const mxArray* pa) { return mxGetClassID(pa) == mxDOUBLE_CLASS; }

void* mxGetData(const mxArray* pa) { return pa ? dataOf(pa->real) : nullptr; }
void* mxGetImagData(const mxArray* pa) { return pa ? dataOf(pa->imag) : nullptr; }

double* mxGetPr(const mxArray* pa) { return mxIsDouble(pa) ? static_cast<double*>(mxGetData(pa)) : nullptr; }

// Example: for the text "hello" with buflen 4, copied is 3, buf holds "hel" and the call returns
// 1. With buflen 6, all 5 characters fit and it returns 0. Characters above 0xFF come out as '?'.
int mxGetString(const mxArray* pa, char* buf, mwSize buflen) {
  if (!buf || buflen == 0) return 1;
  // The empty text is written before the class test, so buf is terminated even when pa is not a
  // character array.
  buf[0] = '\0';
  if (!mxIsChar(pa)) return 1;
  const mwSize length = mxGetNumberOfElements(pa);
  const mwSize copied = length < buflen - 1 ? length : buflen - 1;
  const mxChar* chars = static_cast<const mxChar*>(mxGetData(pa));
  for (mwSize i = 0; i < copied; ++i) buf[i] = chars[i] <= 0xFF ? static_cast<char>(chars[i]) : '?';
  buf[copied] = '\0';
  return copied == length ? 0 : 1;
}

// The host catches this MexError around each call into a block, so control unwinds out of the
// block code.
void mexErrMsgTxt(const char* msg) { throw mxhost::MexError(msg); }
