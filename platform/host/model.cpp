// Model building, compiling and running.
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "block.h"
#include "mex_error.h"

namespace host {
namespace {

const char* callbackName(ssCallId id) {
    switch (id) {
    case SS_CALL_REGISTER: return "registration";
    case SS_CALL_INITIALIZE_SIZES: return "mdlInitializeSizes";
    case SS_CALL_CHECK_PARAMETERS: return "mdlCheckParameters";
    case SS_CALL_INITIALIZE_SAMPLE_TIMES: return "mdlInitializeSampleTimes";
    case SS_CALL_SET_INPUT_PORT_DATA_TYPE: return "mdlSetInputPortDataType";
    case SS_CALL_SET_OUTPUT_PORT_DATA_TYPE: return "mdlSetOutputPortDataType";
    case SS_CALL_SET_DEFAULT_PORT_DATA_TYPES: return "mdlSetDefaultPortDataTypes";
    case SS_CALL_SET_INPUT_PORT_DIMENSION_INFO: return "mdlSetInputPortDimensionInfo";
    case SS_CALL_SET_OUTPUT_PORT_DIMENSION_INFO: return "mdlSetOutputPortDimensionInfo";
    case SS_CALL_SET_DEFAULT_PORT_DIMENSION_INFO: return "mdlSetDefaultPortDimensionInfo";
    case SS_CALL_SET_INPUT_PORT_FRAME_DATA: return "mdlSetInputPortFrameData";
    case SS_CALL_START: return "mdlStart";
    case SS_CALL_OUTPUTS: return "mdlOutputs";
    case SS_CALL_TERMINATE: return "mdlTerminate";
    }
    return "unknown callback";
}

Status failure(const Block& b, const std::string& stage, const std::string& text) {
    return Status(Error{b.name, stage, text});
}

// The file name without directory and extension.
std::string fileStem(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string portName(bool input, size_t index) {
    return std::string(input ? "Input" : "Output") + " port " + std::to_string(index);
}

bool incomplete(const PortInfo& p) {
    return p.width == DYNAMICALLY_SIZED || p.numDims == DYNAMICALLY_SIZED;
}

DimsInfo_T dimsOf(const PortInfo& p) {
    return DimsInfo_T{p.width, p.numDims, const_cast<int_T*>(p.dims.data())};
}

// True when pred holds for one of the block's input or output ports.
template <class Pred>
bool anyPort(const Block& b, Pred pred) {
    return std::any_of(b.inputs.begin(), b.inputs.end(), pred) || std::any_of(b.outputs.begin(), b.outputs.end(), pred);
}

// Block ids 0 to n-1, each after the blocks that drive it along the lines
// `follows` accepts; of the blocks ready at once, the one added first goes
// first. Blocks on a cycle of such lines are left out.
template <class Lines, class Follows>
std::vector<int> orderAlong(size_t n, const Lines& lines, Follows follows) {
    std::vector<int> pending(n, 0);
    for (const auto& line : lines)
        if (follows(line)) ++pending[line.to];
    std::vector<int> order;
    std::vector<bool> done(n, false);
    for (bool progress = true; progress;) {
        progress = false;
        for (size_t i = 0; i < n && !progress; ++i) {
            if (done[i] || pending[i] != 0) continue;
            done[i] = true;
            order.push_back(static_cast<int>(i));
            for (const auto& line : lines)
                if (line.from == static_cast<int>(i) && follows(line)) --pending[line.to];
            progress = true;
        }
    }
    return order;
}

// The ids 0 to n-1 that order leaves out, in increasing order.
std::vector<int> leftOut(const std::vector<int>& order, size_t n) {
    std::vector<bool> placed(n, false);
    for (int id : order) placed[id] = true;
    std::vector<int> rest;
    for (size_t i = 0; i < n; ++i)
        if (!placed[i]) rest.push_back(static_cast<int>(i));
    return rest;
}

}  // namespace

Model::Model(double stepSize) : m_stepSize(stepSize) {
    if (!(stepSize > 0)) throw std::invalid_argument("The step size must be positive.");
}

Model::~Model() {
    if (m_running) terminate();
    for (auto& b : m_blocks) mxDestroyArray(b->glueArg);
    m_blocks.clear();
    for (auto it = m_libraries.rbegin(); it != m_libraries.rend(); ++it) dlclose(it->second);
}

Block& Model::block(int id) const {
    if (id < 0 || static_cast<size_t>(id) >= m_blocks.size()) throw std::out_of_range("No block " + std::to_string(id) + ".");
    return *m_blocks[id];
}

int Model::addBlock(const std::string& name, const std::string& library, std::vector<Param> params) {
    if (library.empty()) throw std::invalid_argument("A block needs a library.");
    auto b = std::make_unique<Block>();
    b->name = name;
    b->library = library;
    b->params = std::move(params);
    b->S.svc = &services();
    b->S.host = b.get();
    b->glueArg = mxCreateNumericMatrix(1, 1, mxUINT64_CLASS, mxREAL);
    *static_cast<uint64_t*>(mxGetData(b->glueArg)) = reinterpret_cast<uintptr_t>(&b->glueCall);
    b->id = static_cast<int>(m_blocks.size());
    m_blocks.push_back(std::move(b));
    m_compiled = false;
    return static_cast<int>(m_blocks.size()) - 1;
}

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
    out.buffer.assign(width, 0.0);
    b->outputs.push_back(out);
    b->sizes.numOutputPorts = 1;
    b->id = static_cast<int>(m_blocks.size());
    m_blocks.push_back(std::move(b));
    m_compiled = false;
    return static_cast<int>(m_blocks.size()) - 1;
}

void Model::connect(int from, int fromPort, int to, int toPort) {
    if (m_running) throw std::logic_error("The model cannot be rewired while it runs.");
    block(from);
    block(to);
    m_lines.push_back(Line{from, fromPort, to, toPort});
    m_compiled = false;
}

void Model::setInport(int inport, const std::vector<double>& values) {
    Block& b = block(inport);
    if (!b.isInport()) throw std::invalid_argument("Block " + b.name + " is not an inport.");
    if (values.size() != b.outputs[0].buffer.size()) throw std::invalid_argument("Inport " + b.name + ": wrong number of values.");
    b.outputs[0].buffer = values;
}

Status Model::invoke(Block& b, ssCallId callback, int port, int arg, const DimsInfo_T* dims) {
    b.S.errorStatus = nullptr;
    b.misuse.clear();
    b.glueCall = ssGlueCall{&b.S, callback, port, arg, dims};
    const mxArray* rhs[1] = {b.glueArg};
    bool thrown = false;
    std::string text;
    try {
        b.mex(0, nullptr, 1, rhs);
    } catch (const mxhost::MexError& e) {
        thrown = true;
        text = e.message();
    } catch (const std::exception& e) {
        thrown = true;
        text = std::string("Uncaught exception: ") + e.what();
    } catch (...) {
        thrown = true;
        text = "Uncaught exception.";
    }
    if (b.S.errorStatus) b.lastErrorStatus = b.S.errorStatus;
    if (thrown) return failure(b, callbackName(callback), text);
    if (!b.misuse.empty()) return failure(b, callbackName(callback), b.misuse);
    if (b.S.errorStatus) return failure(b, callbackName(callback), b.S.errorStatus);
    return Status();
}

Status Model::call(int id, ssCallId callback, int port, int arg, const DimsInfo_T* dims) {
    Block& b = block(id);
    if (!b.mex) throw std::logic_error("Block " + b.name + " is not loaded.");
    return invoke(b, callback, port, arg, dims);
}

Status Model::load(Block& b) {
    void* handle = nullptr;
    for (const auto& lib : m_libraries)
        if (lib.first == b.library) handle = lib.second;
    if (!handle) {
        handle = dlopen(b.library.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = dlerror();
            return failure(b, "load", std::string("Cannot load the library: ") + (why ? why : b.library));
        }
        m_libraries.emplace_back(b.library, handle);
    }
    auto entry = reinterpret_cast<MexFunction>(dlsym(handle, "mexFunction"));
    if (!entry) return failure(b, "load", "The library " + b.library + " has no mexFunction.");
    b.mex = entry;
    if (Status s = invoke(b, SS_CALL_REGISTER); !s.ok()) {
        b.mex = nullptr;
        return s;
    }
    const std::string expected = fileStem(b.library);
    const std::string actual = b.S.sfcnName ? b.S.sfcnName : "";
    if (actual != expected) {
        b.mex = nullptr;
        return failure(b, "load", "The S-function name '" + actual + "' does not match the file name '" + expected + "'.");
    }
    return Status();
}

Status Model::initializeSizes(Block& b) {
    if (b.isInport()) return Status();
    b.sizes = BlockSizes{};
    b.inputs.clear();
    b.outputs.clear();
    if (Status s = invoke(b, SS_CALL_INITIALIZE_SIZES); !s.ok()) return s;
    if (static_cast<size_t>(b.sizes.numSFcnParams) != b.params.size())
        return failure(b, "mdlInitializeSizes",
                       "Parameter count mismatch: the block expects " + std::to_string(b.sizes.numSFcnParams) +
                           " parameter(s), " + std::to_string(b.params.size()) + " given.");
    if (b.S.methods.mdlCheckParameters)
        if (Status s = invoke(b, SS_CALL_CHECK_PARAMETERS); !s.ok()) return s;
    if (b.sizes.numContStates != 0 || b.sizes.numDiscStates != 0)
        return failure(b, "mdlInitializeSizes", "This host runs no blocks with states.");
    return Status();
}

Status Model::checkWiring() {
    for (auto& b : m_blocks)
        for (Port& p : b->inputs) p.sources.clear();
    for (const Line& line : m_lines) {
        Block& from = *m_blocks[line.from];
        Block& to = *m_blocks[line.to];
        if (line.fromPort < 0 || static_cast<size_t>(line.fromPort) >= from.outputs.size())
            return failure(from, "connect", portName(false, line.fromPort) + " does not exist.");
        if (line.toPort < 0 || static_cast<size_t>(line.toPort) >= to.inputs.size())
            return failure(to, "connect", portName(true, line.toPort) + " does not exist.");
        to.inputs[line.toPort].sources.emplace_back(line.from, line.fromPort);
    }
    return Status();
}

// Blocks after the blocks that drive them; blocks on a cycle come last, by id.
std::vector<int> Model::dataflowOrder() const {
    std::vector<int> order = orderAlong(m_blocks.size(), m_lines, [](const Line&) { return true; });
    for (int id : leftOut(order, m_blocks.size())) order.push_back(id);
    return order;
}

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
        if (b.S.methods.mdlSetInputPortFrameData) {
            if (Status s = invoke(b, SS_CALL_SET_INPUT_PORT_FRAME_DATA, static_cast<int>(p), offered); !s.ok()) return s;
        } else if (offered == FRAME_YES && port.info.frame == FRAME_NO) {
            return failure(b, "propagation", portName(true, p) + " does not accept frame-based signals.");
        }
        if (port.info.frame == FRAME_INHERITED) port.info.frame = offered;
    }
    for (Port& port : b.outputs)
        if (port.info.frame == FRAME_INHERITED) port.info.frame = FRAME_NO;
    return Status();
}

