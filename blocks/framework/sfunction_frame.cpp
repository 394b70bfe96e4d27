/*
 * Shared S-function machinery driven by a BlockFrame: parameter checks with one prebuilt mismatch
 * message, port and work-vector declarations, and port callbacks. mdlStart keeps a node in pointer
 * slot 0, and optionally a second object in slot 1. mdlOutputs reads object signals, runs the node
 * on a reused pointer list and writes the node's first output as an object signal. mdlTerminate
 * deletes the slots, and whether slot 0 is null is what marks a block as started.
 */
#include "sfunction_frame.h"

#include <atomic>
#include <stdexcept>
#include <vector>

#include "end_marker.h"
#include "object_signal.h"
#include "reused_scratch.h"

namespace qiv {
namespace {

// Index 46 is the third of the four blanks after "parameter", and withDigit writes the number
// there.
constexpr char kMismatchText[] =
    "The data type and/or complexity of parameter    does not match the information specified in the "
    "S-function Builder dialog. For non-double parameters you will need to cast them using int8, "
    "int16,int32, "
    "uint8, uint16, uint32 or boolean.";

constexpr int kDigitIndex = 46;

// The mismatch message with one digit written in, made when the library is
// built: blocks on separate threads may report it at once.
struct MismatchMessage {
  char text[sizeof kMismatchText];
};

// Runs at compile time: it copies the whole text, terminator included, then overwrites one
// character.
constexpr MismatchMessage withDigit(char digit) {
  MismatchMessage message{};
  for (size_t i = 0; i < sizeof kMismatchText; ++i) message.text[i] = kMismatchText[i];
  message.text[kDigitIndex] = digit;
  return message;
}

// There are ten fixed texts, one per final digit, so the error status can point at storage that
// outlives the call and is never written.
constexpr MismatchMessage kMismatchMessages[] = {
    withDigit('0'), withDigit('1'), withDigit('2'), withDigit('3'), withDigit('4'),
    withDigit('5'), withDigit('6'), withDigit('7'), withDigit('8'), withDigit('9')};

// The input list of the last node run by this library.
std::vector<WrapperBase*> keptInputs;
std::atomic<bool> keptInputsInUse(false);
// Once the kept list has ended, it stays in use: later calls get their own.
EndMarker keptInputsEnd(keptInputsInUse);

void reportMismatch(SimStruct* S, int parameter) { ssSetErrorStatus(S, parameterMismatchMessage(parameter)); }

// byDimensionInfo chooses the dimension-info setter carrying only the width, otherwise the plain
// width setter; DYNAMICALLY_SIZED leaves the width to the wiring either way.
void setPortSize(SimStruct* S, bool input, int port, const PortSize& size) {
  if (size.byDimensionInfo) {
    DECL_AND_INIT_DIMSINFO(info);
    info.width = size.width;
    if (input)
      ssSetInputPortDimensionInfo(S, port, &info);
    else
      ssSetOutputPortDimensionInfo(S, port, &info);
  } else if (input) {
    ssSetInputPortWidth(S, port, size.width);
  } else {
    ssSetOutputPortWidth(S, port, size.width);
  }
}

}  // namespace

// Only the last digit survives: parameter 12 gets the text with '2'.
const char* parameterMismatchMessage(int parameter) { return kMismatchMessages[parameter % 10].text; }

bool isRealDouble(const mxArray* param) {
  return mxIsNumeric(param) && !mxIsLogical(param) && !mxIsEmpty(param) && !mxIsSparse(param) &&
         !mxIsComplex(param) && mxIsDouble(param);
}

void checkParameterKinds(SimStruct* S, const BlockFrame& frame) {
  if (frame.paramKind == ParamKind::Path) {
    if (!mxIsChar(ssGetSFcnParam(S, 0))) mexErrMsgTxt("First parameter must be a string.");
    return;
  }
  // The message counts from 1, so a failure at index 0 reports parameter 1; only the first failure
  // is reported.
  for (int i = 0; i < frame.numParams; ++i) {
    if (!isRealDouble(ssGetSFcnParam(S, i))) {
      reportMismatch(S, i + 1);
      return;
    }
  }
}

void checkParameters(SimStruct* S, const BlockFrame& frame) {
  // Path blocks check the count here, and a wrong count is reported as a mismatch of parameter 1.
  if (frame.paramKind == ParamKind::Path && ssGetSFcnParamsCount(S) != frame.numParams) {
    reportMismatch(S, 1);
    return;
  }
  checkParameterKinds(S, frame);
}

void initializeSizes(SimStruct* S, const BlockFrame& frame) {
  ssSetNumSFcnParams(S, frame.numParams);
  // With a wrong parameter count nothing more is declared and no error status is set here.
  if (ssGetSFcnParamsCount(S) != frame.numParams) return;
  checkParameterKinds(S, frame);
  // A kind failure leaves the error status set, so no ports are declared.
  if (ssGetErrorStatus(S)) return;

  ssSetNumContStates(S, 0);
  ssSetNumDiscStates(S, 0);

  if (!ssSetNumInputPorts(S, frame.numInputs)) return;
  for (int p = 0; p < frame.numInputs; ++p) {
    setPortSize(S, true, p, frame.inputs[p]);
    ssSetInputPortDataType(S, p, SS_DOUBLE);
    ssSetInputPortComplexSignal(S, p, COMPLEX_NO);
    ssSetInputPortDirectFeedThrough(S, p, 1);
    ssSetInputPortRequiredContiguous(S, p, 1);
  }

  if (!ssSetNumOutputPorts(S, 1)) return;
  setPortSize(S, false, 0, frame.output);
  ssSetOutputPortDataType(S, 0, SS_DOUBLE);
  ssSetOutputPortComplexSignal(S, 0, COMPLEX_NO);

  ssSetNumSampleTimes(S, 1);
  ssSetNumRWork(S, 0);
  ssSetNumIWork(S, 0);
  ssSetNumPWork(S, frame.numPWork);
  ssSetNumModes(S, 0);
  ssSetNumNonsampledZCs(S, 0);
  ssSetOptions(S, BlockOptions);
}

void initializeSampleTimes(SimStruct* S) {
  ssSetSampleTime(S, 0, INHERITED_SAMPLE_TIME);
  ssSetOffsetTime(S, 0, 0.0);
}

void setInputPortDataType(SimStruct* S, int_T, DTypeId id) { ssSetInputPortDataType(S, 0, id); }

void setOutputPortDataType(SimStruct* S, int_T, DTypeId id) { ssSetOutputPortDataType(S, 0, id); }

void setDefaultPortDataTypes(SimStruct* S, const BlockFrame& frame) {
  if (frame.numInputs > 0) ssSetInputPortDataType(S, 0, SS_DOUBLE);
  ssSetOutputPortDataType(S, 0, SS_DOUBLE);
}

void setInputPortDimensionInfo(SimStruct* S, int_T port, const DimsInfo_T* info) {
  ssSetInputPortDimensionInfo(S, port, info);
}

void setOutputPortDimensionInfo(SimStruct* S, int_T port, const DimsInfo_T* info) {
  ssSetOutputPortDimensionInfo(S, port, info);
}

void setInputPortFrameData(SimStruct* S, int_T port, Frame_T frame) {
  ssSetInputPortFrameData(S, port, frame);
}

double firstElement(SimStruct* S, int param) {
  return *static_cast<const double*>(mxGetData(ssGetSFcnParam(S, param)));
}

void requireNotStarted(SimStruct* S) {
  void** slots = ssGetPWork(S);
  if (!slots) throw std::runtime_error("The block has no work slots.");
  // A non-null slot 0 is a node from an earlier mdlStart; overwriting it would lose that node.
  if (slots[0]) throw std::runtime_error("mdlStart called again before mdlTerminate.");
}

void requireStarted(SimStruct* S) {
  void** slots = ssGetPWork(S);
  if (!slots || !slots[0]) throw std::runtime_error("mdlOutputs called before a successful mdlStart.");
}

NodeBase* nodeOf(SimStruct* S) { return static_cast<NodeBase*>(ssGetPWork(S)[0]); }

WrapperBase* readObjectSignal(SimStruct* S, int port, int pair) {
  // Pair 3 reads elements 6 and 7, which relies on the contiguous input buffer requested in
  // initializeSizes.
  return decodeObjectSignal(static_cast<const double*>(ssGetInputPortSignal(S, port)) + 2 * pair);
}

NodeBase* processNode(SimStruct* S, std::initializer_list<WrapperBase*> inputs) {
  NodeBase* node = nodeOf(S);
  // The list is kept from call to call, and the clear below keeps its capacity.
  const ReusedScratch<std::vector<WrapperBase*>> list(keptInputs, keptInputsInUse);
  std::vector<WrapperBase*>& kept = list.get();
  // One by one: a copy of a few pointers costs less than a block copy.
  kept.clear();
  for (WrapperBase* input : inputs) kept.push_back(input);
  node->process(kept);
  return node;
}

void evaluateNode(SimStruct* S, std::initializer_list<WrapperBase*> inputs) {
  NodeBase* node = processNode(S, inputs);
  encodeObjectSignal(node->outputs[0], static_cast<double*>(ssGetOutputPortSignal(S, 0)));
}

void keepWorkObjects(SimStruct* S, std::unique_ptr<NodeBase> node, std::unique_ptr<WrapperBase> second) {
  void** slots = ssGetPWork(S);
  // Slot 1 is written only for a non-null second object; slot 0, which requireStarted tests, is
  // filled last.
  if (second) slots[1] = second.release();
  slots[0] = node.release();
}

void releaseWorkObjects(SimStruct* S, const BlockFrame& frame) {
  void** slots = ssGetPWork(S);
  if (!slots) return;
  // Deleting a null slot does nothing, so this also runs after a failed mdlStart; clearing slot 0
  // lets a later mdlStart pass requireNotStarted.
  delete static_cast<NodeBase*>(slots[0]);
  slots[0] = nullptr;
  // Slot 1 is deleted only when the frame declares two slots, as a WrapperBase, the type
  // keepWorkObjects stored.
  if (frame.numPWork > 1) {
    delete static_cast<WrapperBase*>(slots[1]);
    slots[1] = nullptr;
  }
}

}  // namespace qiv
