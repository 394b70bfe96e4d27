// S-function layer of the input-variable block: two real parameters (the
// universe), one crisp input, one object-signal output.
#define S_FUNCTION_NAME pomtel
#define S_FUNCTION_LEVEL 2

#include <memory>

#include "simstruc.h"

#include "error_status.h"
#include "pomtel.h"
#include "sfunction_frame.h"

// What mdlInitializeSizes declares.
static const qiv::BlockFrame kFrame = {
    2,                           // parameters: lower and upper bound of the universe
    qiv::ParamKind::RealDouble,  // parameter kind: real doubles
    1,                           // input ports: the crisp value
    {{1, false}, {0, false}},    // input 0: width 1, plain width; no input 1
    {2, false},                  // output 0: the input variable's object signal, plain width
    2,                           // pointer work slots: the node, the WDouble fed to it
};

// Port callbacks beyond the data types, answered by the frame.
#define MDL_SET_INPUT_PORT_FRAME_DATA
#include "frame_callbacks.h"

#define MDL_START
#if defined(MDL_START)
static void mdlStart(SimStruct* S) {
  qiv::startBlock(S, [S] {
    qiv::keepWorkObjects(S, std::make_unique<qiv::Pomtel>(qiv::firstElement(S, 0), qiv::firstElement(S, 1)),
                         std::make_unique<qiv::WDouble>());
  });
}
#endif

static void mdlOutputs(SimStruct* S, int_T) {
  qiv::evaluateBlock(S, [S] {
    qiv::WDouble* input = static_cast<qiv::WDouble*>(ssGetPWork(S)[1]);
    input->m_value = *static_cast<const real_T*>(ssGetInputPortSignal(S, 0));
    qiv::evaluateNode(S, {input});
  });
}

#include "frame_terminate.h"

#include "simulink.c"
