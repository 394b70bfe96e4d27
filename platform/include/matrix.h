/* Matrix interface of the platform stand-in: an opaque array type and the
 * functions that create, inspect and read it. Implemented by the shared mx
 * library, which block libraries and the host both link. */
#ifndef MATRIX_H
#define MATRIX_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define MX_EXTERN_C extern "C"
#else
#include <stdbool.h>
#define MX_EXTERN_C extern
#endif

#define MX_API MX_EXTERN_C __attribute__((visibility("default")))

typedef struct mxArray_tag mxArray;
typedef size_t mwSize;
typedef size_t mwIndex;
typedef uint16_t mxChar;
typedef bool mxLogical;

typedef enum {
  mxUNKNOWN_CLASS = 0,
  mxLOGICAL_CLASS,
  mxCHAR_CLASS,
  mxDOUBLE_CLASS,
  mxSINGLE_CLASS,
  mxINT8_CLASS,
  mxUINT8_CLASS,
  mxINT16_CLASS,
  mxUINT16_CLASS,
  mxINT32_CLASS,
  mxUINT32_CLASS,
  mxINT64_CLASS,
  mxUINT64_CLASS
} mxClassID;

typedef enum { mxREAL = 0, mxCOMPLEX = 1 } mxComplexity;

/* Creation and release. A numeric array holds zero-filled m-by-n elements;
 * a complex one keeps its imaginary parts in a second block. */
MX_API mxArray* mxCreateNumericMatrix(mwSize m, mwSize n, mxClassID classid, mxComplexity flag);
MX_API mxArray* mxCreateDoubleMatrix(mwSize m, mwSize n, mxComplexity flag);
MX_API mxArray* mxCreateDoubleScalar(double value);
MX_API mxArray* mxCreateLogicalMatrix(mwSize m, mwSize n);
MX_API mxArray* mxCreateLogicalScalar(bool value);
MX_API mxArray* mxCreateString(const char* str);
/* A sparse double matrix with room for nzmax non-zero elements. */
MX_API mxArray* mxCreateSparse(mwSize m, mwSize n, mwSize nzmax, mxComplexity flag);
MX_API mxArray* mxDuplicateArray(const mxArray* pa);
MX_API void mxDestroyArray(mxArray* pa);

/* Inspection. */
MX_API mxClassID mxGetClassID(const mxArray* pa);
MX_API mwSize mxGetM(const mxArray* pa);
MX_API mwSize mxGetN(const mxArray* pa);
MX_API mwSize mxGetNumberOfElements(const mxArray* pa);
MX_API bool mxIsChar(const mxArray* pa);
MX_API bool mxIsNumeric(const mxArray* pa);
MX_API bool mxIsLogical(const mxArray* pa);
MX_API bool mxIsEmpty(const mxArray* pa);
MX_API bool mxIsSparse(const mxArray* pa);
MX_API bool mxIsComplex(const mxArray* pa);
MX_API bool mxIsDouble(const mxArray* pa);

/* Data access. mxGetData gives the (real) elements, null for an empty array;
 * mxGetImagData the imaginary parts of a complex array, else null. */
MX_API void* mxGetData(const mxArray* pa);
MX_API void* mxGetImagData(const mxArray* pa);
MX_API double* mxGetPr(const mxArray* pa);

/* Copies the text of a character array into buf as 8-bit characters: at most
 * buflen - 1 characters and a terminating zero, never more than buflen bytes.
 * Returns 0 when the whole text fitted, 1 when it was cut or pa is not a
 * character array (buf then holds the empty text, if buflen > 0). */
MX_API int mxGetString(const mxArray* pa, char* buf, mwSize buflen);

#endif
