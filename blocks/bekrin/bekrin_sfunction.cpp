// S-function layer of the rule-source block: one rule-file path parameter,
// no input, the loaded rule base as an object signal at output 0.
#define S_FUNCTION_NAME bekrin
#define S_FUNCTION_LEVEL 2

#include <fstream>
#include <string>

#include "simstruc.h"

#include "bekrin.h"
#include "error_status.h"
#include "sfunction_frame.h"

// What mdlInitializeSizes declares.
static const qiv::BlockFrame kFrame = {
    1,                     // parameters: the rule-file path
    qiv::ParamKind::Path,  // parameter kind: a character array
    0,                     // input ports: none
    {},                    // input port sizes: none
    {2, false},            // output 0: the rules' object signal, plain width
    1,                     // pointer work slots: the node
};

#include "frame_callbacks.h"

// A path of at most 199 characters and its terminating zero; longer ones are cut.
static constexpr mwSize kPathBufferSize = 200;

#define MDL_START
#if defined(MDL_START)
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
#endif

static void mdlOutputs(SimStruct* S, int_T) {
  qiv::runReporting(S, [S] { qiv::evaluateNode(S, {}); });
}

#include "simulink.c"
