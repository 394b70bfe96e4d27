// S-function layer of the input-variable block: two real parameters (the
// universe), one crisp input, one object-signal output.
#define S_FUNCTION_NAME pomtel
#define S_FUNCTION_LEVEL 2

#include <memory>

#include "simstruc.h"

#include "error_status.h"
#include "pomtel.h"
#include "sfunction_frame.h"

static const qiv::BlockFrame kFrame = {2, qiv::ParamKind::RealDouble, 1, {{1, false}, {0, false}}, {2, false}, 2};

#define QIV_FRAME_CALLBACK
#include "block_callbacks.h"

static void mdlStart(SimStruct* S) {
    qiv::runReporting(S, [S] {
        qiv::keepWorkObjects(S, std::make_unique<qiv::Pomtel>(qiv::firstElement(S, 0), qiv::firstElement(S, 1)),
                             std::make_unique<qiv::WDouble>());
    });
}

static void mdlOutputs(SimStruct* S, int_T) {
    qiv::runReporting(S, [S] {
        qiv::WDouble* input = static_cast<qiv::WDouble*>(ssGetPWork(S)[1]);
        input->m_value = *static_cast<const real_T*>(ssGetInputPortSignal(S, 0));
        qiv::evaluateNode(S, {input});
    });
}

#include "simulink.c"
