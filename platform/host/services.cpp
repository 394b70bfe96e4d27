// The host's side of the ss... macros: every index is checked, and a misuse
// is recorded for the host to report after the callback returns.
#include <string>

#include "block.h"

namespace host {
namespace {

// S->host was set by addBlock to the Block that owns S.
Block& blockOf(SimStruct* S) { return *static_cast<Block*>(S->host); }

// Only the first misuse in a callback is kept. invoke clears it before each callback and reports
// it once the callback returns.
void misuse(Block& b, const std::string& text) {
  if (b.misuse.empty()) b.misuse = text;
}

// Selects which port list an item indexes; every item not listed here indexes the outputs.
bool isInputItem(ssItem item) {
  switch (item) {
    case SS_INPUT_WIDTH:
    case SS_INPUT_NUM_DIMS:
    case SS_INPUT_DATA_TYPE:
    case SS_INPUT_COMPLEX:
    case SS_INPUT_DIRECT_FEEDTHROUGH:
    case SS_INPUT_REQUIRED_CONTIGUOUS:
    case SS_INPUT_FRAME:
    case SS_INPUT_SIGNAL:
      return true;
    default:
      return false;
  }
}

// Kept out of line: the text is built only on a misuse.
[[gnu::cold, gnu::noinline]] Port* missingPort(Block& b, bool input, int_T index) {
  misuse(b, std::string(input ? "Input" : "Output") + " port " + std::to_string(index) + " does not exist.");
  return nullptr;
}

// A bad index records a misuse and returns null, and each caller then returns 0 or null to the
// block.
Port* portOf(Block& b, ssItem item, int_T index) {
  const bool input = isInputItem(item);
  std::vector<Port>& ports = input ? b.inputs : b.outputs;
  if (index < 0 || static_cast<size_t>(index) >= ports.size()) return missingPort(b, input, index);
  return &ports[index];
}

// Every setter passes through here. While running, changes are refused; otherwise the block is
// marked changed so start recompiles.
bool mayChange(Block& b) {
  if (b.running) {
    misuse(b, "Sizes, ports and sample times cannot change while the simulation runs.");
    return false;
  }
  b.changed = true;
  return true;
}

// A negative count is refused and leaves the field unchanged.
bool setCount(Block& b, int& field, int_T value) {
  if (value < 0) {
    misuse(b, "A count cannot be negative (" + std::to_string(value) + ").");
    return false;
  }
  field = value;
  return true;
}

// A positive width makes the port a 1-D vector {width}. DYNAMICALLY_SIZED leaves the dims open and
// empty. Either way, earlier dims are replaced.
bool setWidth(Block& b, Port& port, int_T width) {
  if (width <= 0 && width != DYNAMICALLY_SIZED) {
    misuse(b, "Invalid port width " + std::to_string(width) + ".");
    return false;
  }
  port.info.width = width;
  port.info.numDims = width > 0 ? 1 : DYNAMICALLY_SIZED;
  port.info.dims = width > 0 ? std::vector<int>{width} : std::vector<int>{};
  return true;
}

int_T setInt(SimStruct* S, ssItem item, int_T index, int_T value) {
  Block& b = blockOf(S);
  if (!mayChange(b)) return 0;
  // Port counts may be set only in mdlInitializeSizes, because setting them replaces the port
  // lists and discards every port setting.
  if ((item == SS_NUM_INPUT_PORTS || item == SS_NUM_OUTPUT_PORTS) && b.callback != SS_CALL_INITIALIZE_SIZES) {
    misuse(b, "The number of ports can only be set in mdlInitializeSizes.");
    return 0;
  }
  BlockSizes& z = b.sizes;
  switch (item) {
    case SS_NUM_SFCN_PARAMS:
      return setCount(b, z.numSFcnParams, value);
    case SS_NUM_CONT_STATES:
      return setCount(b, z.numContStates, value);
    case SS_NUM_DISC_STATES:
      return setCount(b, z.numDiscStates, value);
    case SS_NUM_RWORK:
      return setCount(b, z.numRWork, value);
    case SS_NUM_IWORK:
      return setCount(b, z.numIWork, value);
    case SS_NUM_PWORK:
      return setCount(b, z.numPWork, value);
    case SS_NUM_MODES:
      return setCount(b, z.numModes, value);
    case SS_NUM_NONSAMPLED_ZCS:
      return setCount(b, z.numNonsampledZCs, value);
    case SS_NUM_INPUT_PORTS:
      if (!setCount(b, z.numInputPorts, value)) return 0;
      b.inputs.assign(value, Port{});
      return 1;
    case SS_NUM_OUTPUT_PORTS:
      if (!setCount(b, z.numOutputPorts, value)) return 0;
      b.outputs.assign(value, Port{});
      return 1;
    case SS_NUM_SAMPLE_TIMES:
      if (!setCount(b, z.numSampleTimes, value)) return 0;
      // New sample times start out inherited with a zero offset.
      z.sampleTimes.assign(value, INHERITED_SAMPLE_TIME);
      z.offsetTimes.assign(value, 0.0);
      return 1;
    default:
      break;
  }
  // The remaining items address one port; portOf picks the inputs or outputs from the item.
  Port* port = portOf(b, item, index);
  if (!port) return 0;
  PortInfo& p = port->info;
  switch (item) {
    case SS_INPUT_WIDTH:
    case SS_OUTPUT_WIDTH:
      return setWidth(b, *port, value);
    case SS_INPUT_DATA_TYPE:
    case SS_OUTPUT_DATA_TYPE:
      p.dataType = value;
      return 1;
    case SS_INPUT_COMPLEX:
    case SS_OUTPUT_COMPLEX:
      p.complexity = value;
      return 1;
    case SS_INPUT_DIRECT_FEEDTHROUGH:
      p.directFeedthrough = value != 0;
      return 1;
    case SS_INPUT_REQUIRED_CONTIGUOUS:
      p.requiredContiguous = value != 0;
      return 1;
    case SS_INPUT_FRAME:
    case SS_OUTPUT_FRAME:
      p.frame = value;
      return 1;
    default:
      // Items such as the number of dimensions can only be set through setDims.
      misuse(b, "This item cannot be set.");
      return 0;
  }
}

int_T getInt(SimStruct* S, ssItem item, int_T index) {
  Block& b = blockOf(S);
  const BlockSizes& z = b.sizes;
  switch (item) {
    case SS_NUM_SFCN_PARAMS:
      return z.numSFcnParams;
    case SS_SFCN_PARAMS_COUNT:
      // Counts the parameters actually given, as opposed to numSFcnParams, which the block
      // declares.
      return static_cast<int_T>(b.params.size());
    case SS_NUM_CONT_STATES:
      return z.numContStates;
    case SS_NUM_DISC_STATES:
      return z.numDiscStates;
    case SS_NUM_INPUT_PORTS:
      return z.numInputPorts;
    case SS_NUM_OUTPUT_PORTS:
      return z.numOutputPorts;
    case SS_NUM_SAMPLE_TIMES:
      return z.numSampleTimes;
    case SS_NUM_RWORK:
      return z.numRWork;
    case SS_NUM_IWORK:
      return z.numIWork;
    case SS_NUM_PWORK:
      return z.numPWork;
    case SS_NUM_MODES:
      return z.numModes;
    case SS_NUM_NONSAMPLED_ZCS:
      return z.numNonsampledZCs;
    default:
      break;
  }
  Port* port = portOf(b, item, index);
  if (!port) return 0;
  const PortInfo& p = port->info;
  switch (item) {
    case SS_INPUT_WIDTH:
    case SS_OUTPUT_WIDTH:
      return p.width;
    case SS_INPUT_NUM_DIMS:
    case SS_OUTPUT_NUM_DIMS:
      return p.numDims;
    case SS_INPUT_DATA_TYPE:
    case SS_OUTPUT_DATA_TYPE:
      return p.dataType;
    case SS_INPUT_COMPLEX:
    case SS_OUTPUT_COMPLEX:
      return p.complexity;
    case SS_INPUT_DIRECT_FEEDTHROUGH:
      return p.directFeedthrough;
    case SS_INPUT_REQUIRED_CONTIGUOUS:
      return p.requiredContiguous;
    case SS_INPUT_FRAME:
    case SS_OUTPUT_FRAME:
      return p.frame;
    default:
      misuse(b, "This item cannot be read as an integer.");
      return 0;
  }
}

// The offset list is picked for any item that is not a sample time, but an item that is neither
// kind is still refused.
double* sampleSlot(Block& b, ssItem item, int_T index) {
  std::vector<double>& times = item == SS_SAMPLE_TIME ? b.sizes.sampleTimes : b.sizes.offsetTimes;
  if ((item != SS_SAMPLE_TIME && item != SS_OFFSET_TIME) || index < 0 ||
      static_cast<size_t>(index) >= times.size()) {
    misuse(b, "Sample time " + std::to_string(index) + " does not exist.");
    return nullptr;
  }
  return &times[index];
}

int_T setReal(SimStruct* S, ssItem item, int_T index, real_T value) {
  Block& b = blockOf(S);
  if (!mayChange(b)) return 0;
  double* slot = sampleSlot(b, item, index);
  if (!slot) return 0;
  *slot = value;
  return 1;
}

real_T getReal(SimStruct* S, ssItem item, int_T index) {
  double* slot = sampleSlot(blockOf(S), item, index);
  // A missing slot reads as 0.0, after the misuse has been recorded.
  return slot ? *slot : 0.0;
}

int_T setDims(SimStruct* S, ssItem item, int_T index, const DimsInfo_T* info) {
  Block& b = blockOf(S);
  if (!mayChange(b)) return 0;
  // Only SS_OUTPUT_WIDTH selects an output port; every other item selects an input.
  Port* port = portOf(b, item == SS_OUTPUT_WIDTH ? SS_OUTPUT_WIDTH : SS_INPUT_WIDTH, index);
  if (!port) return 0;
  if (!info) {
    misuse(b, "Dimension information is missing.");
    return 0;
  }
  // With open dimensions, only the width is applied.
  if (info->numDims == DYNAMICALLY_SIZED) {
    if (!setWidth(b, *port, info->width)) return 0;
    port->info.numDims = DYNAMICALLY_SIZED;
    port->info.dims.clear();
    return 1;
  }
  if (info->numDims <= 0 || !info->dims) {
    misuse(b, "Invalid dimension information.");
    return 0;
  }
  // The product is formed in long long and must fit an int. Dims {2,3} give 6, which must equal
  // the width unless the width is DYNAMICALLY_SIZED.
  long long product = 1;
  for (int i = 0; i < info->numDims; ++i) {
    if (info->dims[i] <= 0) {
      misuse(b, "Invalid dimension information.");
      return 0;
    }
    product *= info->dims[i];
  }
  if (product > 0x7fffffff || (info->width != DYNAMICALLY_SIZED && info->width != product)) {
    misuse(b, "Dimensions do not match the width " + std::to_string(info->width) + ".");
    return 0;
  }
  port->info.width = static_cast<int>(product);
  port->info.numDims = info->numDims;
  // The dims are copied, so the caller's array need not outlive the call.
  port->info.dims.assign(info->dims, info->dims + info->numDims);
  return 1;
}

const int_T* getDims(SimStruct* S, ssItem item, int_T index) {
  Port* port = portOf(blockOf(S), item == SS_OUTPUT_WIDTH ? SS_OUTPUT_WIDTH : SS_INPUT_WIDTH, index);
  // Null for a missing port and for a port whose dims are still open.
  return port && !port->info.dims.empty() ? port->info.dims.data() : nullptr;
}

const mxArray* getParam(SimStruct* S, int_T index) {
  Block& b = blockOf(S);
  if (index < 0 || static_cast<size_t>(index) >= b.params.size()) {
    misuse(b, "Parameter " + std::to_string(index) + " does not exist.");
    return nullptr;
  }
  // The array stays owned by the block's Param.
  return b.params[index].array();
}

template <class T>
T* dataOrNull(std::vector<T>& v) {
  // An empty vector gives null, so the block never receives a pointer to zero elements.
  return v.empty() ? nullptr : v.data();
}

void* getData(SimStruct* S, ssItem item, int_T index) {
  Block& b = blockOf(S);
  // Work vectors take no index; signals are looked up by port.
  switch (item) {
    case SS_RWORK:
      return dataOrNull(b.rwork);
    case SS_IWORK:
      return dataOrNull(b.iwork);
    case SS_PWORK:
      return dataOrNull(b.pwork);
    case SS_INPUT_SIGNAL:
    case SS_OUTPUT_SIGNAL: {
      Port* port = portOf(b, item, index);
      return port ? dataOrNull(port->buffer) : nullptr;
    }
    default:
      misuse(b, "This item holds no data.");
      return nullptr;
  }
}

void setOptions(SimStruct* S, uint32_T options) {
  Block& b = blockOf(S);
  // The options change only when mayChange allows it.
  if (mayChange(b)) b.sizes.options = options;
}

uint32_T getOptions(SimStruct* S) { return blockOf(S).sizes.options; }

// The functions are listed by position, so their order must match the fields of ssServices.
const ssServices kServices = {setInt,  getInt,   setReal, getReal,    setDims,
                              getDims, getParam, getData, setOptions, getOptions};

}  // namespace

const ssServices& services() { return kServices; }

void publishRunData(Block& b) {
  // The pointer arrays live in the Block, so run.inputSignals and run.outputSignals point into
  // vectors that outlast the call. All pointers refer to the buffers as allocate last sized them.
  const auto signals = [](std::vector<Port>& ports, std::vector<void*>& data) {
    data.clear();
    for (Port& port : ports) data.push_back(dataOrNull(port.buffer));
    return static_cast<int_T>(data.size());
  };
  ssRunData& run = b.S.run;
  run.numInputPorts = signals(b.inputs, b.inputSignals);
  run.numOutputPorts = signals(b.outputs, b.outputSignals);
  run.inputSignals = b.inputSignals.data();
  run.outputSignals = b.outputSignals.data();
  run.rwork = dataOrNull(b.rwork);
  run.iwork = dataOrNull(b.iwork);
  run.pwork = dataOrNull(b.pwork);
  // live marks the run data as published. withdrawRunData resets the whole struct to its
  // value-initialized state.
  run.live = 1;
}

void withdrawRunData(Block& b) { b.S.run = ssRunData{}; }

}  // namespace host
