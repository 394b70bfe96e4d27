// The S-function callbacks every block shares: all of them delegate to the
// block frame. A block source defines `static const qiv::BlockFrame kFrame`,
// and QIV_FRAME_CALLBACK and QIV_DIMENSION_CALLBACKS for the optional port
// callbacks it registers, before it includes this header; it then defines
// mdlStart and mdlOutputs itself.
#ifndef QIV_BLOCK_CALLBACKS_H
#define QIV_BLOCK_CALLBACKS_H

#include "sfunction_frame.h"

static void mdlInitializeSizes(SimStruct* S) {
    qiv::initializeSizes(S, kFrame);
}

#define MDL_CHECK_PARAMETERS
static void mdlCheckParameters(SimStruct* S) {
    qiv::checkParameters(S, kFrame);
}

static void mdlInitializeSampleTimes(SimStruct* S) {
    qiv::initializeSampleTimes(S);
}

#define MDL_SET_INPUT_PORT_DATA_TYPE
static void mdlSetInputPortDataType(SimStruct* S, int_T port, DTypeId id) {
    qiv::setInputPortDataType(S, port, id);
}

#define MDL_SET_OUTPUT_PORT_DATA_TYPE
static void mdlSetOutputPortDataType(SimStruct* S, int_T port, DTypeId id) {
    qiv::setOutputPortDataType(S, port, id);
}

#define MDL_SET_DEFAULT_PORT_DATA_TYPES
static void mdlSetDefaultPortDataTypes(SimStruct* S) {
    qiv::setDefaultPortDataTypes(S, kFrame);
}

#ifdef QIV_FRAME_CALLBACK
#define MDL_SET_INPUT_PORT_FRAME_DATA
static void mdlSetInputPortFrameData(SimStruct* S, int_T port, Frame_T frame) {
    qiv::setInputPortFrameData(S, port, frame);
}
#endif

#ifdef QIV_DIMENSION_CALLBACKS
#define MDL_SET_INPUT_PORT_DIMENSION_INFO
static void mdlSetInputPortDimensionInfo(SimStruct* S, int_T port, const DimsInfo_T* info) {
    qiv::setInputPortDimensionInfo(S, port, info);
}

#define MDL_SET_OUTPUT_PORT_DIMENSION_INFO
static void mdlSetOutputPortDimensionInfo(SimStruct* S, int_T port, const DimsInfo_T* info) {
    qiv::setOutputPortDimensionInfo(S, port, info);
}
#endif

#define MDL_START
static void mdlStart(SimStruct* S);

static void mdlTerminate(SimStruct* S) {
    qiv::releaseWorkObjects(S, kFrame);
}

#endif
