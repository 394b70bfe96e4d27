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

static const qiv::BlockFrame kFrame = {
    1, qiv::ParamKind::RealDouble, 2, {{2, false}, {DYNAMICALLY_SIZED, false}}, {2, false}, 2};

#define QIV_FRAME_CALLBACK
#define QIV_DIMENSION_CALLBACKS
#include "block_callbacks.h"

static void mdlStart(SimStruct* S) {
    qiv::runReporting(S, [S] {
        const int row = qiv::methodRow(qiv::firstElement(S, 0), inferenceMethodCount, "Inference method");
        auto variables = std::make_unique<qiv::WInputVariableVector>();
        variables->m_variables.assign(ssGetInputPortWidth(S, 1) / 2, nullptr);
        qiv::keepWorkObjects(S, std::make_unique<qiv::Gastur>(row), std::move(variables));
    });
}

static void mdlOutputs(SimStruct* S, int_T) {
    qiv::runReporting(S, [S] {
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

#include "simulink.c"
