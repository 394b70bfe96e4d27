/* Level-2 S-function interface of the platform stand-in.
 *
 * A block source defines S_FUNCTION_NAME and S_FUNCTION_LEVEL 2, includes this
 * header, defines its callbacks (and the MDL_... macro of each optional one)
 * and includes "simulink.c" at its end, which supplies mexFunction.
 *
 * The SimStruct is the host's record of one block. Its ss... macros reach the
 * host through the services table `svc`; the host checks every port and slot
 * index and reports a misuse after the callback returns. While the
 * simulation runs, the data macros read the signals and work vectors from
 * `run` instead, and ask the host only about a port index outside them. The
 * error status is a plain pointer the host reads after every callback: it
 * must point to text that outlives the callback.
 *
 * Calling convention between host and block library (this stand-in's own):
 *   mexFunction(0, NULL, 1, prhs), prhs[0] a 1-by-1 mxUINT64_CLASS array that
 *   holds the address of the block's SimStruct, registers the block: the glue
 *   fills S->methods with the block's callbacks (optional ones only where the
 *   block defines the MDL_... macro) and S->sfcnName with S_FUNCTION_NAME.
 *   The host then runs the registered callbacks through S->methods. */
#ifndef SIMSTRUC_H
#define SIMSTRUC_H

#include "mex.h"

#ifdef S_FUNCTION_LEVEL
#if S_FUNCTION_LEVEL != 2
#error "Only level-2 S-functions are supported"
#endif
#endif

typedef int int_T;
typedef unsigned int uint_T;
typedef uint32_t uint32_T;
typedef double real_T;
typedef double time_T;
typedef unsigned char boolean_T;
typedef int_T DTypeId;

#define DYNAMICALLY_SIZED (-1)
#define DYNAMICALLY_TYPED (-1)
#define INHERITED_SAMPLE_TIME (-1.0)
#define CONTINUOUS_SAMPLE_TIME (0.0)

/* Built-in data type ids. */
enum {
  SS_DOUBLE = 0,
  SS_SINGLE = 1,
  SS_INT8 = 2,
  SS_UINT8 = 3,
  SS_INT16 = 4,
  SS_UINT16 = 5,
  SS_INT32 = 6,
  SS_UINT32 = 7,
  SS_BOOLEAN = 8
};

typedef enum { FRAME_INHERITED = -1, FRAME_NO = 0, FRAME_YES = 1 } Frame_T;
typedef enum { COMPLEX_INHERITED = -1, COMPLEX_NO = 0, COMPLEX_YES = 1 } CSignal_T;

/* Dimensions of a port: total width, number of dimensions and the dimensions.
 * A numDims of DYNAMICALLY_SIZED leaves the dimensions to the host, which
 * makes the port a vector of the given width. */
typedef struct DimsInfo_tag {
  int_T width;
  int_T numDims;
  int_T* dims;
} DimsInfo_T;

#define DECL_AND_INIT_DIMSINFO(name) DimsInfo_T name = {DYNAMICALLY_SIZED, DYNAMICALLY_SIZED, NULL}

typedef struct SimStruct_tag SimStruct;

/* What a services call reads or writes. Block-wide items ignore the index. */
typedef enum {
  SS_NUM_SFCN_PARAMS,
  SS_SFCN_PARAMS_COUNT, /* read only: number of parameters given */
  SS_NUM_CONT_STATES,
  SS_NUM_DISC_STATES,
  SS_NUM_INPUT_PORTS,
  SS_NUM_OUTPUT_PORTS,
  SS_NUM_SAMPLE_TIMES,
  SS_NUM_RWORK,
  SS_NUM_IWORK,
  SS_NUM_PWORK,
  SS_NUM_MODES,
  SS_NUM_NONSAMPLED_ZCS,
  SS_INPUT_WIDTH,
  SS_INPUT_NUM_DIMS, /* read only */
  SS_INPUT_DATA_TYPE,
  SS_INPUT_COMPLEX,
  SS_INPUT_DIRECT_FEEDTHROUGH,
  SS_INPUT_REQUIRED_CONTIGUOUS,
  SS_INPUT_FRAME,
  SS_OUTPUT_WIDTH,
  SS_OUTPUT_NUM_DIMS, /* read only */
  SS_OUTPUT_DATA_TYPE,
  SS_OUTPUT_COMPLEX,
  SS_OUTPUT_FRAME,
  SS_SAMPLE_TIME,
  SS_OFFSET_TIME,
  SS_INPUT_SIGNAL,
  SS_OUTPUT_SIGNAL,
  SS_RWORK,
  SS_IWORK,
  SS_PWORK
} ssItem;

