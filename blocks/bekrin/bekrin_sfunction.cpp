// S-function layer of the rule-source block: one rule-file path parameter,
// no input, the loaded rule base as an object signal at output 0.
#define S_FUNCTION_NAME bekrin
#define S_FUNCTION_LEVEL 2

#include <fstream>
#include <string>

#include "bekrin.h"
#include "sfunction_frame.h"
#include "simstruc.h"

namespace {

const qiv::BlockFrame frame = {1, qiv::ParamKind::Path, 0, {}, {2, false}, 1};

// A path of at most 199 characters and its terminating zero; longer ones are cut.
constexpr mwSize kPathBufferSize = 200;

}  // namespace

static void mdlInitializeSizes(SimStruct* S) { qiv::initializeSizes(S, frame); }
static void mdlInitializeSampleTimes(SimStruct* S) { qiv::initializeSampleTimes(S); }

#define MDL_CHECK_PARAMETERS
static void mdlCheckParameters(SimStruct* S) { qiv::checkParameters(S, frame); }

#define MDL_SET_INPUT_PORT_DATA_TYPE
static void mdlSetInputPortDataType(SimStruct* S, int_T port, DTypeId id) { qiv::setInputPortDataType(S, port, id); }
#define MDL_SET_OUTPUT_PORT_DATA_TYPE
static void mdlSetOutputPortDataType(SimStruct* S, int_T port, DTypeId id) { qiv::setOutputPortDataType(S, port, id); }
#define MDL_SET_DEFAULT_PORT_DATA_TYPES
static void mdlSetDefaultPortDataTypes(SimStruct* S) { qiv::setDefaultPortDataTypes(S, frame); }

#define MDL_START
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
    qiv::runReporting(S, [S] {
        qiv::NodeBase* node = qiv::nodeOf(S);
        node->process({});
        qiv::writeObjectSignal(S, *node);
    });
}

static void mdlTerminate(SimStruct* S) { qiv::releaseWorkObjects(S, frame); }

#include "simulink.c"
