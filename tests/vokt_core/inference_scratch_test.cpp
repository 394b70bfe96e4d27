// The storage an inference keeps and takes, measured by counting every heap
// allocation of this test program.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "fuzzyset.h"
#include "inference.h"
#include "lingset.h"
#include "rulebase.h"
#include "vokt_core/rulebase_fixture.h"

namespace {

std::atomic<size_t> allocationCount(0);
std::atomic<size_t> liveBytes(0);
std::atomic<size_t> peakBytes(0);

// Each block carries its size in front of it.
const size_t header = alignof(std::max_align_t);

void* allocate(size_t size) {
  char* block = static_cast<char*>(std::malloc(header + size));
  if (block == nullptr) throw std::bad_alloc();
  *reinterpret_cast<size_t*>(block) = size;
  ++allocationCount;
  const size_t live = liveBytes += size;
  size_t peak = peakBytes;
  while (live > peak && !peakBytes.compare_exchange_weak(peak, live)) {
  }
  return block + header;
}

void release(void* p) {
  if (p == nullptr) return;
  char* block = static_cast<char*>(p) - header;
  liveBytes -= *reinterpret_cast<size_t*>(block);
  std::free(block);
}

}  // namespace

void* operator new(size_t size) { return allocate(size); }
void* operator new[](size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, size_t) noexcept { release(p); }
void operator delete[](void* p, size_t) noexcept { release(p); }

namespace {

// A rule base of `antecedents` antecedents on [0, 1] and one succedent, with
// `rules` rules; a rule's term for antecedent i is one of `terms` texts of
// that antecedent. Every antecedent term means 0.9 everywhere, every
// consequent a hump; meanings are set by hand in place of the term check.
CRuleBase* ruleBase(int antecedents, int rules, int terms) {
  CRuleBase* rb = new CRuleBase();
  for (int i = 0; i < antecedents; ++i)
    addAntecedent(*rb, ("x" + std::to_string(i)).c_str(), new CTriangSettings(0, 1), 2);
  addSuccedent(*rb, "y", new CTriangSettings(0, 1), 5);
  for (int i = 0; i <= antecedents; ++i) {
    const int variable = i < antecedents ? i : ~0;
    CTypedArray<int>& column = rb->variableAt(variable)->m_ruleTerms;
    for (int r = 0; r < rules; ++r)
      column.setAtGrowing(r, rb->internValue(("t" + std::to_string(r % terms)).c_str(), variable));
  }
  sizeRuleBuffers(*rb);
  const double antecedentDegrees[] = {0.9, 0.9};
  const double consequentDegrees[] = {0, 0.5, 1, 0.5, 0};
  for (int v = 0; v < rb->m_values.m_nSize; ++v) {
    CFuzValue* value = static_cast<CFuzValue*>(valueAt(*rb, v));
    const bool antecedent = value->m_variable >= 0;
    value->m_meaning = antecedent ? new CFuzzyDiscreteSet(2, antecedentDegrees, 0, 1)
                                  : new CFuzzyDiscreteSet(5, consequentDegrees, 0, 1);
  }
  rb->m_inputs = new double[antecedents]();
  rb->m_infMethod = LLogInfPreCrisp;
  rb->m_defuzzMethod = SimpleCOG;
  return rb;
}

// The most live heap bytes above `before` while f runs.
template <typename F>
size_t peakGrowth(F f) {
  const size_t before = liveBytes;
  peakBytes = before;
  f();
  return peakBytes - before;
}

TEST(InferenceScratch, ManyAntecedentsTakeScratchForTheRuleColumnsOnlyAndGiveItBackWithTheRuleBase) {
  const std::vector<double> x(2000, 0.5);
  const size_t before = liveBytes;
  // 2000 antecedents of two rules each with a term of its own: 4001 values.
  CRuleBase* rb = ruleBase(2000, 2, 2);
  CFuzzyDiscreteSet* result = nullptr;
  // A table of a degree per antecedent and value would take 64 MB.
  EXPECT_LT(peakGrowth([&] { result = LLogInfPreCrisp(rb, x.data()); }), size_t(1) << 20);
  EXPECT_EQ(2, rb->m_firedCount);
  delete result;
  delete rb;
  EXPECT_LE(liveBytes, before);
}

TEST(InferenceScratch, ScratchBeyondItsLimitIsGivenBackAfterEachCall) {
  // 3 x 60000 rule cells: an index of well over a megabyte.
  CRuleBase* rb = ruleBase(3, 60000, 4);
  const double x[] = {0.5, 0.5, 0.5};
  const size_t before = liveBytes;
  delete LLogInfPreCrisp(rb, x);
  EXPECT_LE(liveBytes, before);
  delete rb;
}

// A smoothed call keeps the scratch of its inferences from grid point to
// grid point, however large, and gives it back when it ends: the 80 points
// inferred around one input, each of which would index 90000 rules anew,
// take fewer than two allocations a point.
TEST(InferenceScratch, ASmoothedCallKeepsItsScratchBeyondItsLimitUntilItEnds) {
  CRuleBase* rb = ruleBase(1, 90000, 4);
  rb->m_defuzzMethod = SmoothDeffuzLingExpr;
  double x = 0.5;
  rb->evaluate(&x);  // what the first call sets up once
  x = 0.5;
  const size_t live = liveBytes;
  const size_t before = allocationCount;
  rb->evaluate(&x);
  EXPECT_LT(allocationCount - before, 2 * 80u);
  EXPECT_LE(liveBytes, live);
  delete rb;
}

TEST(InferenceScratch, EvaluateAllocatesNothingOnceItsScratchIsSized) {
  CRuleBase* rb = ruleBase(2, 25, 5);
  std::vector<double> x = {0.5, 0.5};
  for (InferenceMethod method :
       {LLogInfPreCrisp, LLogInfCrisp, LZadInfCrisp, LZadInfCrispProd, LZadInfCrispLuk}) {
    rb->m_infMethod = method;
    rb->evaluate(x.data());
    const size_t before = allocationCount;
    for (int call = 0; call < 10; ++call) rb->evaluate(x.data());
    EXPECT_EQ(before, allocationCount) << findInferenceRow(method)->shortId;
  }
  delete rb;
}

}  // namespace