/* The host's side of the ss... macros. A setter answers 1 when the host took
 * the value and 0 when it refused it. */
typedef struct ssServices_tag {
  int_T (*setInt)(SimStruct* S, ssItem item, int_T index, int_T value);
  int_T (*getInt)(SimStruct* S, ssItem item, int_T index);
  int_T (*setReal)(SimStruct* S, ssItem item, int_T index, real_T value);
  real_T (*getReal)(SimStruct* S, ssItem item, int_T index);
  int_T (*setDims)(SimStruct* S, ssItem item, int_T port, const DimsInfo_T* info);
  const int_T* (*getDims)(SimStruct* S, ssItem item, int_T port);
  const mxArray* (*getParam)(SimStruct* S, int_T index);
  void* (*getData)(SimStruct* S, ssItem item, int_T port);
  void (*setOptions)(SimStruct* S, uint32_T options);
  uint32_T (*getOptions)(SimStruct* S);
} ssServices;

/* The callbacks a block registers. Unregistered ones stay null. */
typedef struct ssMethods_tag {
  void (*mdlInitializeSizes)(SimStruct* S);
  void (*mdlCheckParameters)(SimStruct* S);
  void (*mdlInitializeSampleTimes)(SimStruct* S);
  void (*mdlSetInputPortDataType)(SimStruct* S, int_T port, DTypeId id);
  void (*mdlSetOutputPortDataType)(SimStruct* S, int_T port, DTypeId id);
  void (*mdlSetDefaultPortDataTypes)(SimStruct* S);
  void (*mdlSetInputPortDimensionInfo)(SimStruct* S, int_T port, const DimsInfo_T* info);
  void (*mdlSetOutputPortDimensionInfo)(SimStruct* S, int_T port, const DimsInfo_T* info);
  void (*mdlSetDefaultPortDimensionInfo)(SimStruct* S);
  void (*mdlSetInputPortFrameData)(SimStruct* S, int_T port, Frame_T frame);
  void (*mdlStart)(SimStruct* S);
  void (*mdlOutputs)(SimStruct* S, int_T tid);
  void (*mdlTerminate)(SimStruct* S);
} ssMethods;

/* The block's signals and work vectors, set by the host while the
 * simulation runs, when no size can change; all zero at other times. */
typedef struct ssRunData_tag {
  int_T live; /* 1 while the simulation runs */
  int_T numInputPorts;
  int_T numOutputPorts;
  void* const* inputSignals;  /* one per input port */
  void* const* outputSignals; /* one per output port */
  real_T* rwork;
  int_T* iwork;
  void** pwork;
} ssRunData;

struct SimStruct_tag {
  const ssServices* svc; /* set by the host */
  void* host;            /* the host's own record of the block */
  const char* errorStatus;
  const char* sfcnName; /* set by the glue at registration */
  ssMethods methods;    /* set by the glue at registration */
  ssRunData run;        /* set by the host */
};

static inline void* ssInputSignal_(SimStruct* S, int_T port) {
  return (uint_T)port < (uint_T)S->run.numInputPorts ? S->run.inputSignals[port]
                                                     : S->svc->getData(S, SS_INPUT_SIGNAL, port);
}

static inline void* ssOutputSignal_(SimStruct* S, int_T port) {
  return (uint_T)port < (uint_T)S->run.numOutputPorts ? S->run.outputSignals[port]
                                                      : S->svc->getData(S, SS_OUTPUT_SIGNAL, port);
}

static inline void* ssWork_(SimStruct* S, ssItem item) {
  if (!S->run.live) return S->svc->getData(S, item, 0);
  switch (item) {
    case SS_RWORK:
      return S->run.rwork;
    case SS_IWORK:
      return S->run.iwork;
    default:
      return S->run.pwork;
  }
}

