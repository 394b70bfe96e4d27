// Model building, callbacks run on a block, and inspection.
#include <dlfcn.h>

#include <algorithm>
#include <stdexcept>

#include "failure.h"
#include "mex_error.h"

namespace host {
namespace {

// Maps a callback id to the name used in failure reports; an id outside the listed cases leaves
// the switch and gets "unknown callback".
const char* callbackName(ssCallId id) {
  switch (id) {
    case SS_CALL_REGISTER:
      return "registration";
    case SS_CALL_INITIALIZE_SIZES:
      return "mdlInitializeSizes";
    case SS_CALL_CHECK_PARAMETERS:
      return "mdlCheckParameters";
    case SS_CALL_INITIALIZE_SAMPLE_TIMES:
      return "mdlInitializeSampleTimes";
    case SS_CALL_SET_INPUT_PORT_DATA_TYPE:
      return "mdlSetInputPortDataType";
    case SS_CALL_SET_OUTPUT_PORT_DATA_TYPE:
      return "mdlSetOutputPortDataType";
    case SS_CALL_SET_DEFAULT_PORT_DATA_TYPES:
      return "mdlSetDefaultPortDataTypes";
    case SS_CALL_SET_INPUT_PORT_DIMENSION_INFO:
      return "mdlSetInputPortDimensionInfo";
    case SS_CALL_SET_OUTPUT_PORT_DIMENSION_INFO:
      return "mdlSetOutputPortDimensionInfo";
    case SS_CALL_SET_DEFAULT_PORT_DIMENSION_INFO:
      return "mdlSetDefaultPortDimensionInfo";
    case SS_CALL_SET_INPUT_PORT_FRAME_DATA:
      return "mdlSetInputPortFrameData";
    case SS_CALL_START:
      return "mdlStart";
    case SS_CALL_OUTPUTS:
      return "mdlOutputs";
    case SS_CALL_TERMINATE:
      return "mdlTerminate";
  }
  return "unknown callback";
}

// Runs one callback of the block: the registration through mexFunction, any
// other through the method the block registered, if it registered one.
// False for an unknown callback.
bool runCallback(Block& b, ssCallId callback, int port, int arg, const DimsInfo_T* dims) {
  // Every case but registration calls the block's method only when the block set that pointer; a
  // method left unset counts as success, so optional callbacks need no stubs.
  SimStruct* S = &b.S;
  const ssMethods& m = S->methods;
  switch (callback) {
    case SS_CALL_REGISTER: {
      // Registration hands mexFunction one right-hand argument, glueArg, which addBlock filled
      // with the address of this SimStruct, and asks for no outputs.
      const mxArray* rhs[1] = {b.glueArg};
      b.mex(0, nullptr, 1, rhs);
      return true;
    }
    case SS_CALL_INITIALIZE_SIZES:
      if (m.mdlInitializeSizes) m.mdlInitializeSizes(S);
      return true;
    case SS_CALL_CHECK_PARAMETERS:
      if (m.mdlCheckParameters) m.mdlCheckParameters(S);
      return true;
    case SS_CALL_INITIALIZE_SAMPLE_TIMES:
      if (m.mdlInitializeSampleTimes) m.mdlInitializeSampleTimes(S);
      return true;
    case SS_CALL_SET_INPUT_PORT_DATA_TYPE:
      if (m.mdlSetInputPortDataType) m.mdlSetInputPortDataType(S, port, arg);
      return true;
    case SS_CALL_SET_OUTPUT_PORT_DATA_TYPE:
      if (m.mdlSetOutputPortDataType) m.mdlSetOutputPortDataType(S, port, arg);
      return true;
    case SS_CALL_SET_DEFAULT_PORT_DATA_TYPES:
      if (m.mdlSetDefaultPortDataTypes) m.mdlSetDefaultPortDataTypes(S);
      return true;
    case SS_CALL_SET_INPUT_PORT_DIMENSION_INFO:
      if (m.mdlSetInputPortDimensionInfo) m.mdlSetInputPortDimensionInfo(S, port, dims);
      return true;
    case SS_CALL_SET_OUTPUT_PORT_DIMENSION_INFO:
      if (m.mdlSetOutputPortDimensionInfo) m.mdlSetOutputPortDimensionInfo(S, port, dims);
      return true;
    case SS_CALL_SET_DEFAULT_PORT_DIMENSION_INFO:
      if (m.mdlSetDefaultPortDimensionInfo) m.mdlSetDefaultPortDimensionInfo(S);
      return true;
    case SS_CALL_SET_INPUT_PORT_FRAME_DATA:
      // The frame value travels through the int arg and is cast back to Frame_T here.
      if (m.mdlSetInputPortFrameData) m.mdlSetInputPortFrameData(S, port, static_cast<Frame_T>(arg));
      return true;
    case SS_CALL_START:
      if (m.mdlStart) m.mdlStart(S);
      return true;
    case SS_CALL_OUTPUTS:
      if (m.mdlOutputs) m.mdlOutputs(S, arg);
      return true;
    case SS_CALL_TERMINATE:
      if (m.mdlTerminate) m.mdlTerminate(S);
      return true;
  }
  // Reached only for an id not handled by the switch.
  return false;
}

// Runs the callback; a failure with the text of what it threw, if it threw.
Status runCatching(Block& b, ssCallId callback, int port, int arg, const DimsInfo_T* dims) {
  // Nothing thrown by block code escapes to the caller. A MexError gives its own message, another
  // std::exception gives its what() text, and anything else gives a fixed text.
  try {
    if (!runCallback(b, callback, port, arg, dims))
      return failure(b, callbackName(callback), "Unknown S-function call.");
  } catch (const mxhost::MexError& e) {
    return failure(b, callbackName(callback), e.message());
  } catch (const std::exception& e) {
    return failure(b, callbackName(callback), std::string("Uncaught exception: ") + e.what());
  } catch (...) {
    return failure(b, callbackName(callback), "Uncaught exception.");
  }
  return Status();
}

}  // namespace

// The negated test also rejects NaN, which a plain stepSize <= 0 would let through.
Model::Model(double stepSize) : m_stepSize(stepSize) {
  if (!(stepSize > 0)) throw std::invalid_argument("The step size must be positive.");
}

Model::~Model() {
  // Blocks get mdlTerminate first, while their libraries are still open. The libraries are closed
  // last, in the reverse of the order load opened them.
  if (m_running) terminate();
  for (auto& b : m_blocks) mxDestroyArray(b->glueArg);
  m_blocks.clear();
  for (auto it = m_libraries.rbegin(); it != m_libraries.rend(); ++it) dlclose(it->second);
}

// Valid ids run from 0 to the block count minus 1. Anything else throws out_of_range instead of
// returning a Status.
Block& Model::block(int id) const {
  if (id < 0 || static_cast<size_t>(id) >= m_blocks.size())
    throw std::out_of_range("No block " + std::to_string(id) + ".");
  return *m_blocks[id];
}

// Adding a block does not load its library; compile does that. S.host links the SimStruct back to
// this Block, and blockOf in the services relies on that link.
int Model::addBlock(const std::string& name, const std::string& library, std::vector<Param> params) {
  if (library.empty()) throw std::invalid_argument("A block needs a library.");
  auto b = std::make_unique<Block>();
  b->name = name;
  b->library = library;
  b->params = std::move(params);
  b->S.svc = &services();
  b->S.host = b.get();
  // glueArg stores the address of b->S as a 64-bit integer for registration. The address stays
  // fixed because the Block is heap-allocated and only the unique_ptr moves into m_blocks.
  b->glueArg = mxCreateNumericMatrix(1, 1, mxUINT64_CLASS, mxREAL);
  *static_cast<uint64_t*>(mxGetData(b->glueArg)) = reinterpret_cast<uintptr_t>(&b->S);
  // A block's id always equals its index in m_blocks, and lines, orderings and block() all depend
  // on that.
  b->id = static_cast<int>(m_blocks.size());
  m_blocks.push_back(std::move(b));
  // Any change to the blocks or lines clears m_compiled, so the next start compiles again.
  m_compiled = false;
  return static_cast<int>(m_blocks.size()) - 1;
}

// An inport has no library and one double output whose values setInport writes. With width 4,
// framed gives dims {4,1} and numDims 2, and unframed gives {4}. Any frame other than FRAME_YES
// becomes FRAME_NO.
int Model::addInport(const std::string& name, int width, Frame_T frame) {
  if (width <= 0) throw std::invalid_argument("An inport needs a positive width.");
  auto b = std::make_unique<Block>();
  b->name = name;
  Port out;
  out.info.width = width;
  out.info.numDims = frame == FRAME_YES ? 2 : 1;
  out.info.dims = frame == FRAME_YES ? std::vector<int>{width, 1} : std::vector<int>{width};
  out.info.dataType = SS_DOUBLE;
  out.info.frame = frame == FRAME_YES ? FRAME_YES : FRAME_NO;
  // The buffer is sized here because allocate never reassigns inport outputs, so values set before
  // start survive compiling.
  out.buffer.assign(width, 0.0);
  b->outputs.push_back(out);
  b->sizes.numOutputPorts = 1;
  b->id = static_cast<int>(m_blocks.size());
  m_blocks.push_back(std::move(b));
  m_compiled = false;
  return static_cast<int>(m_blocks.size()) - 1;
}

// block() is called only for its throw on a bad id. Port numbers are checked later, by checkWiring
// during compile.
void Model::connect(int from, int fromPort, int to, int toPort) {
  if (m_running) throw std::logic_error("The model cannot be rewired while it runs.");
  block(from);
  block(to);
  m_lines.push_back(Line{from, fromPort, to, toPort});
  m_compiled = false;
}

void Model::setInport(int inport, const std::vector<double>& values) {
  setInport(inport, values.data(), values.size());
}

// count must equal the inport width exactly. The values go straight into the output buffer, which
// planGathering points downstream inputs at, so the next gather picks them up.
void Model::setInport(int inport, const double* values, size_t count) {
  Block& b = block(inport);
  if (!b.isInport()) throw std::invalid_argument("Block " + b.name + " is not an inport.");
  std::vector<double>& buffer = b.outputs[0].buffer;
  if (count != buffer.size()) throw std::invalid_argument("Inport " + b.name + ": wrong number of values.");
  std::copy(values, values + count, buffer.begin());
}

// Resets the per-callback state before running: the error status, the first misuse text, and the
// current callback that setInt checks. A throw outranks a misuse, which outranks an error status.
// lastErrorStatus keeps the last non-null status across later successful calls.
Status Model::invoke(Block& b, ssCallId callback, int port, int arg, const DimsInfo_T* dims) {
  b.S.errorStatus = nullptr;
  b.misuse.clear();
  b.callback = callback;
  Status thrown = runCatching(b, callback, port, arg, dims);
  if (b.S.errorStatus) b.lastErrorStatus = b.S.errorStatus;
  if (!thrown.ok()) return thrown;
  if (!b.misuse.empty()) return failure(b, callbackName(callback), b.misuse);
  if (b.S.errorStatus) return failure(b, callbackName(callback), b.S.errorStatus);
  return Status();
}

Status Model::call(int id, ssCallId callback, int port, int arg, const DimsInfo_T* dims) {
  Block& b = block(id);
  // mex is null for an inport, for a block never loaded, and after a failed load, which resets it.
  // Calling such a block is a usage error, so it throws.
  if (!b.mex) throw std::logic_error("Block " + b.name + " is not loaded.");
  return invoke(b, callback, port, arg, dims);
}

const BlockSizes& Model::sizes(int id) const { return block(id).sizes; }

PortInfo Model::inputPort(int id, int port) const {
  const Block& b = block(id);
  // at() throws out_of_range for a port index past the block's ports.
  return b.inputs.at(port).info;
}

PortInfo Model::outputPort(int id, int port) const {
  const Block& b = block(id);
  return b.outputs.at(port).info;
}

const std::vector<double>& Model::output(int id, int port) const { return block(id).outputs.at(port).buffer; }

double Model::resolvedSampleTime(int id) const { return block(id).sampleTime; }

// The pwork slots exist only after allocate has sized them from numPWork; before that, any slot
// throws out_of_range.
void* Model::pwork(int id, int slot) const { return block(id).pwork.at(slot); }

// Returns the last non-null error status recorded by invoke, which may come from an earlier
// callback than the most recent one.
const char* Model::errorStatus(int id) const { return block(id).lastErrorStatus; }

}  // namespace host
