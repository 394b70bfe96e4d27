// S-function layer of the defuzzification block: one real parameter (the
// defuzzification method, counted from 1), one object-signal input, one
// crisp output.
#define S_FUNCTION_NAME defuzzyfication
#define S_FUNCTION_LEVEL 2

#include <memory>
#include <stdexcept>

#include "simstruc.h"

#include "chain_checks.h"
#include "defuzzyfication.h"
#include "error_status.h"
#include "inference.h"
#include "sfunction_frame.h"
#include "wrapper_cast.h"

// What mdlInitializeSizes declares.
static const qiv::BlockFrame kFrame = {
    1,                           // parameters: the defuzzification method's row
    qiv::ParamKind::RealDouble,  // parameter kind: a real double
    1,                           // input ports: the inference result
    {{2, true}, {0, false}},     // input 0: object signal, width by dimension information; no input 1
    {1, true},                   // output 0: the crisp value, width by dimension information
    1,                           // pointer work slots: the node
};

// Port callbacks beyond the data types, answered by the frame.
#define MDL_SET_INPUT_PORT_DIMENSION_INFO
#define MDL_SET_OUTPUT_PORT_DIMENSION_INFO
#define MDL_SET_INPUT_PORT_FRAME_DATA
#include "frame_callbacks.h"

namespace {

// Gives a port without dimensions its default width: a vector, or a column
// (width by 1) when input port 0 is frame-based.
void setDefaultDimensions(SimStruct* S, bool input, int width) {
  const int dims[2] = {width, 1};
  DimsInfo_T info = {width, ssGetInputPortFrameData(S, 0) == FRAME_YES ? 2 : 1, const_cast<int_T*>(dims)};
  if (input)
    ssSetInputPortDimensionInfo(S, 0, &info);
  else
    ssSetOutputPortDimensionInfo(S, 0, &info);
}

}  // namespace

#define MDL_SET_DEFAULT_PORT_DIMENSION_INFO
#if defined(MDL_SET_DEFAULT_PORT_DIMENSION_INFO)
static void mdlSetDefaultPortDimensionInfo(SimStruct* S) {
  if (ssGetInputPortNumDimensions(S, 0) == DYNAMICALLY_SIZED) setDefaultDimensions(S, true, 2);
  if (ssGetOutputPortNumDimensions(S, 0) == DYNAMICALLY_SIZED) setDefaultDimensions(S, false, 1);
}
#endif

#define MDL_START
#if defined(MDL_START)
static void mdlStart(SimStruct* S) {
  qiv::startBlock(S, [S] {
    const int row =
        qiv::methodRow(qiv::firstElement(S, 0), defuzzificationMethodCount, "Defuzzification method");
    qiv::keepWorkObjects(S, std::make_unique<qiv::Defuzzyfication>(row));
  });
}
#endif

static void mdlOutputs(SimStruct* S, int_T) {
  qiv::evaluateBlock(S, [S] {
    qiv::NodeBase* node = qiv::processNode(S, {qiv::readObjectSignal(S, 0)});
    if (!qiv::isWrapper<qiv::WDouble>(node->outputs[0]))
      throw std::runtime_error("defuzzyfication: WDouble value expected");
    *static_cast<real_T*>(ssGetOutputPortSignal(S, 0)) =
        static_cast<qiv::WDouble*>(node->outputs[0])->m_value;
  });
}

#include "frame_terminate.h"

#include "simulink.c"
