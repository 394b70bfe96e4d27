// Helpers of the tests that run block libraries on the host: library paths,
// the error a run must end with, and the parameter mismatch text.
#ifndef VOKT_TEST_HOST_TESTING_H
#define VOKT_TEST_HOST_TESTING_H

#include <gtest/gtest.h>

#include <string>

#include "host.h"

inline std::string blockLibrary(const std::string& name) {
  return std::string(VOKT_MEX_DIR) + "/" + name + ".mexa64";
}

inline void expectError(const host::Status& s, const std::string& block, const std::string& callback,
                        const std::string& text) {
  ASSERT_FALSE(s.ok()) << "expected " << block << ", " << callback << ": " << text;
  EXPECT_EQ(s.error().block, block);
  EXPECT_EQ(s.error().callback, callback);
  EXPECT_EQ(s.error().text, text);
}

// The mismatch message of a block's parameter check, naming parameter `digit`.
inline std::string parameterMismatch(char digit) {
  return std::string("The data type and/or complexity of parameter  ") + digit +
         " does not match the information specified in the S-function Builder dialog. For non-double "
         "parameters "
         "you will need to cast them using int8, int16,int32, uint8, uint16, uint32 or boolean.";
}

#endif