Status Model::propagateDimensions(Block& b) {
    for (size_t p = 0; p < b.inputs.size(); ++p) {
        Port& port = b.inputs[p];
        if (port.sources.empty()) continue;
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
        if (incomplete(port.info)) {
            DimsInfo_T info = dimsOf(offered);
            if (b.S.methods.mdlSetInputPortDimensionInfo) {
                if (Status s = invoke(b, SS_CALL_SET_INPUT_PORT_DIMENSION_INFO, static_cast<int>(p), 0, &info); !s.ok())
                    return s;
            } else if (port.info.width == DYNAMICALLY_SIZED) {
                port.info.width = offered.width;
                port.info.numDims = offered.numDims;
                port.info.dims = offered.dims;
            }
        }
        if (port.info.width != width) return widthMismatch();
    }
    if (b.S.methods.mdlSetOutputPortDimensionInfo) {
        for (size_t p = 0; p < b.outputs.size(); ++p) {
            if (!incomplete(b.outputs[p].info)) continue;
            // Offer what the one input fed by this output alone expects.
            for (const auto& other : m_blocks)
                for (const Port& in : other->inputs) {
                    if (in.sources.size() != 1 || in.sources[0] != std::make_pair(b.id, static_cast<int>(p))) continue;
                    if (in.info.width == DYNAMICALLY_SIZED || !incomplete(b.outputs[p].info)) continue;
                    if (b.outputs[p].info.width != DYNAMICALLY_SIZED && b.outputs[p].info.width != in.info.width) continue;
                    PortInfo wanted = in.info;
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
    if (anyPort(b, [](const Port& port) { return incomplete(port.info); }) &&
        b.S.methods.mdlSetDefaultPortDimensionInfo)
        if (Status s = invoke(b, SS_CALL_SET_DEFAULT_PORT_DIMENSION_INFO); !s.ok()) return s;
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

Status Model::propagateDataTypes(Block& b) {
    for (size_t p = 0; p < b.inputs.size(); ++p) {
        Port& port = b.inputs[p];
        if (port.sources.empty()) continue;
        const int offered = m_blocks[port.sources[0].first]->outputs[port.sources[0].second].info.dataType;
        for (const auto& src : port.sources)
            if (m_blocks[src.first]->outputs[src.second].info.dataType != offered)
                return failure(b, "propagation", portName(true, p) + " is fed signals of different data types.");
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
    for (size_t p = 0; p < b.outputs.size(); ++p)
        if (b.outputs[p].info.dataType == DYNAMICALLY_TYPED && b.S.methods.mdlSetOutputPortDataType)
            if (Status s = invoke(b, SS_CALL_SET_OUTPUT_PORT_DATA_TYPE, static_cast<int>(p), SS_DOUBLE); !s.ok())
                return s;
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

Status Model::resolveSampleTime(Block& b) {
    b.sampleTimeResolved = false;
    if (b.isInport()) {
        b.sampleTime = m_stepSize;
        b.offsetTime = 0.0;
        b.periodSteps = 1;
        b.offsetSteps = 0;
        b.sampleTimeResolved = true;
        return Status();
    }
    if (Status s = invoke(b, SS_CALL_INITIALIZE_SAMPLE_TIMES); !s.ok()) return s;
    if (b.sizes.numSampleTimes != 1)
        return failure(b, "mdlInitializeSampleTimes", "This host runs blocks with exactly one sample time.");
    const double ts = b.sizes.sampleTimes[0];
    const double offset = b.sizes.offsetTimes[0];
    if (ts == INHERITED_SAMPLE_TIME) {
        const Block* fastest = nullptr;
        for (const Port& port : b.inputs)
            for (const auto& src : port.sources) {
                const Block& driver = *m_blocks[src.first];
                if (driver.sampleTimeResolved && (!fastest || driver.sampleTime < fastest->sampleTime))
                    fastest = &driver;
            }
        b.sampleTime = fastest ? fastest->sampleTime : m_stepSize;
        b.offsetTime = fastest ? fastest->offsetTime : 0.0;
        b.periodSteps = fastest ? fastest->periodSteps : 1;
        b.offsetSteps = fastest ? fastest->offsetSteps : 0;
    } else if (ts == CONTINUOUS_SAMPLE_TIME) {
        b.sampleTime = 0.0;
        b.offsetTime = 0.0;
        b.periodSteps = 0;
        b.offsetSteps = 0;
    } else {
        const auto steps = [&](double t) { return std::llround(t / m_stepSize); };
        const auto onGrid = [&](double t) { return std::fabs(steps(t) * m_stepSize - t) <= 1e-9 * std::max(1.0, t); };
        if (!(ts > 0) || !onGrid(ts) || !(offset >= 0 && offset < ts) || !onGrid(offset))
            return failure(b, "mdlInitializeSampleTimes",
                           "Sample time " + std::to_string(ts) + " with offset " + std::to_string(offset) +
                               " does not fit the step size " + std::to_string(m_stepSize) + ".");
        b.sampleTime = ts;
        b.offsetTime = offset;
        b.periodSteps = steps(ts);
        b.offsetSteps = steps(offset);
    }
    b.sampleTimeResolved = true;
    return Status();
}

// Evaluation order: a block runs after the blocks that feed its
// direct-feedthrough inputs; ties go to the block added first.
Status Model::sortForExecution() {
    const auto feedsThrough = [&](const Line& line) {
        return m_blocks[line.to]->inputs[line.toPort].info.directFeedthrough;
    };
    m_order = orderAlong(m_blocks.size(), m_lines, feedsThrough);
    const std::vector<int> looped = leftOut(m_order, m_blocks.size());
    if (looped.empty()) return Status();
    m_order.clear();
    return failure(*m_blocks[looped[0]], "sort", "Algebraic loop: the block's direct-feedthrough inputs depend on its own outputs.");
}

void Model::allocate() {
    for (auto& b : m_blocks) {
        for (Port& p : b->inputs) p.buffer.assign(p.info.width, 0.0);
        if (!b->isInport())
            for (Port& p : b->outputs) p.buffer.assign(p.info.width, 0.0);
        b->rwork.assign(b->sizes.numRWork, 0.0);
        b->iwork.assign(b->sizes.numIWork, 0);
        b->pwork.assign(b->sizes.numPWork, nullptr);
    }
}

Status Model::compile() {
    if (m_running) throw std::logic_error("The model cannot be compiled while it runs.");
    m_compiled = false;
    for (auto& b : m_blocks)
        if (!b->isInport() && !b->mex)
            if (Status s = load(*b); !s.ok()) return s;
    for (auto& b : m_blocks)
        if (Status s = initializeSizes(*b); !s.ok()) return s;
    if (Status s = checkWiring(); !s.ok()) return s;
    const std::vector<int> order = dataflowOrder();
    for (int id : order)
        if (!m_blocks[id]->isInport())
            if (Status s = propagateFrames(*m_blocks[id]); !s.ok()) return s;
    for (int id : order)
        if (!m_blocks[id]->isInport())
            if (Status s = propagateDimensions(*m_blocks[id]); !s.ok()) return s;
    for (int id : order)
        if (!m_blocks[id]->isInport())
            if (Status s = propagateDataTypes(*m_blocks[id]); !s.ok()) return s;
    for (auto& b : m_blocks) b->sampleTimeResolved = false;
    for (int id : order)
        if (Status s = resolveSampleTime(*m_blocks[id]); !s.ok()) return s;
    if (Status s = sortForExecution(); !s.ok()) return s;
    allocate();
    for (auto& b : m_blocks) b->changed = false;
    m_compiled = true;
    return Status();
}

Status Model::start() {
    if (m_running) throw std::logic_error("The simulation already runs.");
    const bool changed = std::any_of(m_blocks.begin(), m_blocks.end(), [](const auto& b) { return b->changed; });
    if (!m_compiled || changed)
        if (Status s = compile(); !s.ok()) return s;
    allocate();
    for (auto& b : m_blocks) b->running = true;
    m_running = true;
    m_steps = 0;
    for (int id : m_order) {
        Block& b = *m_blocks[id];
        if (b.isInport() || !b.S.methods.mdlStart) continue;
        if (Status s = invoke(b, SS_CALL_START); !s.ok()) {
            terminate();
            return s;
        }
    }
    return Status();
}

void Model::gatherInputs(Block& b) {
    for (Port& port : b.inputs) {
        size_t at = 0;
        for (const auto& src : port.sources) {
            const std::vector<double>& data = m_blocks[src.first]->outputs[src.second].buffer;
            std::copy(data.begin(), data.end(), port.buffer.begin() + at);
            at += data.size();
        }
    }
}

Status Model::step() {
    if (!m_running) throw std::logic_error("The simulation does not run.");
    const long k = m_steps;
    for (int id : m_order) {
        Block& b = *m_blocks[id];
        if (b.isInport()) continue;
        const long since = k - b.offsetSteps;
        if (b.periodSteps != 0 && (since < 0 || since % b.periodSteps != 0)) continue;
        gatherInputs(b);
        if (Status s = invoke(b, SS_CALL_OUTPUTS); !s.ok()) {
            terminate();
            return s;
        }
    }
    ++m_steps;
    return Status();
}

Status Model::terminate() {
    if (!m_running) return Status();
    Status first;
    for (int id : m_order) {
        Block& b = *m_blocks[id];
        if (b.isInport()) continue;
        b.running = false;
        Status s = invoke(b, SS_CALL_TERMINATE);
        if (first.ok()) first = s;
    }
    for (auto& b : m_blocks) b->running = false;
    m_running = false;
    return first;
}

Status Model::run(int steps) {
    if (Status s = start(); !s.ok()) return s;
    for (int i = 0; i < steps; ++i)
        if (Status s = step(); !s.ok()) return s;
    return terminate();
}

const BlockSizes& Model::sizes(int id) const { return block(id).sizes; }

PortInfo Model::inputPort(int id, int port) const {
    const Block& b = block(id);
    return b.inputs.at(port).info;
}

PortInfo Model::outputPort(int id, int port) const {
    const Block& b = block(id);
    return b.outputs.at(port).info;
}

std::vector<double> Model::output(int id, int port) const {
    return block(id).outputs.at(port).buffer;
}

double Model::resolvedSampleTime(int id) const { return block(id).sampleTime; }

void* Model::pwork(int id, int slot) const { return block(id).pwork.at(slot); }

const char* Model::errorStatus(int id) const { return block(id).lastErrorStatus; }

}  // namespace host
