// S-function layer of the output-variable block: two real parameters (the
// output universe), one object-signal input, one object-signal output.
#define S_FUNCTION_NAME dulmat
#define S_FUNCTION_LEVEL 2

#include <memory>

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

// Port callbacks beyond the data types, answered by the frame.
#define MDL_SET_INPUT_PORT_DIMENSION_INFO
#define MDL_SET_OUTPUT_PORT_DIMENSION_INFO
#define MDL_SET_INPUT_PORT_FRAME_DATA
#include "frame_callbacks.h"

#define MDL_START
#if defined(MDL_START)
static void mdlStart(SimStruct* S) {
  qiv::startBlock(S, [S] {
    qiv::keepWorkObjects(S, std::make_unique<qiv::Dulmat>(qiv::firstElement(S, 0), qiv::firstElement(S, 1)));
  });
}
#endif

static void mdlOutputs(SimStruct* S, int_T) {
  qiv::evaluateBlock(S, [S] { qiv::evaluateNode(S, {qiv::readObjectSignal(S, 0)}); });
}

#include "frame_terminate.h"

#include "simulink.c"
