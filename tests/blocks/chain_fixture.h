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

inline std::string example(const std::string& name) {
    return std::string(VOKT_EXAMPLES_DIR) + "/" + name;
}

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

inline const CInterval& contextOf(const CVariable* variable) {
    return variable->m_settings->m_mainUniv.m_bounds[0];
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
