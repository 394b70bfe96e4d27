// S-function layer of the inference block: one real parameter (the inference
// method, counted from 1), the rules at input 0, the input variables side by
// side at the dynamically sized input 1, one object-signal output.
#define S_FUNCTION_NAME gastur
#define S_FUNCTION_LEVEL 2

#include <memory>

#include "simstruc.h"

#include "chain_checks.h"
#include "error_status.h"
#include "gastur.h"
#include "inference.h"
#include "sfunction_frame.h"
#include "wrapper_cast.h"

// What mdlInitializeSizes declares.
static const qiv::BlockFrame kFrame = {
    1,                             // parameters: the inference method's row
    qiv::ParamKind::RealDouble,    // parameter kind: a real double
    2,                             // input ports: the rules, the input variables
    {{2, false},                   // input 0: the rules' object signal, plain width
     {DYNAMICALLY_SIZED, false}},  // input 1: two elements per input variable, sized by its wiring
    {2, false},                    // output 0: the inference settings' object signal, plain width
    2,                             // pointer work slots: the node, the input-variable list fed to it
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
    const int row = qiv::methodRow(qiv::firstElement(S, 0), inferenceMethodCount, "Inference method");
    auto variables = std::make_unique<qiv::WInputVariableVector>();
    variables->m_variables.assign(ssGetInputPortWidth(S, 1) / 2, nullptr);
    qiv::keepWorkObjects(S, std::make_unique<qiv::Gastur>(row), std::move(variables));
  });
}
#endif

static void mdlOutputs(SimStruct* S, int_T) {
  qiv::evaluateBlock(S, [S] {
    qiv::WInputVariableVector* variables = static_cast<qiv::WInputVariableVector*>(ssGetPWork(S)[1]);
    qiv::WrapperBase* rules = qiv::readObjectSignal(S, 0);
    for (size_t i = 0; i < variables->m_variables.size(); ++i) {
      qiv::WrapperBase* object = qiv::readObjectSignal(S, 1, static_cast<int>(i));
      variables->m_variables[i] =
          qiv::isWrapper<qiv::WInputVariable>(object) ? static_cast<qiv::WInputVariable*>(object) : nullptr;
    }
    qiv::evaluateNode(S, {rules, variables});
  });
}

#include "frame_terminate.h"

#include "simulink.c"