/* Which callback the host runs: the registration, or a registered callback. */
typedef enum {
  SS_CALL_REGISTER,
  SS_CALL_INITIALIZE_SIZES,
  SS_CALL_CHECK_PARAMETERS,
  SS_CALL_INITIALIZE_SAMPLE_TIMES,
  SS_CALL_SET_INPUT_PORT_DATA_TYPE,
  SS_CALL_SET_OUTPUT_PORT_DATA_TYPE,
  SS_CALL_SET_DEFAULT_PORT_DATA_TYPES,
  SS_CALL_SET_INPUT_PORT_DIMENSION_INFO,
  SS_CALL_SET_OUTPUT_PORT_DIMENSION_INFO,
  SS_CALL_SET_DEFAULT_PORT_DIMENSION_INFO,
  SS_CALL_SET_INPUT_PORT_FRAME_DATA,
  SS_CALL_START,
  SS_CALL_OUTPUTS,
  SS_CALL_TERMINATE
} ssCallId;

/* Parameters. */
#define ssSetNumSFcnParams(S, n) ((void)(S)->svc->setInt((S), SS_NUM_SFCN_PARAMS, 0, (n)))
#define ssGetNumSFcnParams(S) ((S)->svc->getInt((S), SS_NUM_SFCN_PARAMS, 0))
#define ssGetSFcnParamsCount(S) ((S)->svc->getInt((S), SS_SFCN_PARAMS_COUNT, 0))
#define ssGetSFcnParam(S, index) ((S)->svc->getParam((S), (index)))

/* States, work vectors, modes, zero crossings. */
#define ssSetNumContStates(S, n) ((void)(S)->svc->setInt((S), SS_NUM_CONT_STATES, 0, (n)))
#define ssSetNumDiscStates(S, n) ((void)(S)->svc->setInt((S), SS_NUM_DISC_STATES, 0, (n)))
#define ssSetNumRWork(S, n) ((void)(S)->svc->setInt((S), SS_NUM_RWORK, 0, (n)))
#define ssSetNumIWork(S, n) ((void)(S)->svc->setInt((S), SS_NUM_IWORK, 0, (n)))
#define ssSetNumPWork(S, n) ((void)(S)->svc->setInt((S), SS_NUM_PWORK, 0, (n)))
#define ssGetNumPWork(S) ((S)->svc->getInt((S), SS_NUM_PWORK, 0))
#define ssSetNumModes(S, n) ((void)(S)->svc->setInt((S), SS_NUM_MODES, 0, (n)))
#define ssSetNumNonsampledZCs(S, n) ((void)(S)->svc->setInt((S), SS_NUM_NONSAMPLED_ZCS, 0, (n)))
#define ssGetRWork(S) ((real_T*)ssWork_((S), SS_RWORK))
#define ssGetIWork(S) ((int_T*)ssWork_((S), SS_IWORK))
#define ssGetPWork(S) ((void**)ssWork_((S), SS_PWORK))

/* Input ports. */
#define ssSetNumInputPorts(S, n) ((S)->svc->setInt((S), SS_NUM_INPUT_PORTS, 0, (n)))
#define ssGetNumInputPorts(S) ((S)->svc->getInt((S), SS_NUM_INPUT_PORTS, 0))
#define ssSetInputPortWidth(S, port, w) ((S)->svc->setInt((S), SS_INPUT_WIDTH, (port), (w)))
#define ssGetInputPortWidth(S, port) ((S)->svc->getInt((S), SS_INPUT_WIDTH, (port)))
#define ssSetInputPortDimensionInfo(S, port, info) ((S)->svc->setDims((S), SS_INPUT_WIDTH, (port), (info)))
#define ssGetInputPortNumDimensions(S, port) ((S)->svc->getInt((S), SS_INPUT_NUM_DIMS, (port)))
#define ssGetInputPortDimensions(S, port) ((S)->svc->getDims((S), SS_INPUT_WIDTH, (port)))
#define ssSetInputPortDataType(S, port, id) ((void)(S)->svc->setInt((S), SS_INPUT_DATA_TYPE, (port), (id)))
#define ssGetInputPortDataType(S, port) ((S)->svc->getInt((S), SS_INPUT_DATA_TYPE, (port)))
#define ssSetInputPortComplexSignal(S, port, c) ((void)(S)->svc->setInt((S), SS_INPUT_COMPLEX, (port), (c)))
#define ssSetInputPortDirectFeedThrough(S, port, f) \
  ((void)(S)->svc->setInt((S), SS_INPUT_DIRECT_FEEDTHROUGH, (port), (f)))
