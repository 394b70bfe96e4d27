/* Entry glue of the platform stand-in, included at the end of every block
 * source: defines mexFunction, which registers the block's callbacks
 * (calling convention: simstruc.h). */
#ifndef S_FUNCTION_NAME
#error "S_FUNCTION_NAME must be defined before simulink.c is included"
#endif

#include <string.h>

/* The two-step stringizing expands S_FUNCTION_NAME before quoting it, so sfcnName gets the macro's
   value and not the text "S_FUNCTION_NAME". */
#define SS_GLUE_STRING2_(x) #x
#define SS_GLUE_STRING_(x) SS_GLUE_STRING2_(x)

/* Starts from a zeroed table so that every optional callback whose MDL_... macro the block leaves
   undefined stays null, which the host takes to mean the block did not register it. */
static void ssGlueRegister_(SimStruct* S) {
  ssMethods m;
  memset(&m, 0, sizeof m);
  m.mdlInitializeSizes = mdlInitializeSizes;
  m.mdlInitializeSampleTimes = mdlInitializeSampleTimes;
  m.mdlOutputs = mdlOutputs;
  m.mdlTerminate = mdlTerminate;
#ifdef MDL_CHECK_PARAMETERS
  m.mdlCheckParameters = mdlCheckParameters;
#endif
#ifdef MDL_SET_INPUT_PORT_DATA_TYPE
  m.mdlSetInputPortDataType = mdlSetInputPortDataType;
#endif
#ifdef MDL_SET_OUTPUT_PORT_DATA_TYPE
  m.mdlSetOutputPortDataType = mdlSetOutputPortDataType;
#endif
#ifdef MDL_SET_DEFAULT_PORT_DATA_TYPES
  m.mdlSetDefaultPortDataTypes = mdlSetDefaultPortDataTypes;
#endif
#ifdef MDL_SET_INPUT_PORT_DIMENSION_INFO
  m.mdlSetInputPortDimensionInfo = mdlSetInputPortDimensionInfo;
#endif
#ifdef MDL_SET_OUTPUT_PORT_DIMENSION_INFO
  m.mdlSetOutputPortDimensionInfo = mdlSetOutputPortDimensionInfo;
#endif
#ifdef MDL_SET_DEFAULT_PORT_DIMENSION_INFO
  m.mdlSetDefaultPortDimensionInfo = mdlSetDefaultPortDimensionInfo;
#endif
#ifdef MDL_SET_INPUT_PORT_FRAME_DATA
  m.mdlSetInputPortFrameData = mdlSetInputPortFrameData;
#endif
#ifdef MDL_START
  m.mdlStart = mdlStart;
#endif
  S->methods = m;
  S->sfcnName = SS_GLUE_STRING_(S_FUNCTION_NAME);
}

MX_API void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  (void)nlhs;
  (void)plhs;
  /* Enforces the registration convention: exactly one argument, a 1-by-1 uint64 array. Because
     mexErrMsgTxt never returns, the read below only happens on such an array, whose 8 data bytes
     make mxGetData non-null. */
  if (nrhs != 1 || !prhs || !prhs[0] || mxGetClassID(prhs[0]) != mxUINT64_CLASS ||
      mxGetNumberOfElements(prhs[0]) != 1) {
    mexErrMsgTxt("This S-function can only be run by the simulation host.");
  }
  /* The 64-bit value goes back to a pointer through uintptr_t, the reverse of how the host packed
     the SimStruct address. */
  ssGlueRegister_((SimStruct*)(uintptr_t)(*(const uint64_t*)mxGetData(prhs[0])));
}
