// Propagation of frames, dimensions and data types while a model compiles:
// each block in dataflow order, from what its driving blocks offer.
#include <algorithm>

#include "failure.h"

namespace host {
namespace {

// A port is incomplete while its width or its number of dimensions is still DYNAMICALLY_SIZED.
bool incomplete(const PortInfo& p) { return p.width == DYNAMICALLY_SIZED || p.numDims == DYNAMICALLY_SIZED; }

DimsInfo_T dimsOf(const PortInfo& p) {
  // The result points into p.dims without copying. It is valid only while p lives and its dims are
  // not reassigned; the const_cast exists only to fit the field's type.
  return DimsInfo_T{p.width, p.numDims, const_cast<int_T*>(p.dims.data())};
}

// True when pred holds for one of the block's input or output ports.
template <class Pred>
bool anyPort(const Block& b, Pred pred) {
  return std::any_of(b.inputs.begin(), b.inputs.end(), pred) ||
         std::any_of(b.outputs.begin(), b.outputs.end(), pred);
}

}  // namespace

// An inherited input with no lines becomes sample-based. On a connected input, an inherited source
// output counts as sample-based, and all sources must agree. FRAME_YES together with
// FRAME_INHERITED therefore fails as mixed.
Status Model::propagateFrames(Block& b) {
  for (size_t p = 0; p < b.inputs.size(); ++p) {
    Port& port = b.inputs[p];
    if (port.sources.empty()) {
      if (port.info.frame == FRAME_INHERITED) port.info.frame = FRAME_NO;
      continue;
    }
    int offered = FRAME_INHERITED;
    for (const auto& src : port.sources) {
      int f = m_blocks[src.first]->outputs[src.second].info.frame;
      if (f == FRAME_INHERITED) f = FRAME_NO;
      if (offered != FRAME_INHERITED && f != offered)
        return failure(b, "propagation", portName(true, p) + " mixes frame-based and sample-based signals.");
      offered = f;
    }
    // With the method, the block decides what it accepts. Without it, only a framed signal into a
    // port fixed as sample-based fails; a sample-based signal into a framed port passes.
    if (b.S.methods.mdlSetInputPortFrameData) {
      if (Status s = invoke(b, SS_CALL_SET_INPUT_PORT_FRAME_DATA, static_cast<int>(p), offered); !s.ok())
        return s;
    } else if (offered == FRAME_YES && port.info.frame == FRAME_NO) {
      return failure(b, "propagation", portName(true, p) + " does not accept frame-based signals.");
    }
    // An input still inherited after the block's callback takes the offered mode.
    if (port.info.frame == FRAME_INHERITED) port.info.frame = offered;
  }
  // Outputs still inherited become sample-based, so downstream blocks always see a definite mode.
  for (Port& port : b.outputs)
    if (port.info.frame == FRAME_INHERITED) port.info.frame = FRAME_NO;
  return Status();
}

Status Model::propagateDimensions(Block& b) {
  for (size_t p = 0; p < b.inputs.size(); ++p) {
    Port& port = b.inputs[p];
    if (port.sources.empty()) continue;
    // The width is the sum over all sources. A single source is offered with its own dims; several
    // are offered as one vector. Sources of width 3 and 2 offer a 1-D width of 5.
    PortInfo offered;
    int width = 0;
    for (const auto& src : port.sources) width += m_blocks[src.first]->outputs[src.second].info.width;
    if (port.sources.size() == 1) {
      offered = m_blocks[port.sources[0].first]->outputs[port.sources[0].second].info;
    } else {
      offered.width = width;
      offered.numDims = 1;
      offered.dims = {width};
    }
    const auto widthMismatch = [&] {
      return failure(b, "propagation",
                     portName(true, p) + " has width " + std::to_string(port.info.width) +
                         ", but the signals wired to it have width " + std::to_string(width) + ".");
    };
    // A width fixed with the dimensions left open is still fixed.
    if (port.info.width != DYNAMICALLY_SIZED && port.info.width != width) return widthMismatch();
    // Only an incomplete port is offered dimensions. Whatever the block then sets is checked
    // against the wired width below.
    if (incomplete(port.info)) {
      DimsInfo_T info = dimsOf(offered);
      if (b.S.methods.mdlSetInputPortDimensionInfo) {
        if (Status s = invoke(b, SS_CALL_SET_INPUT_PORT_DIMENSION_INFO, static_cast<int>(p), 0, &info);
            !s.ok())
          return s;
      } else if (port.info.width == DYNAMICALLY_SIZED) {
        // Without the method, only an unknown width is filled in. A fixed width with open dims
        // becomes 1-D in the final pass.
        port.info.width = offered.width;
        port.info.numDims = offered.numDims;
        port.info.dims = offered.dims;
      }
    }
    if (port.info.width != width) return widthMismatch();
  }
  // Unknown output dimensions are taken from the consumer side, scanning blocks in id order.
  if (b.S.methods.mdlSetOutputPortDimensionInfo) {
    for (size_t p = 0; p < b.outputs.size(); ++p) {
      if (!incomplete(b.outputs[p].info)) continue;
      // Offer what the one input fed by this output alone expects.
      for (const auto& other : m_blocks)
        for (const Port& in : other->inputs) {
          // A consumer qualifies only if this output alone feeds it and its width is known. If
          // this output's width is already fixed, the consumer's width must match it. Scanning
          // stops offering once the output is complete.
          if (in.sources.size() != 1 || in.sources[0] != std::make_pair(b.id, static_cast<int>(p))) continue;
          if (in.info.width == DYNAMICALLY_SIZED || !incomplete(b.outputs[p].info)) continue;
          if (b.outputs[p].info.width != DYNAMICALLY_SIZED && b.outputs[p].info.width != in.info.width)
            continue;
          PortInfo wanted = in.info;
          // A consumer with a known width but open dims is offered as a 1-D vector of that width.
          if (wanted.numDims == DYNAMICALLY_SIZED) {
            wanted.numDims = 1;
            wanted.dims = {wanted.width};
          }
          DimsInfo_T info = dimsOf(wanted);
          if (Status s = invoke(b, SS_CALL_SET_OUTPUT_PORT_DIMENSION_INFO, static_cast<int>(p), 0, &info);
              !s.ok())
            return s;
        }
    }
  }
  // The default callback runs once, only if some port is still incomplete.
  if (anyPort(b, [](const Port& port) { return incomplete(port.info); }) &&
      b.S.methods.mdlSetDefaultPortDimensionInfo)
    if (Status s = invoke(b, SS_CALL_SET_DEFAULT_PORT_DIMENSION_INFO); !s.ok()) return s;
  // Inputs are settled first, then outputs. An unknown width fails compile, and open dims become
  // 1-D at the known width.
  for (int input = 1; input >= 0; --input) {
    std::vector<Port>& ports = input ? b.inputs : b.outputs;
    for (size_t p = 0; p < ports.size(); ++p) {
      PortInfo& info = ports[p].info;
      if (info.width == DYNAMICALLY_SIZED)
        return failure(b, "propagation", "The width of " + portName(input, p) + " cannot be determined.");
      if (info.numDims == DYNAMICALLY_SIZED) {
        info.numDims = 1;
        info.dims = {info.width};
      }
    }
  }
  return Status();
}

// Every source must carry the same data type as the first one.
Status Model::propagateDataTypes(Block& b) {
  for (size_t p = 0; p < b.inputs.size(); ++p) {
    Port& port = b.inputs[p];
    if (port.sources.empty()) continue;
    const int offered = m_blocks[port.sources[0].first]->outputs[port.sources[0].second].info.dataType;
    for (const auto& src : port.sources)
      if (m_blocks[src.first]->outputs[src.second].info.dataType != offered)
        return failure(b, "propagation", portName(true, p) + " is fed signals of different data types.");
    // A dynamically typed input is set by the block's method if it has one, and otherwise adopts
    // the offered type directly.
    if (port.info.dataType == DYNAMICALLY_TYPED) {
      if (b.S.methods.mdlSetInputPortDataType) {
        if (Status s = invoke(b, SS_CALL_SET_INPUT_PORT_DATA_TYPE, static_cast<int>(p), offered); !s.ok())
          return s;
      } else {
        port.info.dataType = offered;
      }
    }
    if (port.info.dataType != DYNAMICALLY_TYPED && port.info.dataType != offered)
      return failure(b, "propagation",
                     portName(true, p) + " has data type " + std::to_string(port.info.dataType) +
                         ", but the signal wired to it has data type " + std::to_string(offered) + ".");
  }
  if (anyPort(b, [](const Port& port) { return port.info.dataType == DYNAMICALLY_TYPED; }) &&
      b.S.methods.mdlSetDefaultPortDataTypes)
    if (Status s = invoke(b, SS_CALL_SET_DEFAULT_PORT_DATA_TYPES); !s.ok()) return s;
  // Outputs still dynamically typed are offered double through the block's method.
  for (size_t p = 0; p < b.outputs.size(); ++p)
    if (b.outputs[p].info.dataType == DYNAMICALLY_TYPED && b.S.methods.mdlSetOutputPortDataType)
      if (Status s = invoke(b, SS_CALL_SET_OUTPUT_PORT_DATA_TYPE, static_cast<int>(p), SS_DOUBLE); !s.ok())
        return s;
  // Whatever is still dynamic becomes double. A port left with any other type, or complex, fails
  // compile.
  for (int input = 1; input >= 0; --input) {
    std::vector<Port>& ports = input ? b.inputs : b.outputs;
    for (size_t p = 0; p < ports.size(); ++p) {
      PortInfo& info = ports[p].info;
      if (info.dataType == DYNAMICALLY_TYPED) info.dataType = SS_DOUBLE;
      if (info.dataType != SS_DOUBLE)
        return failure(b, "propagation", portName(input, p) + ": this host carries double signals only.");
      if (info.complexity == COMPLEX_YES)
        return failure(b, "propagation", portName(input, p) + ": this host carries real signals only.");
    }
  }
  return Status();
}

}  // namespace host
