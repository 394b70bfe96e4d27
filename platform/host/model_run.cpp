// Model running: start, evaluations and terminate.
#include <algorithm>
#include <stdexcept>

#include "block.h"

namespace host {

// Compiles when the model is uncompiled or a block changed its sizes, ports or sample times.
// allocate then runs even right after a compile, so every run starts from zeroed buffers. The run
// data and the gathering plan record the addresses of those buffers.
Status Model::start() {
  if (m_running) throw std::logic_error("The simulation already runs.");
  const bool changed =
      std::any_of(m_blocks.begin(), m_blocks.end(), [](const auto& b) { return b->changed; });
  if (!m_compiled || changed)
    if (Status s = compile(); !s.ok()) return s;
  allocate();
  for (auto& b : m_blocks) {
    b->running = true;
    publishRunData(*b);
    planGathering(*b);
  }
  // Set before mdlStart, so that a failing start can call terminate, which does nothing while the
  // model is not running.
  m_running = true;
  m_steps = 0;
  // mdlStart runs in execution order. A failure terminates every block, including those not yet
  // started.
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

// Each source gets one copy into the next slice of the input buffer. Sources of width 3 then 2
// fill elements 0–2 and 3–4. This relies on propagateDimensions having made the input width equal
// the sum.
void Model::planGathering(Block& b) {
  b.gathering.clear();
  for (Port& port : b.inputs) {
    size_t at = 0;
    for (const auto& src : port.sources) {
      const std::vector<double>& data = m_blocks[src.first]->outputs[src.second].buffer;
      b.gathering.push_back(SignalCopy{data.data(), port.buffer.data() + at, data.size()});
      at += data.size();
    }
  }
}

void Model::gatherInputs(Block& b) {
  // Element by element: a signal is a few values, too short for a block copy.
  for (const SignalCopy& copy : b.gathering)
    for (size_t i = 0; i < copy.count; ++i) copy.to[i] = copy.from[i];
}

// Runs one block's outputs outside the schedule. It ignores the block's sample time and does not
// advance the step count.
Status Model::evaluate(int id) {
  if (!m_running) throw std::logic_error("The simulation does not run.");
  Block& b = block(id);
  if (b.isInport()) throw std::logic_error("Inport " + b.name + " has no evaluation.");
  gatherInputs(b);
  return invoke(b, SS_CALL_OUTPUTS);
}

Status Model::step() {
  if (!m_running) throw std::logic_error("The simulation does not run.");
  const long k = m_steps;
  for (int id : m_order) {
    Block& b = *m_blocks[id];
    if (b.isInport()) continue;
    // With periodSteps 3 and offsetSteps 1, the block runs at k = 1, 4, 7 and so on, and at k = 0
    // it is skipped because since is negative.
    const long since = k - b.offsetSteps;
    // A period of one step needs no division.
    if (b.periodSteps != 0 && (since < 0 || (b.periodSteps != 1 && since % b.periodSteps != 0))) continue;
    gatherInputs(b);
    // A failed step terminates the simulation and does not advance m_steps.
    if (Status s = invoke(b, SS_CALL_OUTPUTS); !s.ok()) {
      terminate();
      return s;
    }
  }
  ++m_steps;
  return Status();
}

// Does nothing when not running, so it is safe to call again. Every non-inport block gets
// mdlTerminate even after an earlier one fails, and the first failure is returned.
Status Model::terminate() {
  if (!m_running) return Status();
  Status first;
  for (int id : m_order) {
    Block& b = *m_blocks[id];
    if (b.isInport()) continue;
    // Cleared before mdlTerminate runs, so mayChange accepts changes made there and marks the
    // block changed, and the next start then recompiles.
    b.running = false;
    withdrawRunData(b);
    Status s = invoke(b, SS_CALL_TERMINATE);
    if (first.ok()) first = s;
  }
  // This pass also reaches the inports, which the loop above skips.
  for (auto& b : m_blocks) {
    b->running = false;
    withdrawRunData(*b);
  }
  m_running = false;
  return first;
}

Status Model::run(int steps) {
  if (Status s = start(); !s.ok()) return s;
  // A failing step has already terminated the model, so its status is returned as is.
  for (int i = 0; i < steps; ++i)
    if (Status s = step(); !s.ok()) return s;
  return terminate();
}

}  // namespace host
