// A block that drives the host through every callback. Its first parameter
// is a configuration text of blank-separated items:
//   params=N        number of parameters declared (default 1)
//   in=W,W...       input widths (-1: sized by the wiring), none by default
//   out=W,W...      output widths (default 1; -1: sized like input 0)
//   dimsin          inputs declared through dimension information, width only
//   nofeed          inputs without direct feedthrough
//   dyntype         inputs and outputs dynamically typed
//   single          input 0 of data type single
//   frameno         input 0 refuses frame-based signals
//   states          declares one continuous state
//   ts=T off=O      sample time and offset (default inherited)
//   pwork=N         pointer slots; mdlStart fills each, mdlTerminate frees them
//   fail=CB         CB sets the error status
//   mexerr=CB       CB raises a MATLAB error
//   throw=CB        CB lets a C++ exception escape
//   misuse=CB       CB names an input port that does not exist
//   reshape=CB      CB sets the number of input ports
//   failat=K        the evaluation with 0-based number K sets the error status
//   readin=P        mdlOutputs reads the signal of input port P
//   readout=P       mdlOutputs reads the signal of output port P
// CB is a callback name such as mdlStart. Output element i is input 0's
// element i (cyclically) plus 1, or the number of evaluations so far when the
// block has no input.
#define S_FUNCTION_NAME PROBE_NAME
#define S_FUNCTION_LEVEL 2

#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "simstruc.h"

namespace {

struct Config {
  int params = 1;
  std::vector<int> in;
  std::vector<int> out{1};
  bool dimsIn = false;
  bool feedthrough = true;
  bool dynamicTypes = false;
  bool single = false;
  bool frameNo = false;
  bool states = false;
  double ts = INHERITED_SAMPLE_TIME;
  double offset = 0.0;
  int pwork = 0;
  std::string fail, mexerr, thrown, misuse, reshape;
  int failAt = -1;
  std::optional<int> readIn, readOut;
};

std::vector<int> widths(const std::string& list) {
  std::vector<int> result;
  std::istringstream in(list);
  for (std::string item; std::getline(in, item, ',');) result.push_back(std::stoi(item));
  return result;
}

Config configOf(SimStruct* S) {
  Config c;
  char text[512];
  if (ssGetSFcnParamsCount(S) < 1 || mxGetString(ssGetSFcnParam(S, 0), text, sizeof text) != 0) return c;
  std::istringstream in(text);
  for (std::string item; in >> item;) {
    const size_t eq = item.find('=');
    const std::string key = item.substr(0, eq);
    const std::string value = eq == std::string::npos ? "" : item.substr(eq + 1);
    if (key == "params")
      c.params = std::stoi(value);
    else if (key == "in")
      c.in = widths(value);
    else if (key == "out")
      c.out = widths(value);
    else if (key == "dimsin")
      c.dimsIn = true;
    else if (key == "nofeed")
      c.feedthrough = false;
    else if (key == "dyntype")
      c.dynamicTypes = true;
    else if (key == "single")
      c.single = true;
    else if (key == "frameno")
      c.frameNo = true;
    else if (key == "states")
      c.states = true;
    else if (key == "ts")
      c.ts = std::stod(value);
    else if (key == "off")
      c.offset = std::stod(value);
    else if (key == "pwork")
      c.pwork = std::stoi(value);
    else if (key == "fail")
      c.fail = value;
    else if (key == "mexerr")
      c.mexerr = value;
    else if (key == "throw")
      c.thrown = value;
    else if (key == "misuse")
      c.misuse = value;
    else if (key == "reshape")
      c.reshape = value;
    else if (key == "failat")
      c.failAt = std::stoi(value);
    else if (key == "readin")
      c.readIn = std::stoi(value);
    else if (key == "readout")
      c.readOut = std::stoi(value);
  }
  return c;
}

// Error texts live as long as the library.
std::string& statusText() {
  static std::string text;
  return text;
}

// The configured reactions of one callback.
void act(SimStruct* S, const Config& c, const std::string& callback) {
  if (c.misuse == callback) ssSetInputPortWidth(S, 99, 1);
  if (c.reshape == callback) ssSetNumInputPorts(S, 40);
  if (c.mexerr == callback) mexErrMsgTxt(("probe: " + callback + " raised").c_str());
  if (c.thrown == callback) throw std::runtime_error("probe: " + callback + " threw");
  if (c.fail == callback) {
    statusText() = "probe: " + callback + " failed";
    ssSetErrorStatus(S, statusText().c_str());
  }
}

}  // namespace

static void mdlInitializeSizes(SimStruct* S) {
  const Config c = configOf(S);
  ssSetNumSFcnParams(S, c.params);
  if (ssGetSFcnParamsCount(S) != c.params) return;
  act(S, c, "mdlInitializeSizes");
  ssSetNumContStates(S, c.states ? 1 : 0);
  if (!ssSetNumInputPorts(S, static_cast<int>(c.in.size()))) return;
  for (size_t p = 0; p < c.in.size(); ++p) {
    if (c.dimsIn) {
      DECL_AND_INIT_DIMSINFO(di);
      di.width = c.in[p];
      ssSetInputPortDimensionInfo(S, p, &di);
    } else {
      ssSetInputPortWidth(S, p, c.in[p]);
    }
    ssSetInputPortDataType(S, p, c.dynamicTypes ? DYNAMICALLY_TYPED : SS_DOUBLE);
    ssSetInputPortDirectFeedThrough(S, p, c.feedthrough);
    ssSetInputPortRequiredContiguous(S, p, 1);
  }
  if (c.single) ssSetInputPortDataType(S, 0, SS_SINGLE);
  if (c.frameNo) ssSetInputPortFrameData(S, 0, FRAME_NO);
  if (!ssSetNumOutputPorts(S, static_cast<int>(c.out.size()))) return;
  for (size_t p = 0; p < c.out.size(); ++p) {
    ssSetOutputPortWidth(S, p, c.out[p]);
    ssSetOutputPortDataType(S, p, c.dynamicTypes ? DYNAMICALLY_TYPED : SS_DOUBLE);
  }
  ssSetNumSampleTimes(S, 1);
  ssSetNumIWork(S, 1);
  ssSetNumPWork(S, c.pwork);
}

