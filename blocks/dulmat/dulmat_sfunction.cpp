// S-function layer of the output-variable block: two real parameters (the
// output universe), one object-signal input, one object-signal output.
#define S_FUNCTION_NAME dulmat
#define S_FUNCTION_LEVEL 2

#include "simstruc.h"

#include "dulmat.h"
#include "error_status.h"
#include "sfunction_frame.h"

static const qiv::BlockFrame kFrame = {2, qiv::ParamKind::RealDouble, 1, {{2, true}, {0, false}}, {2, true}, 1};

#define QIV_FRAME_CALLBACK
#define QIV_DIMENSION_CALLBACKS
#include "block_callbacks.h"

static void mdlStart(SimStruct* S) {
    qiv::runReporting(S, [S] {
        ssGetPWork(S)[0] = new qiv::Dulmat(qiv::firstElement(S, 0), qiv::firstElement(S, 1));
    });
}

static void mdlOutputs(SimStruct* S, int_T) {
    qiv::runReporting(S, [S] { qiv::evaluateNode(S, {qiv::readObjectSignal(S, 0)}); });
}

#include "simulink.c"
