// A block with the frame of the output-variable and defuzzification blocks:
// two real double parameters, one object-signal input and one crisp output,
// both sized by dimension information. Its node reads a WDouble and offers
// its value, which the block writes as a plain double.
#define S_FUNCTION_NAME frame_sink
#define S_FUNCTION_LEVEL 2

#include <memory>

#include "simstruc.h"

#include "sfunction_frame.h"
#include "wrapper_cast.h"
#include "wrappers.h"

static const qiv::BlockFrame kFrame = {2, qiv::ParamKind::RealDouble, 1, {{2, true}}, {1, true}, 1};

namespace {

class Sink : public qiv::NodeBase {
 public:
  Sink() : m_value(new qiv::WDouble) { outputs[0] = m_value; }
  ~Sink() override { delete m_value; }
  void process(const std::vector<qiv::WrapperBase*>& inputs) override {
    checkInputCount(inputs, 1, "Sink");
    m_value->m_value = qiv::wrapper_cast<qiv::WDouble>(inputs[0])->m_value;
  }

 private:
  qiv::WDouble* m_value;
};

}  // namespace

// Port callbacks beyond the data types, answered by the frame.
#define MDL_SET_INPUT_PORT_DIMENSION_INFO
#define MDL_SET_OUTPUT_PORT_DIMENSION_INFO
#define MDL_SET_INPUT_PORT_FRAME_DATA
#include "frame_callbacks.h"

#define MDL_START
#if defined(MDL_START)
static void mdlStart(SimStruct* S) {
  qiv::startBlock(S, [S] { qiv::keepWorkObjects(S, std::make_unique<Sink>()); });
}
#endif

static void mdlOutputs(SimStruct* S, int_T) {
  qiv::evaluateBlock(S, [S] {
    qiv::NodeBase* node = qiv::nodeOf(S);
    node->process({qiv::readObjectSignal(S, 0)});
    ssGetOutputPortRealSignal(S, 0)[0] = qiv::wrapper_cast<qiv::WDouble>(node->outputs[0])->m_value;
  });
}

#include "frame_terminate.h"

#include "simulink.c"