#define ssSetInputPortRequiredContiguous(S, port, f) \
  ((void)(S)->svc->setInt((S), SS_INPUT_REQUIRED_CONTIGUOUS, (port), (f)))
#define ssSetInputPortFrameData(S, port, f) ((void)(S)->svc->setInt((S), SS_INPUT_FRAME, (port), (f)))
#define ssGetInputPortFrameData(S, port) ((Frame_T)(S)->svc->getInt((S), SS_INPUT_FRAME, (port)))
#define ssGetInputPortSignal(S, port) ((const void*)ssInputSignal_((S), (port)))
#define ssGetInputPortRealSignal(S, port) ((const real_T*)ssInputSignal_((S), (port)))

/* Output ports. */
#define ssSetNumOutputPorts(S, n) ((S)->svc->setInt((S), SS_NUM_OUTPUT_PORTS, 0, (n)))
#define ssGetNumOutputPorts(S) ((S)->svc->getInt((S), SS_NUM_OUTPUT_PORTS, 0))
#define ssSetOutputPortWidth(S, port, w) ((S)->svc->setInt((S), SS_OUTPUT_WIDTH, (port), (w)))
#define ssGetOutputPortWidth(S, port) ((S)->svc->getInt((S), SS_OUTPUT_WIDTH, (port)))
#define ssSetOutputPortDimensionInfo(S, port, info) ((S)->svc->setDims((S), SS_OUTPUT_WIDTH, (port), (info)))
#define ssGetOutputPortNumDimensions(S, port) ((S)->svc->getInt((S), SS_OUTPUT_NUM_DIMS, (port)))
#define ssGetOutputPortDimensions(S, port) ((S)->svc->getDims((S), SS_OUTPUT_WIDTH, (port)))
#define ssSetOutputPortDataType(S, port, id) ((void)(S)->svc->setInt((S), SS_OUTPUT_DATA_TYPE, (port), (id)))
#define ssGetOutputPortDataType(S, port) ((S)->svc->getInt((S), SS_OUTPUT_DATA_TYPE, (port)))
#define ssSetOutputPortComplexSignal(S, port, c) ((void)(S)->svc->setInt((S), SS_OUTPUT_COMPLEX, (port), (c)))
#define ssSetOutputPortFrameData(S, port, f) ((void)(S)->svc->setInt((S), SS_OUTPUT_FRAME, (port), (f)))
#define ssGetOutputPortFrameData(S, port) ((Frame_T)(S)->svc->getInt((S), SS_OUTPUT_FRAME, (port)))
#define ssGetOutputPortSignal(S, port) (ssOutputSignal_((S), (port)))
#define ssGetOutputPortRealSignal(S, port) ((real_T*)ssOutputSignal_((S), (port)))

/* Sample times. */
#define ssSetNumSampleTimes(S, n) ((void)(S)->svc->setInt((S), SS_NUM_SAMPLE_TIMES, 0, (n)))
#define ssSetSampleTime(S, index, t) ((void)(S)->svc->setReal((S), SS_SAMPLE_TIME, (index), (t)))
#define ssGetSampleTime(S, index) ((S)->svc->getReal((S), SS_SAMPLE_TIME, (index)))
#define ssSetOffsetTime(S, index, t) ((void)(S)->svc->setReal((S), SS_OFFSET_TIME, (index), (t)))
#define ssGetOffsetTime(S, index) ((S)->svc->getReal((S), SS_OFFSET_TIME, (index)))

/* Options and error status. */
#define ssSetOptions(S, opts) ((S)->svc->setOptions((S), (uint32_T)(opts)))
#define ssGetOptions(S) ((S)->svc->getOptions((S)))
#define ssSetErrorStatus(S, msg) ((S)->errorStatus = (msg))
#define ssGetErrorStatus(S) ((S)->errorStatus)

#endif
