/* MEX interface of the platform stand-in: the entry point every block
 * library exports and the error call that ends the current call. */
#ifndef MEX_H
#define MEX_H

#include "matrix.h"

/* The one symbol a block library exports. */
MX_API void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

/* Ends the current call with an error carrying msg. The host catches it around
 * every call it makes into a block and reports msg; control never returns. */
MX_API __attribute__((noreturn)) void mexErrMsgTxt(const char* msg);

#endif
