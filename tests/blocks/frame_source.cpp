// A block with the rule source's frame (one text parameter, no input, one
// object-signal output). Its node offers a wrapper chosen by the parameter:
// "settings N" gives a WInferenceSettings of method N, any other text a
// WDouble holding the text's number.
#define S_FUNCTION_NAME frame_source
#define S_FUNCTION_LEVEL 2

#include <cstdlib>
#include <memory>
#include <string>

#include "simstruc.h"

#include "sfunction_frame.h"
#include "wrappers.h"

static const qiv::BlockFrame kFrame = {1, qiv::ParamKind::Path, 0, {}, {2, false}, 1};

namespace {

class Source : public qiv::NodeBase {
 public:
  explicit Source(const std::string& text) {
    if (text.rfind("settings ", 0) == 0) {
      m_output = new qiv::WInferenceSettings(std::atoi(text.c_str() + 9));
    } else {
      auto* value = new qiv::WDouble;
      value->m_value = std::atof(text.c_str());
      m_output = value;
    }
    outputs[0] = m_output;
  }
  ~Source() override { delete m_output; }
  void process(const std::vector<qiv::WrapperBase*>& inputs) override {
    checkInputCount(inputs, 0, "Source");
  }

 private:
  qiv::WrapperBase* m_output;
};

}  // namespace

#include "frame_callbacks.h"

#define MDL_START
#if defined(MDL_START)
static void mdlStart(SimStruct* S) {
  qiv::startBlock(S, [S] {
    char text[64] = "";
    mxGetString(ssGetSFcnParam(S, 0), text, sizeof text);
    qiv::keepWorkObjects(S, std::make_unique<Source>(text));
  });
}
#endif

static void mdlOutputs(SimStruct* S, int_T) {
  qiv::evaluateBlock(S, [S] { qiv::evaluateNode(S, {}); });
}

#include "frame_terminate.h"

#include "simulink.c"
