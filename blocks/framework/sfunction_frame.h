// The S-function layer every block shares: parameter checks with the one
// mismatch message, sizes, sample time, port callbacks, work slots and the
// object-signal ports of mdlStart and mdlOutputs.
#ifndef QIV_SFUNCTION_FRAME_H
#define QIV_SFUNCTION_FRAME_H

#include <initializer_list>
#include <memory>

#include "error_status.h"
#include "node.h"
#include "simstruc.h"

namespace qiv {

enum class ParamKind { Path, RealDouble };

struct PortSize {
  int width;             // DYNAMICALLY_SIZED for a port sized by its wiring
  bool byDimensionInfo;  // set through the dimension information, width only
};

// What a block declares in mdlInitializeSizes.
struct BlockFrame {
  int numParams;
  ParamKind paramKind;
  int numInputs;
  PortSize inputs[2];
  PortSize output;
  int numPWork;
};

constexpr unsigned BlockOptions = 0x20000002;

// The mismatch message with the 1-based parameter number (1 to 9) written at
// index 46: a constant text of this library.
const char* parameterMismatchMessage(int parameter);

// Numeric, not logical, not empty, not sparse, not complex and of class double.
bool isRealDouble(const mxArray* param);

// The kind test of every parameter: the mismatch message at the first real-double
// parameter that fails; for a path, the MATLAB error "First parameter must be a
// string." unless it is a character array.
void checkParameterKinds(SimStruct* S, const BlockFrame& frame);

// mdlCheckParameters: for a path block the parameter count first, then the kinds.
void checkParameters(SimStruct* S, const BlockFrame& frame);

void initializeSizes(SimStruct* S, const BlockFrame& frame);
void initializeSampleTimes(SimStruct* S);

// Port callbacks.
void setInputPortDataType(SimStruct* S, int_T port, DTypeId id);
void setOutputPortDataType(SimStruct* S, int_T port, DTypeId id);
void setDefaultPortDataTypes(SimStruct* S, const BlockFrame& frame);
void setInputPortDimensionInfo(SimStruct* S, int_T port, const DimsInfo_T* info);
void setOutputPortDimensionInfo(SimStruct* S, int_T port, const DimsInfo_T* info);
void setInputPortFrameData(SimStruct* S, int_T port, Frame_T frame);

// First element of a numeric parameter (0-based index).
double firstElement(SimStruct* S, int param);

// mdlStart: refuses a block started already, whose node is still in slot 0,
// so that no work object is lost; fails when the block has no work slots.
void requireNotStarted(SimStruct* S);

// mdlStart of every block: runs start, which makes the work objects and keeps
// them, once requireNotStarted passed; every error ends as the error status.
template <class Start>
void startBlock(SimStruct* S, Start&& start) noexcept {
  runReporting(S, [&] {
    requireNotStarted(S);
    start();
  });
}

// mdlStart: keeps the node in slot 0 and, in a block with two slots, its
// second object in slot 1.
void keepWorkObjects(SimStruct* S, std::unique_ptr<NodeBase> node, std::unique_ptr<WrapperBase> second = {});

// mdlOutputs: refuses a block without a node, which no successful mdlStart
// made or mdlTerminate deleted.
void requireStarted(SimStruct* S);

// mdlOutputs of every block: runs evaluate once requireStarted passed; every
// error ends as the error status.
template <class Evaluate>
void evaluateBlock(SimStruct* S, Evaluate&& evaluate) noexcept {
  runReporting(S, [&] {
    requireStarted(S);
    evaluate();
  });
}

// The node in pointer work slot 0.
NodeBase* nodeOf(SimStruct* S);

// The object signal of input `port`, elements 2 * pair and 2 * pair + 1.
WrapperBase* readObjectSignal(SimStruct* S, int port, int pair = 0);

// Runs the node in slot 0 on inputs, handed over in a list kept from call to
// call; returns the node.
NodeBase* processNode(SimStruct* S, std::initializer_list<WrapperBase*> inputs);

// mdlOutputs of a block whose output is an object signal: runs the node in
// slot 0 on inputs, then writes entry 0 of its outputs to output port 0.
void evaluateNode(SimStruct* S, std::initializer_list<WrapperBase*> inputs);

// mdlTerminate: deletes the node in slot 0 and, with two slots, the object in
// slot 1, each only if present, and clears the slots. Without slots it does
// nothing.
void releaseWorkObjects(SimStruct* S, const BlockFrame& frame);

}  // namespace qiv

#endif
