// The S-function callbacks that a block hands to its frame up to the start,
// in lifecycle order. A block source defines `static const qiv::BlockFrame
// kFrame`, and the MDL_* macros of the dimension and frame callbacks it
// registers, then includes this header; every block registers the parameter
// check and the port data-type callbacks. The block then defines any optional
// callback of its own, mdlStart and mdlOutputs itself, and includes
// frame_terminate.h for the last callback.
#ifndef QIV_FRAME_CALLBACKS_H
#define QIV_FRAME_CALLBACKS_H

#include "sfunction_frame.h"

#define MDL_CHECK_PARAMETERS
#define MDL_SET_INPUT_PORT_DATA_TYPE
#define MDL_SET_OUTPUT_PORT_DATA_TYPE
#define MDL_SET_DEFAULT_PORT_DATA_TYPES

static void mdlInitializeSizes(SimStruct* S) { qiv::initializeSizes(S, kFrame); }

#if defined(MDL_CHECK_PARAMETERS)
static void mdlCheckParameters(SimStruct* S) { qiv::checkParameters(S, kFrame); }
#endif

static void mdlInitializeSampleTimes(SimStruct* S) { qiv::initializeSampleTimes(S); }

#if defined(MDL_SET_INPUT_PORT_DATA_TYPE)
static void mdlSetInputPortDataType(SimStruct* S, int_T port, DTypeId id) {
  qiv::setInputPortDataType(S, port, id);
}
#endif

#if defined(MDL_SET_OUTPUT_PORT_DATA_TYPE)
static void mdlSetOutputPortDataType(SimStruct* S, int_T port, DTypeId id) {
  qiv::setOutputPortDataType(S, port, id);
}
#endif

#if defined(MDL_SET_DEFAULT_PORT_DATA_TYPES)
static void mdlSetDefaultPortDataTypes(SimStruct* S) { qiv::setDefaultPortDataTypes(S, kFrame); }
#endif

#if defined(MDL_SET_INPUT_PORT_DIMENSION_INFO)
static void mdlSetInputPortDimensionInfo(SimStruct* S, int_T port, const DimsInfo_T* info) {
  qiv::setInputPortDimensionInfo(S, port, info);
}
#endif

#if defined(MDL_SET_OUTPUT_PORT_DIMENSION_INFO)
static void mdlSetOutputPortDimensionInfo(SimStruct* S, int_T port, const DimsInfo_T* info) {
  qiv::setOutputPortDimensionInfo(S, port, info);
}
#endif

#if defined(MDL_SET_INPUT_PORT_FRAME_DATA)
static void mdlSetInputPortFrameData(SimStruct* S, int_T port, Frame_T frame) {
  qiv::setInputPortFrameData(S, port, frame);
}
#endif

#endif
