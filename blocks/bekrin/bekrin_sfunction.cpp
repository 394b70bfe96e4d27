// S-function layer of the rule-source block: one rule-file path parameter,
// no input, the loaded rule base as an object signal at output 0.
#define S_FUNCTION_NAME bekrin
#define S_FUNCTION_LEVEL 2

#include <fstream>
#include <string>

#include "simstruc.h"

#include "bekrin.h"
#include "sfunction_frame.h"

static const qiv::BlockFrame kFrame = {1, qiv::ParamKind::Path, 0, {}, {2, false}, 1};

#include "block_callbacks.h"

// A path of at most 199 characters and its terminating zero; longer ones are cut.
static constexpr mwSize kPathBufferSize = 200;

static void mdlStart(SimStruct* S) {
    qiv::runReporting(S, [S] {
        char path[kPathBufferSize] = "";
        mxGetString(ssGetSFcnParam(S, 0), path, sizeof path);
        if (!std::ifstream(path)) {
            qiv::setErrorStatus(S, std::string("File '") + path + "' does not exists");
            return;
        }
        ssGetPWork(S)[0] = new qiv::Bekrin(path);
    });
}

static void mdlOutputs(SimStruct* S, int_T) {
    qiv::runReporting(S, [S] { qiv::evaluateNode(S, {}); });
}

#include "simulink.c"
