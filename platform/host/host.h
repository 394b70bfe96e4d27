// Simulation host of the platform stand-in: builds a model of block
// libraries, compiles it (loading, sizes, parameter checks, propagation of
// frames, dimensions and data types, sample times, ordering, buffers) and
// runs it (start, evaluations, terminate). Every error a block reports, and
// every error the host finds, comes back as a Status naming the block, the
// callback or stage, and the text.
#ifndef VOKT_HOST_H
#define VOKT_HOST_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "simstruc.h"

namespace host {

// One block parameter; owns the mxArray the block reads.
class Param {
 public:
  static Param text(const std::string& value);
  static Param real(double value);
  static Param complex(double re, double im);
  static Param logical(bool value);
  static Param emptyReal();
  static Param sparse(double value);
  static Param int32(int32_t value);
  static Param adopt(mxArray* array);  // takes over the array

  const mxArray* array() const { return m_array.get(); }

 private:
  explicit Param(mxArray* array);
  std::shared_ptr<mxArray> m_array;
};

struct Error {
  std::string block;     // instance name of the block
  std::string callback;  // callback name, or the host stage that failed
  std::string text;
};

class Status {
 public:
  Status() = default;
  explicit Status(Error error) : m_error(std::make_shared<const Error>(std::move(error))) {}
  bool ok() const { return m_error == nullptr; }
  // The error; all texts empty when ok.
  const Error& error() const;
  // "Block 'name', callback: text", or "ok".
  std::string message() const;

 private:
  std::shared_ptr<const Error> m_error;  // null when ok: an ok status costs next to nothing
};

struct PortInfo {
  int width = DYNAMICALLY_SIZED;
  int numDims = DYNAMICALLY_SIZED;
  std::vector<int> dims;
  int dataType = DYNAMICALLY_TYPED;
  int complexity = COMPLEX_NO;
  int frame = FRAME_INHERITED;
  bool directFeedthrough = false;
  bool requiredContiguous = false;
};

// What mdlInitializeSizes and mdlInitializeSampleTimes declared.
struct BlockSizes {
  int numSFcnParams = 0;
  int numContStates = 0;
  int numDiscStates = 0;
  int numInputPorts = 0;
  int numOutputPorts = 0;
  int numSampleTimes = 0;
  int numRWork = 0;
  int numIWork = 0;
  int numPWork = 0;
  int numModes = 0;
  int numNonsampledZCs = 0;
  uint32_t options = 0;
  std::vector<double> sampleTimes;
  std::vector<double> offsetTimes;
};

struct Block;

class Model {
 public:
  // stepSize: the base step; a block without driving blocks inherits it.
  explicit Model(double stepSize = 1.0);
  ~Model();  // terminates a running simulation, then unloads the libraries
  Model(const Model&) = delete;
  Model& operator=(const Model&) = delete;

  // A block run by the library at `library`; returns its id.
  int addBlock(const std::string& name, const std::string& library, std::vector<Param> params = {});
  // A model input of fixed width whose values the caller sets; returns its id.
  int addInport(const std::string& name, int width, Frame_T frame = FRAME_NO);
  // Wires an output to an input. Several lines into one input lie side by
  // side, in the order they were connected.
  void connect(int from, int fromPort, int to, int toPort);
  void setInport(int inport, const std::vector<double>& values);
  void setInport(int inport, const double* values, size_t count);

  Status compile();
  Status start();  // compiles first when needed
  Status step();   // one evaluation of every block whose sample time hits
  // One evaluation of one block while the simulation runs, its inputs taken
  // from what the blocks that drive it last gave; the caller evaluates those
  // first. Unlike step, a failure leaves the simulation running, with what
  // the blocks hold, until terminate.
  Status evaluate(int block);
  Status terminate();
  Status run(int steps);  // start, `steps` evaluations, terminate
  bool running() const { return m_running; }
  int stepCount() const { return m_steps; }

  // Runs one callback of a loaded block directly (port, data type / frame /
  // task id, dimensions as the callback takes them).
  Status call(int block, ssCallId callback, int port = 0, int arg = 0, const DimsInfo_T* dims = nullptr);

  // Inspection.
  const BlockSizes& sizes(int block) const;
  PortInfo inputPort(int block, int port) const;
  PortInfo outputPort(int block, int port) const;
  const std::vector<double>& output(int block, int port) const;
  double resolvedSampleTime(int block) const;
  void* pwork(int block, int slot) const;
  // The text pointer the block last left in its error status (null if none).
  const char* errorStatus(int block) const;
  // Block ids in the order of evaluation (after compile).
  std::vector<int> executionOrder() const { return m_order; }

 private:
  Block& block(int id) const;
  Status invoke(Block& b, ssCallId callback, int port = 0, int arg = 0, const DimsInfo_T* dims = nullptr);

  // The stages of compile, in the order it runs them.
  Status load(Block& b);
  Status initializeSizes(Block& b);
  Status checkWiring();
  std::vector<int> dataflowOrder() const;
  Status propagateFrames(Block& b);
  Status propagateDimensions(Block& b);
  Status propagateDataTypes(Block& b);
  Status resolveSampleTime(Block& b);
  Status sortForExecution();
  void allocate();

  void planGathering(Block& b);
  void gatherInputs(Block& b);

  struct Line {
    int from;
    int fromPort;
    int to;
    int toPort;
  };

  double m_stepSize;
  std::vector<std::unique_ptr<Block>> m_blocks;
  std::vector<Line> m_lines;
  std::vector<std::pair<std::string, void*>> m_libraries;
  std::vector<int> m_order;
  bool m_compiled = false;
  bool m_running = false;
  int m_steps = 0;
};

}  // namespace host

#endif
