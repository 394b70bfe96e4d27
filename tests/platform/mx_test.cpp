/*
 * Checks the host's mx array functions and mexErrMsgTxt: copying text into bounded buffers, the
 * type predicates, data access and duplication, refusal of sizes that overflow at creation, and
 * the error that ends a call. Every array is held through Array, so it is destroyed even when an
 * expectation fails partway through a test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "mex.h"
#include "mex_error.h"

namespace {

using Array = std::unique_ptr<mxArray, decltype(&mxDestroyArray)>;

// The array is destroyed with mxDestroyArray when the holder goes out of scope; a null from a
// refused creation is kept as null, and unique_ptr calls no deleter for it.
Array own(mxArray* a) { return Array(a, mxDestroyArray); }

TEST(MxGetString, CopiesAtMostBuflenMinusOneCharactersAndNeverWritesPastBuflen) {
  struct Case {
    const char* text;
    size_t buflen;
    const char* expected;
    int result;
  } cases[] = {
      {"abc", 4, "abc", 0},   // exactly fits with its terminator
      {"abcd", 4, "abc", 1},  // cut
      {"abc", 1, "", 1},
      {"", 8, "", 0},
  };
  for (const Case& c : cases) {
    Array a = own(mxCreateString(c.text));
    char buf[16];
    // Prefilling with '#' exposes any byte written at or past buflen: for "abcd" with buflen 4,
    // buf[3] must hold the terminator and buf[4] to buf[15] must stay '#'.
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(mxGetString(a.get(), buf, c.buflen), c.result) << c.text;
    EXPECT_STREQ(buf, c.expected) << c.text;
    for (size_t i = c.buflen; i < sizeof buf; ++i) EXPECT_EQ(buf[i], '#') << c.text << " byte " << i;
  }
}

TEST(MxGetString, RefusesAnArrayThatIsNotText) {
  Array a = own(mxCreateDoubleScalar(1.0));
  // The old "xyz" must be cleared, because a refused non-text array still leaves an empty string
  // when buflen allows it.
  char buf[4] = "xyz";
  EXPECT_EQ(mxGetString(a.get(), buf, sizeof buf), 1);
  EXPECT_STREQ(buf, "");
  // With buflen 0 nothing may be written, and the call still reports failure.
  EXPECT_EQ(mxGetString(a.get(), buf, 0), 1);
}

TEST(MxPredicates, DescribeEveryKindOfParameter) {
  struct Case {
    const char* name;
    mxArray* array;
    bool numeric, logical, empty, sparse, complex, isDouble, isChar;
  } cases[] = {
      {"double", mxCreateDoubleScalar(2.0), true, false, false, false, false, true, false},
      {"complex", mxCreateDoubleMatrix(1, 1, mxCOMPLEX), true, false, false, false, true, true, false},
      {"empty", mxCreateDoubleMatrix(0, 0, mxREAL), true, false, true, false, false, true, false},
      {"sparse", mxCreateSparse(1, 1, 1, mxREAL), true, false, false, true, false, true, false},
      {"int32", mxCreateNumericMatrix(1, 1, mxINT32_CLASS, mxREAL), true, false, false, false, false, false,
       false},
      {"logical", mxCreateLogicalScalar(true), false, true, false, false, false, false, false},
      {"text", mxCreateString("a"), false, false, false, false, false, false, true},
  };
  for (const Case& c : cases) {
    Array a = own(c.array);
    EXPECT_EQ(mxIsNumeric(a.get()), c.numeric) << c.name;
    EXPECT_EQ(mxIsLogical(a.get()), c.logical) << c.name;
    EXPECT_EQ(mxIsEmpty(a.get()), c.empty) << c.name;
    EXPECT_EQ(mxIsSparse(a.get()), c.sparse) << c.name;
    EXPECT_EQ(mxIsComplex(a.get()), c.complex) << c.name;
    EXPECT_EQ(mxIsDouble(a.get()), c.isDouble) << c.name;
    EXPECT_EQ(mxIsChar(a.get()), c.isChar) << c.name;
  }
}

TEST(MxData, HoldsTheValuesOfAScalarAndItsCopy) {
  Array a = own(mxCreateDoubleScalar(2.5));
  Array copy = own(mxDuplicateArray(a.get()));
  *mxGetPr(a.get()) = 7.0;
  EXPECT_EQ(*static_cast<double*>(mxGetData(copy.get())), 2.5);
  EXPECT_EQ(mxGetNumberOfElements(a.get()), 1u);
  // A 0-by-3 matrix has no elements, so it has no data pointer.
  EXPECT_EQ(mxGetData(own(mxCreateDoubleMatrix(0, 3, mxREAL)).get()), nullptr);
}

TEST(MxCreate, RefusesSizesThatDoNotFitInMemoryButNotEmptyOnes) {
  // half is 2^63. Each case reaches it or SIZE_MAX through rows, columns or the nonzero count, and
  // each creation must give null rather than a wrapped size; the 0-by-SIZE_MAX matrix has no
  // elements, so it is created.
  const size_t half = size_t(1) << 63;
  struct Case {
    const char* name;
    mxArray* array;
  } cases[] = {
      {"elements", mxCreateDoubleMatrix(SIZE_MAX, 2, mxREAL)},
      {"bytes", mxCreateNumericMatrix(half, 1, mxCHAR_CLASS, mxREAL)},
      {"bytes beyond a vector", mxCreateNumericMatrix(half / 2, 2, mxUINT8_CLASS, mxREAL)},
      {"sparse elements", mxCreateSparse(SIZE_MAX, 2, 1, mxREAL)},
      {"sparse bytes", mxCreateSparse(1, 1, half, mxREAL)},
  };
  for (const Case& c : cases) EXPECT_EQ(own(c.array).get(), nullptr) << c.name;
  EXPECT_TRUE(mxIsEmpty(own(mxCreateDoubleMatrix(0, SIZE_MAX, mxREAL)).get()));
}

TEST(MexErrMsgTxt, EndsTheCallWithItsMessage) {
  try {
    mexErrMsgTxt("First parameter must be a string.");
    // This line is reached only if mexErrMsgTxt returns instead of throwing MexError.
    FAIL() << "mexErrMsgTxt returned";
  } catch (const mxhost::MexError& e) {
    EXPECT_EQ(e.message(), "First parameter must be a string.");
  }
}

}  // namespace
