// The host's record of one block and the services behind the ss... macros.
#ifndef VOKT_HOST_BLOCK_H
#define VOKT_HOST_BLOCK_H

#include <string>
#include <utility>
#include <vector>

#include "host.h"

namespace host {

// One copy that gathers a block's inputs: an output buffer of a driving
// block into its place in an input buffer.
struct SignalCopy {
  const double* from;
  double* to;
  size_t count;
};

struct Port {
  PortInfo info;
  std::vector<double> buffer;
  std::vector<std::pair<int, int>> sources;  // (block, output port), side by side
};

using MexFunction = void (*)(int, mxArray**, int, const mxArray**);

struct Block {
  SimStruct S{};
  int id = 0;
  std::string name;
  std::string library;  // empty for a model inport
  std::vector<Param> params;
  MexFunction mex = nullptr;
  ssCallId callback = SS_CALL_REGISTER;  // the callback that runs, or ran last
  mxArray* glueArg = nullptr;            // 1-by-1 uint64 holding the address of S

  BlockSizes sizes;
  std::vector<Port> inputs;
  std::vector<Port> outputs;
  std::vector<double> rwork;
  std::vector<int> iwork;
  std::vector<void*> pwork;
  std::vector<void*> inputSignals;  // what S.run points to while the simulation runs
  std::vector<void*> outputSignals;
  std::vector<SignalCopy> gathering;  // while the simulation runs

  std::string misuse;  // first misuse of the services in the current call
  const char* lastErrorStatus = nullptr;
  bool running = false;  // no structural change while the simulation runs
  bool changed = false;  // a setter ran since the last compile
  bool sampleTimeResolved = false;
  double sampleTime = 0.0;
  double offsetTime = 0.0;
  long periodSteps = 1;  // 0: every step
  long offsetSteps = 0;

  bool isInport() const { return library.empty(); }
};

const ssServices& services();

// Lets the data macros read the block's signals and work vectors directly,
// which stay where they are while the simulation runs; withdrawRunData makes
// them ask the host again.
void publishRunData(Block& b);
void withdrawRunData(Block& b);

}  // namespace host

#endif
