// Model compiling: loading, sizes and parameter checks, wiring, sample times,
// the order of evaluation and the buffers.
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "failure.h"

namespace host {
namespace {

// The file name without directory and extension.
std::string fileStem(const std::string& path) {
  // The directory is cut off before the dot is searched, so a dot in a directory name never
  // matters. Only the last dot goes: "/x/a.b.so" gives "a.b".
  const size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// Block ids 0 to n-1, each after the blocks that drive it along the lines
// `follows` accepts; of the blocks ready at once, the one added first goes
// first. Blocks on a cycle of such lines are left out.
template <class Lines, class Follows>
std::vector<int> orderAlong(size_t n, const Lines& lines, Follows follows) {
  // pending[i] counts the accepted lines ending at block i whose driver is not yet placed. A
  // duplicate line counts twice and is released twice.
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
  // Assumes every id in order is below n.
  std::vector<bool> placed(n, false);
  for (int id : order) placed[id] = true;
  std::vector<int> rest;
  for (size_t i = 0; i < n; ++i)
    if (!placed[i]) rest.push_back(static_cast<int>(i));
  return rest;
}

}  // namespace

// Blocks naming the same path share one handle, opened only once. RTLD_NOW makes unresolved
// symbols fail at open time. RTLD_LOCAL keeps a library's symbols out of later lookups, so dlsym
// finds each library's own mexFunction.
Status Model::load(Block& b) {
  void* handle = nullptr;
  for (const auto& lib : m_libraries)
    if (lib.first == b.library) handle = lib.second;
  if (!handle) {
    handle = dlopen(b.library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* why = dlerror();
      // dlerror can return null, and then the library path stands in as the reason.
      return failure(b, "load", std::string("Cannot load the library: ") + (why ? why : b.library));
    }
    m_libraries.emplace_back(b.library, handle);
  }
  auto entry = reinterpret_cast<MexFunction>(dlsym(handle, "mexFunction"));
  if (!entry) return failure(b, "load", "The library " + b.library + " has no mexFunction.");
  b.mex = entry;
  // mex is cleared again on any failure, so the next compile retries load for this block.
  if (Status s = invoke(b, SS_CALL_REGISTER); !s.ok()) {
    b.mex = nullptr;
    return s;
  }
  // The name the block registered during mexFunction must equal the library's file stem; a missing
  // name compares as empty.
  const std::string expected = fileStem(b.library);
  const std::string actual = b.S.sfcnName ? b.S.sfcnName : "";
  if (actual != expected) {
    b.mex = nullptr;
    return failure(b, "load",
                   "The S-function name '" + actual + "' does not match the file name '" + expected + "'.");
  }
  return Status();
}

Status Model::initializeSizes(Block& b) {
  if (b.isInport()) return Status();
  // Sizes and ports are reset before every run of mdlInitializeSizes, so nothing survives from an
  // earlier compile; the block rebuilds them through setInt.
  b.sizes = BlockSizes{};
  b.inputs.clear();
  b.outputs.clear();
  if (Status s = invoke(b, SS_CALL_INITIALIZE_SIZES); !s.ok()) return s;
  // The declared parameter count must match the given parameters exactly. mdlCheckParameters
  // therefore runs only once the count is right.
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
  // Sources are rebuilt on every compile. An input with several lines gets its sources in line
  // order, and planGathering concatenates them in that order.
  for (auto& b : m_blocks)
    for (Port& p : b->inputs) p.sources.clear();
  for (const Line& line : m_lines) {
    // connect already checked both block ids, so only the port numbers need checking here.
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
  // Every line counts here, unlike in sortForExecution. Propagation and sample times use this
  // order so that drivers are usually handled before the blocks they feed.
  std::vector<int> order = orderAlong(m_blocks.size(), m_lines, [](const Line&) { return true; });
  for (int id : leftOut(order, m_blocks.size())) order.push_back(id);
  return order;
}

Status Model::resolveSampleTime(Block& b) {
  // Cleared first, so a failure leaves the block unresolved and later blocks never inherit its
  // time.
  b.sampleTimeResolved = false;
  if (b.isInport()) {
    // Inports run at the base step: a period of one step with no offset.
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
  // An inherited time copies the fastest resolved driver, and the first driver found wins a tie. A
  // continuous driver has sampleTime 0, so it beats any discrete one. A block with no resolved
  // driver runs every step.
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
    // A periodSteps of 0 makes step run the block on every step.
    b.periodSteps = 0;
    b.offsetSteps = 0;
  } else {
    // steps rounds to the nearest whole step. The grid tolerance is 1e-9 absolute up to t = 1 and
    // relative beyond. With step 0.1 and ts 0.3, the rounding error is tiny, so periodSteps is 3.
    // A ts of 0.15 is 0.05 off the grid and fails.
    const auto steps = [&](double t) { return std::llround(t / m_stepSize); };
    const auto onGrid = [&](double t) {
      return std::fabs(steps(t) * m_stepSize - t) <= 1e-9 * std::max(1.0, t);
    };
    // The offset must lie in [0, ts) and on the grid. NaN values fail these comparisons and are
    // rejected.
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
  // Only lines into a direct-feedthrough input constrain the order. A block's other inputs do not
  // need their driver to run before it.
  const auto feedsThrough = [&](const Line& line) {
    return m_blocks[line.to]->inputs[line.toPort].info.directFeedthrough;
  };
  m_order = orderAlong(m_blocks.size(), m_lines, feedsThrough);
  const std::vector<int> looped = leftOut(m_order, m_blocks.size());
  if (looped.empty()) return Status();
  // The order is cleared on a loop so that no stale order can run. Only the lowest-id block left
  // unplaced is reported.
  m_order.clear();
  return failure(*m_blocks[looped[0]], "sort",
                 "Algebraic loop: the block's direct-feedthrough inputs depend on its own outputs.");
}

// Every work vector and every input and block output is refilled with zeros at the widths that
// propagation resolved. Inport outputs are skipped, so their values survive.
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

// Each stage needs the one before it. Loading registers the methods, sizes create the ports,
// wiring fills the sources that propagation and sample times read, and sorting needs the
// feedthrough flags. The first failure returns with m_compiled still false.
Status Model::compile() {
  if (m_running) throw std::logic_error("The model cannot be compiled while it runs.");
  m_compiled = false;
  // Blocks already loaded keep their handle and registration; only unloaded ones are loaded.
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
  // Cleared for all blocks first, so flags from an earlier compile cannot make a driver look
  // resolved.
  for (auto& b : m_blocks) b->sampleTimeResolved = false;
  for (int id : order)
    if (Status s = resolveSampleTime(*m_blocks[id]); !s.ok()) return s;
  if (Status s = sortForExecution(); !s.ok()) return s;
  allocate();
  // Compile callbacks set changed through the services. Clearing it here keeps start from
  // compiling again straight away.
  for (auto& b : m_blocks) b->changed = false;
  m_compiled = true;
  return Status();
}

}  // namespace host
