// Paths of the block libraries built for the tests.
#ifndef VOKT_TEST_BLOCK_LIBRARY_H
#define VOKT_TEST_BLOCK_LIBRARY_H

#include <string>

inline std::string blockLibrary(const std::string& name) {
    return std::string(VOKT_MEX_DIR) + "/" + name + ".mexa64";
}

#endif
