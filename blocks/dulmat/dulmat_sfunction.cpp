// S-function layer of the output-variable block: two real parameters (the
// output universe), one object-signal input, one object-signal output.
#define S_FUNCTION_NAME dulmat
#define S_FUNCTION_LEVEL 2

#include "simstruc.h"

#include "dulmat.h"
#include "error_status.h"
#include "sfunction_frame.h"

// What mdlInitializeSizes declares.
static const qiv::BlockFrame kFrame = {
    2,                           // parameters: lower and upper bound of the output universe
    qiv::ParamKind::RealDouble,  // parameter kind: real doubles
    1,                           // input ports: the inference settings
    {{2, true}, {0, false}},     // input 0: object signal, width by dimension information; no input 1
    {2, true},  // output 0: the inference result's object signal, width by dimension information
    1,          // pointer work slots: the node
};

static void mdlInitializeSizes(SimStruct* S) { qiv::initializeSizes(S, kFrame); }

#define MDL_CHECK_PARAMETERS
#if defined(MDL_CHECK_PARAMETERS)
static void mdlCheckParameters(SimStruct* S) { qiv::checkParameters(S, kFrame); }
#endif

#define MDL_SET_INPUT_PORT_DATA_TYPE
#if defined(MDL_SET_INPUT_PORT_DATA_TYPE)
static void mdlSetInputPortDataType(SimStruct* S, int_T port, DTypeId id) {
  qiv::setInputPortDataType(S, port, id);
}
#endif

#define MDL_SET_OUTPUT_PORT_DATA_TYPE
#if defined(MDL_SET_OUTPUT_PORT_DATA_TYPE)
static void mdlSetOutputPortDataType(SimStruct* S, int_T port, DTypeId id) {
  qiv::setOutputPortDataType(S, port, id);
}
#endif

#define MDL_SET_DEFAULT_PORT_DATA_TYPES
#if defined(MDL_SET_DEFAULT_PORT_DATA_TYPES)
static void mdlSetDefaultPortDataTypes(SimStruct* S) { qiv::setDefaultPortDataTypes(S, kFrame); }
#endif

#define MDL_SET_INPUT_PORT_DIMENSION_INFO
#if defined(MDL_SET_INPUT_PORT_DIMENSION_INFO)
static void mdlSetInputPortDimensionInfo(SimStruct* S, int_T port, const DimsInfo_T* info) {
  qiv::setInputPortDimensionInfo(S, port, info);
}
#endif

#define MDL_SET_OUTPUT_PORT_DIMENSION_INFO
#if defined(MDL_SET_OUTPUT_PORT_DIMENSION_INFO)
static void mdlSetOutputPortDimensionInfo(SimStruct* S, int_T port, const DimsInfo_T* info) {
  qiv::setOutputPortDimensionInfo(S, port, info);
}
#endif

#define MDL_SET_INPUT_PORT_FRAME_DATA
#if defined(MDL_SET_INPUT_PORT_FRAME_DATA)
static void mdlSetInputPortFrameData(SimStruct* S, int_T port, Frame_T frame) {
  qiv::setInputPortFrameData(S, port, frame);
}
#endif

static void mdlInitializeSampleTimes(SimStruct* S) { qiv::initializeSampleTimes(S); }

#define MDL_START
#if defined(MDL_START)
static void mdlStart(SimStruct* S) {
  qiv::runReporting(
      S, [S] { ssGetPWork(S)[0] = new qiv::Dulmat(qiv::firstElement(S, 0), qiv::firstElement(S, 1)); });
}
#endif

static void mdlOutputs(SimStruct* S, int_T) {
  qiv::runReporting(S, [S] { qiv::evaluateNode(S, {qiv::readObjectSignal(S, 0)}); });
}

static void mdlTerminate(SimStruct* S) { qiv::releaseWorkObjects(S, kFrame); }

#include "simulink.c"