static void mdlInitializeSampleTimes(SimStruct* S) {
  const Config c = configOf(S);
  act(S, c, "mdlInitializeSampleTimes");
  ssSetSampleTime(S, 0, c.ts);
  ssSetOffsetTime(S, 0, c.offset);
}

#ifndef PROBE_PLAIN
#define MDL_CHECK_PARAMETERS
static void mdlCheckParameters(SimStruct* S) { act(S, configOf(S), "mdlCheckParameters"); }

#define MDL_SET_INPUT_PORT_DATA_TYPE
static void mdlSetInputPortDataType(SimStruct* S, int_T port, DTypeId id) {
  act(S, configOf(S), "mdlSetInputPortDataType");
  ssSetInputPortDataType(S, port, id);
}

#define MDL_SET_OUTPUT_PORT_DATA_TYPE
static void mdlSetOutputPortDataType(SimStruct* S, int_T port, DTypeId id) {
  ssSetOutputPortDataType(S, port, id);
}

#define MDL_SET_DEFAULT_PORT_DATA_TYPES
static void mdlSetDefaultPortDataTypes(SimStruct* S) {
  for (int p = 0; p < ssGetNumInputPorts(S); ++p)
    if (ssGetInputPortDataType(S, p) == DYNAMICALLY_TYPED) ssSetInputPortDataType(S, p, SS_DOUBLE);
}

#define MDL_SET_INPUT_PORT_DIMENSION_INFO
static void mdlSetInputPortDimensionInfo(SimStruct* S, int_T port, const DimsInfo_T* info) {
  act(S, configOf(S), "mdlSetInputPortDimensionInfo");
  ssSetInputPortDimensionInfo(S, port, info);
  if (port == 0 && ssGetNumOutputPorts(S) > 0 && ssGetOutputPortWidth(S, 0) == DYNAMICALLY_SIZED)
    ssSetOutputPortDimensionInfo(S, 0, info);
}

#define MDL_SET_OUTPUT_PORT_DIMENSION_INFO
static void mdlSetOutputPortDimensionInfo(SimStruct* S, int_T port, const DimsInfo_T* info) {
  ssSetOutputPortDimensionInfo(S, port, info);
}

#define MDL_SET_DEFAULT_PORT_DIMENSION_INFO
static void mdlSetDefaultPortDimensionInfo(SimStruct* S) {
  for (int p = 0; p < ssGetNumInputPorts(S); ++p)
    if (ssGetInputPortWidth(S, p) == DYNAMICALLY_SIZED) ssSetInputPortWidth(S, p, 1);
  for (int p = 0; p < ssGetNumOutputPorts(S); ++p)
    if (ssGetOutputPortWidth(S, p) == DYNAMICALLY_SIZED) ssSetOutputPortWidth(S, p, 1);
}

#define MDL_SET_INPUT_PORT_FRAME_DATA
static void mdlSetInputPortFrameData(SimStruct* S, int_T port, Frame_T frame) {
  act(S, configOf(S), "mdlSetInputPortFrameData");
  ssSetInputPortFrameData(S, port, frame);
}
#endif

#define MDL_START
static void mdlStart(SimStruct* S) {
  const Config c = configOf(S);
  for (int i = 0; i < c.pwork; ++i) ssGetPWork(S)[i] = new double(i);
  act(S, c, "mdlStart");
}

static void mdlOutputs(SimStruct* S, int_T) {
  const Config c = configOf(S);
  const int evaluation = ssGetIWork(S)[0]++;
  if (evaluation == c.failAt) {
    statusText() = "probe: evaluation " + std::to_string(evaluation) + " failed";
    ssSetErrorStatus(S, statusText().c_str());
    return;
  }
  act(S, c, "mdlOutputs");
  if (c.readIn) ssGetInputPortSignal(S, *c.readIn);
  if (c.readOut) ssGetOutputPortSignal(S, *c.readOut);
  const real_T* in = c.in.empty() ? nullptr : ssGetInputPortRealSignal(S, 0);
  const int inWidth = c.in.empty() ? 0 : ssGetInputPortWidth(S, 0);
  for (int p = 0; p < ssGetNumOutputPorts(S); ++p) {
    real_T* out = ssGetOutputPortRealSignal(S, p);
    for (int i = 0; i < ssGetOutputPortWidth(S, p); ++i) out[i] = in ? in[i % inWidth] + 1 : evaluation + 1;
  }
}

static void mdlTerminate(SimStruct* S) {
  const Config c = configOf(S);
  for (int i = 0; i < c.pwork; ++i) {
    delete static_cast<double*>(ssGetPWork(S)[i]);
    ssGetPWork(S)[i] = nullptr;
  }
  act(S, c, "mdlTerminate");
}

#include "simulink.c"
