// S-function layer of the rule-source block: one rule-file path parameter,
// no input, the loaded rule base as an object signal at output 0.
#define S_FUNCTION_NAME bekrin
#define S_FUNCTION_LEVEL 2

#include <cstring>
#include <fstream>
#include <memory>
#include <stdexcept>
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

// A path of at most 199 characters and its terminating zero.
static constexpr mwSize kPathBufferSize = 200;

namespace {

// The rule-file path of the parameter. A path the buffer cannot hold whole,
// or one that goes on after a NUL character, is refused: a file at a cut
// path is never opened.
std::string rulePath(SimStruct* S) {
  const mxArray* param = ssGetSFcnParam(S, 0);
  char path[kPathBufferSize] = "";
  if (mxGetString(param, path, sizeof path) != 0)
    throw std::runtime_error(std::string("File '") + path +
                             "...' not opened: the path is longer than 199 characters");
  if (std::strlen(path) != mxGetNumberOfElements(param))
    throw std::runtime_error(std::string("File '") + path +
                             "' not opened: the path goes on after a NUL character");
  return path;
}

}  // namespace

#define MDL_START
#if defined(MDL_START)
static void mdlStart(SimStruct* S) {
  qiv::startBlock(S, [S] {
    const std::string path = rulePath(S);
    if (!std::ifstream(path)) throw std::runtime_error("File '" + path + "' does not exists");
    qiv::keepWorkObjects(S, std::make_unique<qiv::Bekrin>(path));
  });
}
#endif

static void mdlOutputs(SimStruct* S, int_T) {
  qiv::evaluateBlock(S, [S] { qiv::evaluateNode(S, {}); });
}

#include "frame_terminate.h"

#include "simulink.c"
