// Helpers of the host-driven tests of the chain's blocks: example and
// temporary rule files, object signals and the objects they carry.
#ifndef VOKT_CHAIN_FIXTURE_H
#define VOKT_CHAIN_FIXTURE_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "host_testing.h"
#include "lingset.h"
#include "object_signal.h"
#include "wrappers.h"

namespace chaintest {

inline std::string example(const std::string& name) { return std::string(VOKT_EXAMPLES_DIR) + "/" + name; }

inline std::vector<double> objectSignal(const void* object, double marker = qiv::MagicNumber) {
  std::vector<double> signal(2);
  qiv::encodeObjectSignal(static_cast<const qiv::WrapperBase*>(object), signal.data());
  signal[1] = marker;
  return signal;
}

// The wrapper a block's object-signal output carries.
template <class T>
T* outputObject(const host::Model& model, int block) {
  const std::vector<double> signal = model.output(block, 0);
  return static_cast<T*>(qiv::decodeObjectSignal(signal.data()));
}

// The rule source, the inference block and `inputs` input-variable blocks
// over [0, 10] wired side by side into its second input.
struct GasturModel {
  explicit GasturModel(int inputs = 2, double method = 2) {
    bekrin = m.addBlock("bekrin", blockLibrary("bekrin"), {host::Param::text(example("heater.rules"))});
    gastur = m.addBlock("gastur", blockLibrary("gastur"), {host::Param::real(method)});
    m.connect(bekrin, 0, gastur, 0);
    for (int i = 0; i < inputs; ++i) addPomtel();
  }
  int addPomtel() {
    const int pomtel = m.addBlock("pomtel" + std::to_string(pomtels.size() + 1), blockLibrary("pomtel"),
                                  {host::Param::real(0), host::Param::real(10)});
    const int in = m.addInport("x" + std::to_string(pomtels.size() + 1), 1);
    m.connect(in, 0, pomtel, 0);
    m.connect(pomtel, 0, gastur, 1);
    pomtels.push_back(pomtel);
    return pomtel;
  }
  // An inport of width 2 wired into the second input, carrying `signal`.
  void addSignal(const std::vector<double>& signal) {
    const int in = m.addInport("signal", 2);
    m.setInport(in, signal);
    m.connect(in, 0, gastur, 1);
  }
  qiv::WInferenceSettings* settings() const { return outputObject<qiv::WInferenceSettings>(m, gastur); }

  host::Model m;
  int bekrin;
  int gastur;
  std::vector<int> pomtels;
};

// One run of one evaluation of `block`, its input port 0 fed `signal` by a
// model inport.
inline host::Status runOnSignal(const std::string& block, std::vector<host::Param> params,
                                const std::vector<double>& signal) {
  host::Model m;
  const int in = m.addInport("signal", static_cast<int>(signal.size()));
  m.setInport(in, signal);
  const int b = m.addBlock(block, blockLibrary(block), std::move(params));
  m.connect(in, 0, b, 0);
  return m.run(1);
}

// A file written for one test, under a name no other test process uses.
class TempFile {
 public:
  TempFile(const std::string& name, const std::string& text)
      : m_path(::testing::TempDir() + std::to_string(getpid()) + "_" + name) {
    std::ofstream(m_path) << text;
  }
  ~TempFile() { std::remove(m_path.c_str()); }
  const std::string& path() const { return m_path; }

 private:
  std::string m_path;
};

}  // namespace chaintest

#endif
