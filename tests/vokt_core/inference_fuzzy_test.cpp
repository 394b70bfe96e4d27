// Inference from fuzzy observations: the odometer of the grid walk, the two
// methods against step-by-step references on small random rule bases, the
// crisp-like observations against the crisp methods, and the refusals.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "fuzzyset.h"
#include "inference.h"
#include "lingset.h"
#include "rulebase.h"
#include "vokt_core/esyntax_refusal.h"
#include "vokt_core/rulebase_fixture.h"

namespace {

using Random = std::mt19937;

// Draws uniformly from low to high with both ends included; every random choice in these tests
// goes through it, so one seed fixes a whole rule base and its observations.
int pick(Random& random, int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

// A degree, often 0, 1 or a round value, so that ties occur.
double randomDegree(Random& random) {
  static const double palette[] = {0, 0, 1, 0.2, 0.5, 0.8, 0.25};
  // k takes 9 values: 0 to 6 index the palette, where 0 appears twice, so a degree is 0 two times
  // in 9, and 7 or 8 give a uniform degree in [0, 1).
  const int k = pick(random, 0, 8);
  return k < 7 ? palette[k] : std::uniform_real_distribution<double>(0, 1)(random);
}

// A discrete set read only through its degree access (another type name).
class PlainDiscreteSet : public CFuzzyDiscreteSet {
 public:
  using CFuzzyDiscreteSet::CFuzzyDiscreteSet;
  // Only the type name differs from the base class, so this set keeps the same degrees and degree
  // access but does not report the base type.
  const char* typeName() const override { return "plain"; }
};

// The degrees over [low, high], stored in full, compressed or as a set of
// another type.
std::unique_ptr<CFuzzyDiscreteSet> storedSet(Random& random, const std::vector<double>& mu, double low,
                                             double high) {
  const int n = static_cast<int>(mu.size());
  // The three storages hold equal degrees; the compressed one is built from a temporary full set,
  // so the method results must not depend on which storage is drawn.
  switch (pick(random, 0, 2)) {
    case 0:
      return std::make_unique<CFuzzyDiscreteSet>(n, mu.data(), low, high);
    case 1:
      return std::make_unique<PlainDiscreteSet>(n, mu.data(), low, high);
    default:
      return std::make_unique<CCompressedFuzzyDiscreteSet>(CFuzzyDiscreteSet(n, mu.data(), low, high));
  }
}

// n degrees: random ones, a triangle of 1 at its top, a spike, 1 everywhere
// or, now and then, 0 everywhere.
std::vector<double> randomDegrees(Random& random, int n) {
  std::vector<double> mu(n, 0.0);
  // Ten equally likely shapes: 0 gives all zeros (1 in 10), 1 all ones, 2 a single nonzero sample,
  // 3 to 5 a triangle (3 in 10), and 6 to 9 independent random degrees (4 in 10).
  switch (pick(random, 0, 9)) {
    case 0:
      return mu;
    case 1:
      mu.assign(n, 1.0);
      return mu;
    case 2:
      // The spike is 1 half the time and otherwise a palette or uniform degree, which may itself
      // be 0.
      mu[pick(random, 0, n - 1)] = pick(random, 0, 1) == 0 ? 1.0 : randomDegree(random);
      return mu;
    case 3:
    case 4:
    case 5: {
      const int top = pick(random, 0, n - 1);
      const int half = pick(random, 1, n);
      // Falls by 1/half per sample from the top, so with n = 5, top = 2 and half = 2 the degrees
      // are 0, 0.5, 1, 0.5, 0; half = n keeps every sample above 0 except where the distance
      // reaches n.
      for (int t = 0; t < n; ++t) mu[t] = std::max(0.0, 1.0 - std::abs(t - top) / static_cast<double>(half));
      return mu;
    }
    default:
      for (double& d : mu) d = randomDegree(random);
      return mu;
  }
}

// Returned by reference; callers read low and high straight from the variable.
const CInterval& contextOf(const CRuleBase& rb, int variable) { return rb.variableAt(variable)->context(); }

// Rule base of 1 to 3 antecedents on small grids (at most 462 tuples) and
// one succedent, with random meanings set by hand; the rules draw their terms
// from small pools so that terms repeat, and about one in five is disabled.
void buildRuleBase(Random& random, CRuleBase& rb) {
  static const int grids[] = {2, 3, 5, 11, 21};
  const int antecedents = pick(random, 1, 3);
  int tuples = 1;
  for (int i = 0; i < antecedents; ++i) {
    int grid = grids[pick(random, 0, 4)];
    while (grid > 2 && tuples * grid > 400) grid = grids[pick(random, 0, 2)];
    tuples *= grid;
    // Contexts start anywhere from -2 to 1 and are 1 to 10 wide, so they need not be [0, 1].
    const double low = pick(random, -2, 1);
    addAntecedent(rb, ("x" + std::to_string(i)).c_str(), new CTriangSettings(low, low + pick(random, 1, 10)),
                  grid);
  }
  // The succedent grid is drawn from all five sizes; it does not multiply the tuple count.
  addSuccedent(rb, "y", new CTriangSettings(0, 1), grids[pick(random, 0, 4)]);
  // Zero rules is a possible draw, which leaves every tuple with no rule to fire.
  const int rules = pick(random, 0, 25);
  std::vector<int> pools;
  // One pool size per antecedent plus one for the succedent at index `antecedents`; a pool of 1
  // makes every rule share the same term for that variable.
  for (int i = 0; i <= antecedents; ++i) pools.push_back(pick(random, 1, 4));
  for (int r = 0; r < rules; ++r) {
    for (int i = 0; i <= antecedents; ++i) {
      // Variable ~0, that is -1, names the succedent here as in every variableAt call of these
      // tests.
      const int variable = i < antecedents ? i : ~0;
      const std::string text = "t" + std::to_string(i) + "_" + std::to_string(pick(random, 0, pools[i] - 1));
      CTypedArray<int>& column = rb.variableAt(variable)->m_ruleTerms;
      // Appends at the end of the variable's column, so entry r of each column is rule r's term;
      // termMeaning below reads it back that way.
      column.setAtGrowing(column.m_nSize, rb.internValue(text.c_str(), variable));
    }
  }
  // Runs once every rule is in, before m_enabled is written on the next line.
  sizeRuleBuffers(rb);
  // Each rule is enabled unless the draw is 0, so 4 in 5 stay enabled.
  for (int r = 0; r < rules; ++r) rb.m_enabled[r] = pick(random, 0, 4) != 0;
  for (int v = 0; v < rb.m_values.m_nSize; ++v) {
    CFuzValue* value = static_cast<CFuzValue*>(valueAt(rb, v));
    // Now and then a consequent has samples beyond the grid; only the first ones count.
    const int beyond = value->m_variable < 0 && pick(random, 0, 9) == 0 ? 3 : 0;
    const int samples = rb.variableAt(value->m_variable)->m_discretization + beyond;
    const CInterval& context = contextOf(rb, value->m_variable);
    value->m_meaning = storedSet(random, randomDegrees(random, samples), context.low, context.high).release();
  }
  // One zeroed input per antecedent; infer overwrites these with marker values and checks that the
  // methods leave them alone.
  rb.m_inputs = new double[antecedents]();
}

// One observation per antecedent on its grid, now and then with more samples.
std::vector<std::unique_ptr<CFuzzyDiscreteSet>> randomObservations(Random& random, const CRuleBase& rb) {
  std::vector<std::unique_ptr<CFuzzyDiscreteSet>> observations;
  for (int i = 0; i < rb.m_antecedents.m_nSize; ++i) {
    // One observation in 10 gets 4 samples beyond its variable's grid.
    const int samples = rb.variableAt(i)->m_discretization + (pick(random, 0, 9) == 0 ? 4 : 0);
    const CInterval& context = contextOf(rb, i);
    observations.push_back(storedSet(random, randomDegrees(random, samples), context.low, context.high));
  }
  return observations;
}

// The raw pointers stay owned by the unique_ptr vector, which must outlive every use of the
// result.
std::vector<CFuzzyDiscreteSet*> pointers(const std::vector<std::unique_ptr<CFuzzyDiscreteSet>>& sets) {
  std::vector<CFuzzyDiscreteSet*> p;
  for (const auto& set : sets) p.push_back(set.get());
  return p;
}

// ---------------------------------------------------------------------------
// The methods step by step: every grid tuple, every degree read with its
// set's degree access where it is used.

double degreeAt(const CFuzzyDiscreteSet& set, int sample) { return set.membDegAt(&sample); }

// Rule r's term for the variable is entry r of that variable's column; the casts take every value
// to be a CFuzValue with a discrete meaning, as buildRuleBase and SmallRuleBase set them.
const CFuzzyDiscreteSet& termMeaning(const CRuleBase& rb, int variable, int r) {
  const CFuzValue* value =
      static_cast<const CFuzValue*>(rb.m_values.at(rb.variableAt(variable)->m_ruleTerms.at(r)));
  return *static_cast<const CFuzzyDiscreteSet*>(value->m_meaning);
}

// Calls visit(tuple) for every tuple of the antecedents' grids, decoding a
// running number.
template <typename Visit>
void everyTuple(const CRuleBase& rb, Visit visit) {
  // The tuple count is the product of the antecedent grids, and with no antecedents it is 1: one
  // empty tuple.
  const int m = rb.m_antecedents.m_nSize;
  long total = 1;
  for (int i = 0; i < m; ++i) total *= rb.variableAt(i)->m_discretization;
  std::vector<int> tuple(m);
  // Decodes the running number in mixed radix with the first index fastest: with grids 2 and 3,
  // number 3 gives tuple (1, 1), the same order nextIndexTuple is tested to walk.
  for (long number = 0; number < total; ++number) {
    long rest = number;
    for (int i = 0; i < m; ++i) {
      tuple[i] = static_cast<int>(rest % rb.variableAt(i)->m_discretization);
      rest /= rb.variableAt(i)->m_discretization;
    }
    visit(tuple);
  }
}

// For each tuple, w is the minimum of the observation degrees; R[k] is the minimum over enabled
// rules of min(1, 1 - A + B); the output takes the maximum over tuples of max(0, w + R[k] - 1).
// Example: w = 0.8, A = 0.5, B = 0.2 gives U = 0.7 and J = 0.5.
std::vector<double> referenceLLogInfFuz(const CRuleBase& rb, const std::vector<CFuzzyDiscreteSet*>& inputs) {
  const int n = rb.variableAt(~0)->m_discretization;
  const int m = rb.m_antecedents.m_nSize;
  const int rules = rb.ruleCount();
  std::vector<double> result(n, 0.0), R(n), A(rules);
  everyTuple(rb, [&](const std::vector<int>& t) {
    double w = degreeAt(*inputs[0], t[0]);
    // A tuple where any observation is 0 adds nothing, since w + R - 1 is at most 0 there, so it
    // is skipped.
    if (w == 0) return;
    for (int i = 1; i < m; ++i) {
      const double d = degreeAt(*inputs[i], t[i]);
      if (d == 0) return;
      if (d < w) w = d;
    }
    // Starting at 1 makes a tuple with no enabled rule yield w itself.
    R.assign(n, 1.0);
    for (int r = 0; r < rules; ++r) {
      // A is filled for disabled rules as well; only the loop below skips them.
      A[r] = degreeAt(termMeaning(rb, 0, r), t[0]);
      // Stops reading terms at the first 0, where the minimum stays 0.
      for (int i = 1; i < m && A[r] != 0; ++i) {
        const double d = degreeAt(termMeaning(rb, i, r), t[i]);
        if (d == 0)
          A[r] = 0;
        else if (d < A[r])
          A[r] = d;
      }
    }
    for (int r = 0; r < rules; ++r) {
      if (rb.m_enabled[r] == 0) continue;
      for (int k = 0; k < n; ++k) {
        if (R[k] == 0) continue;
        const double B = degreeAt(termMeaning(rb, ~0, r), k);
        // B = 1 would give U = 1, which cannot lower R[k].
        if (B == 1) continue;
        double U = (1 - A[r]) + B;
        if (!(U < 1)) U = 1;
        if (U < R[k]) R[k] = U;
      }
    }
    for (int k = 0; k < n; ++k) {
      // A sample already at 1 cannot rise further.
      if (result[k] == 1) continue;
      const double sum = w + R[k] - 1;
      const double J = sum > 0 ? sum : 0;
      if (J > result[k]) result[k] = J;
    }
  });
  return result;
}

// Same walk with min and max in place of the bounded sums: R[k] is the maximum over enabled rules
// of min(A, B), and the output the maximum over tuples of min(w, R[k]). Example: w = 0.5, A = 0.8,
// B = 1 gives 0.5. No tuple is skipped, since w = 0 only yields 0.
std::vector<double> referenceLZadInfFuz(const CRuleBase& rb, const std::vector<CFuzzyDiscreteSet*>& inputs) {
  const int n = rb.variableAt(~0)->m_discretization;
  const int m = rb.m_antecedents.m_nSize;
  const int rules = rb.ruleCount();
  std::vector<double> result(n, 0.0), R(n), A(rules);
  auto min = [](double a, double b) { return a <= b ? a : b; };
  everyTuple(rb, [&](const std::vector<int>& t) {
    double w = degreeAt(*inputs[0], t[0]);
    for (int i = 1; i < m; ++i) w = min(w, degreeAt(*inputs[i], t[i]));
    R.assign(n, 0.0);
    for (int r = 0; r < rules; ++r) {
      A[r] = degreeAt(termMeaning(rb, 0, r), t[0]);
      for (int i = 1; i < m; ++i) A[r] = min(A[r], degreeAt(termMeaning(rb, i, r), t[i]));
    }
    for (int r = 0; r < rules; ++r) {
      if (rb.m_enabled[r] == 0) continue;
      for (int k = 0; k < n; ++k) {
        const double v = min(A[r], degreeAt(termMeaning(rb, ~0, r), k));
        if (v > R[k]) R[k] = v;
      }
    }
    for (int k = 0; k < n; ++k) {
      const double J = min(w, R[k]);
      if (J > result[k]) result[k] = J;
    }
  });
  return result;
}

// The fuzzy-input methods take the rule base and one observation set per antecedent, and return a
// set the caller deletes.
typedef CFuzzyDiscreteSet* (*FuzzyInputMethod)(CRuleBase*, CFuzzyDiscreteSet* const*);

// Runs the method; the result must be a temporary set on the succedent's
// grid, and the rule base's inputs and fired marks stay as they were.
std::vector<double> infer(FuzzyInputMethod method, CRuleBase& rb,
                          const std::vector<CFuzzyDiscreteSet*>& inputs) {
  const int m = rb.m_antecedents.m_nSize;
  const int rules = rb.ruleCount();
  // Marker values: the method must not touch the crisp inputs, the fired marks or the fired count,
  // and each is compared after the call.
  for (int i = 0; i < m; ++i) rb.m_inputs[i] = 0.25 + i;
  for (int r = 0; r < rules; ++r) rb.m_fired[r] = static_cast<char>(r % 2);
  rb.m_firedCount = -5;
  CFuzzyDiscreteSet* result = method(&rb, inputs.data());
  EXPECT_TRUE(result->isTemporary());
  const CVariable& y = *rb.variableAt(~0);
  EXPECT_EQ(y.m_discretization, result->m_totalMembNum);
  EXPECT_EQ(y.context().low, result->getUnivLow());
  EXPECT_EQ(y.context().high, result->getUnivHigh());
  // Degrees are copied out before the result is deleted, since the caller owns it.
  std::vector<double> degrees(result->m_membDeg, result->m_membDeg + result->m_totalMembNum);
  delete result;
  for (int i = 0; i < m; ++i) EXPECT_EQ(0.25 + i, rb.m_inputs[i]);
  for (int r = 0; r < rules; ++r) EXPECT_EQ(r % 2, rb.m_fired[r]);
  EXPECT_EQ(-5, rb.m_firedCount);
  return degrees;
}

// Starting the first index at -1 makes the first call yield all zeros; after the last tuple the
// indexes wrap back to zeros and the call returns false.
TEST(NextIndexTuple, WalksLikeAnOdometerWithTheFirstIndexFastest) {
  const int limits[] = {2, 3};
  int indexes[] = {-1, 0};
  std::vector<std::vector<int>> walked;
  while (nextIndexTuple(2, limits, indexes)) walked.push_back({indexes[0], indexes[1]});
  EXPECT_EQ((std::vector<std::vector<int>>{{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}}), walked);
  EXPECT_EQ(0, indexes[0]);
  EXPECT_EQ(0, indexes[1]);
  // Zero dimensions report no tuple at once, even with null arrays.
  EXPECT_FALSE(nextIndexTuple(0, nullptr, nullptr));
}

TEST(FuzzyInputInference, MatchesTheStepByStepDefinitionOnRandomRuleBases) {
  int zeroObservations = 0, disabledRules = 0, partialDegrees = 0, fullDegrees = 0;
  // The comparison is exact, so the methods must match the references bit for bit; the same rule
  // base serves three calls with fresh observations.
  for (unsigned seed = 1; seed <= 300; ++seed) {
    Random random(seed);
    CRuleBase rb;
    buildRuleBase(random, rb);
    for (int call = 0; call < 3; ++call) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ", call " + std::to_string(call));
      const auto observations = randomObservations(random, rb);
      const std::vector<CFuzzyDiscreteSet*> inputs = pointers(observations);
      const std::vector<double> log = infer(LLogInfFuz, rb, inputs);
      const std::vector<double> zad = infer(LZadInfFuz, rb, inputs);
      EXPECT_EQ(referenceLLogInfFuz(rb, inputs), log);
      EXPECT_EQ(referenceLZadInfFuz(rb, inputs), zad);
      // Stops at the first failing seed so one fault does not flood the output.
      if (HasFailure()) return;
      for (CFuzzyDiscreteSet* input : inputs) zeroObservations += input->lastNonZero() < 0;
      for (int r = 0; r < rb.ruleCount(); ++r) disabledRules += rb.m_enabled[r] == 0;
      for (double d : zad) {
        partialDegrees += d > 0 && d < 1;
        fullDegrees += d == 1;
      }
    }
  }
  // These counts check that the seeds really reach empty observations, disabled rules and both
  // partial and full result degrees.
  EXPECT_GT(zeroObservations, 0);
  EXPECT_GT(disabledRules, 0);
  EXPECT_GT(partialDegrees, 0);
  EXPECT_GT(fullDegrees, 0);
}

// Two antecedents on [0, 1] (5 samples) and one succedent (3 samples): the
// rules "a b => c" and "b a => a" with the meanings below.
class SmallRuleBase {
 public:
  // Rules: x1 = a, x2 = b then y = c, and x1 = b, x2 = a then y = a.
  SmallRuleBase() {
    addAntecedent(rb, "x1", new CTriangSettings(0, 1), 5);
    addAntecedent(rb, "x2", new CTriangSettings(0, 1), 5);
    addSuccedent(rb, "y", new CTriangSettings(0, 1), 3);
    addRule(rb, {"a", "b"}, {"c"});
    addRule(rb, {"b", "a"}, {"a"});
    sizeRuleBuffers(rb);
    // Each value's meaning lies on its own variable's grid and is chosen by the first letter of
    // its text, so 'a' is 1, 0.5, 0 on y and 1, 0.5, 0, 0, 0 on x1.
    for (int v = 0; v < rb.m_values.m_nSize; ++v) {
      CFuzValue* value = static_cast<CFuzValue*>(valueAt(rb, v));
      const int n = rb.variableAt(value->m_variable)->m_discretization;
      const char* text = value->m_text;
      std::vector<double> mu(n, 0.0);
      if (text[0] == 'a') mu[0] = 1, mu[1] = 0.5;
      if (text[0] == 'b') mu[n - 1] = 1, mu[n - 2] = 0.5;
      if (text[0] == 'c') mu.assign(n, 0.75);
      value->m_meaning = new CFuzzyDiscreteSet(n, mu.data(), 0, 1);
    }
    rb.m_inputs = new double[2]();
  }

  CRuleBase rb;
};

// With x2 at 0 everywhere every tuple has w = 0: LLogInfFuz skips them all and LZadInfFuz takes
// min(0, R) = 0.
TEST(FuzzyInputInference, AnObservationThatIsZeroEverywhereGivesZeroEverywhere) {
  SmallRuleBase small;
  const std::vector<double> ones(5, 1.0), zeros(5, 0.0);
  CFuzzyDiscreteSet x1(5, ones.data(), 0, 1), x2(5, zeros.data(), 0, 1);
  for (FuzzyInputMethod method : {LLogInfFuz, LZadInfFuz})
    EXPECT_EQ(std::vector<double>(3, 0.0), infer(method, small.rb, {&x1, &x2}));
}

// Without antecedents there are no rules and one empty tuple of degree 1:
// what the crisp methods give without rules.
TEST(FuzzyInputInference, WithoutAntecedentsOneEmptyTupleIsEvaluated) {
  // The empty tuple has degree 1; with R at 1 the bounded sum gives 1 + 1 - 1 = 1, and with R at 0
  // the minimum gives 0.
  CRuleBase rb;
  addSuccedent(rb, "y", new CTriangSettings(0, 1), 4);
  sizeRuleBuffers(rb);
  rb.m_inputs = new double[1]();
  EXPECT_EQ(std::vector<double>(4, 1.0), infer(LLogInfFuz, rb, {}));
  EXPECT_EQ(std::vector<double>(4, 0.0), infer(LZadInfFuz, rb, {}));
}

TEST(FuzzyInputInference, RefusesObservationsItCannotRead) {
  SmallRuleBase small;
  const std::vector<double> five = {0, 0.5, 1, 0.5, 0};
  const std::vector<double> four = {0, 0.5, 1, 0.5};
  const std::vector<double> above = {0, 0.5, 1.5, 0.5, 0};
  const std::vector<double> nan = {0, std::numeric_limits<double>::quiet_NaN(), 1, 0.5, 0};
  CFuzzyDiscreteSet good(5, five.data(), 0, 1), shorter(4, four.data(), 0, 1);
  CFuzzyDiscreteSet tooHigh(5, above.data(), 0, 1), notANumber(5, nan.data(), 0, 1);
  // Degrees given as null, so the set has no degree array.
  CFuzzyDiscreteSet noDegrees(5, nullptr, 0, 1);
  const int32_t grid[] = {5, 5};
  const CInterval bounds[] = {{0, 1}, {0, 1}};
  CUniverse plane(bounds, 2);
  const std::vector<double> twentyFive(25, 0.5);
  // A 5 x 5 set over a plane, so it is two-dimensional.
  CFuzzyDiscreteSet twoDimensional(grid, twentyFive.data(), plane);
  struct Case {
    CFuzzyDiscreteSet* second;
    const char* message;
  };
  const Case cases[] = {
      {nullptr, "fuzzy input is missing (x2)"},
      {&shorter, "fuzzy input has fewer samples than the variable's discretization (x2)"},
      {&tooHigh, "fuzzy input has a degree outside [0, 1] (x2)"},
      {&notANumber, "fuzzy input has a degree outside [0, 1] (x2)"},
      {&noDegrees, "fuzzy input has no membership degrees (x2)"},
      {&twoDimensional, "fuzzy input is not one-dimensional (x2)"},
  };
  for (FuzzyInputMethod method : {LLogInfFuz, LZadInfFuz}) {
    for (const Case& c : cases) {
      CFuzzyDiscreteSet* inputs[] = {&good, c.second};
      // Every case breaks only the second observation, so each message names x2.
      EXPECT_EQ(c.message, refusal([&] { delete method(&small.rb, inputs); }, true));
    }
    // A null observation array is refused as a whole, with no variable named.
    EXPECT_EQ("fuzzy inputs are missing", refusal([&] { delete method(&small.rb, nullptr); }));
  }
}

TEST(FuzzyInputInference, RefusesRuleBasesTheCrispMethodsRefuse) {
  SmallRuleBase unchecked;
  // With m_inputs freed and set to null, both methods refuse with the unchecked-terms message.
  delete[] unchecked.rb.m_inputs;
  unchecked.rb.m_inputs = nullptr;
  CRuleBase noSuccedent;
  // An antecedent alone, with no succedent and no rules.
  addAntecedent(noSuccedent, "x", new CTriangSettings(0, 1), 5);
  const std::vector<double> five(5, 1.0);
  CFuzzyDiscreteSet x(5, five.data(), 0, 1);
  CFuzzyDiscreteSet* inputs[] = {&x, &x};
  for (FuzzyInputMethod method : {LLogInfFuz, LZadInfFuz}) {
    EXPECT_EQ("rule base terms have not been checked",
              refusal([&] { delete method(&unchecked.rb, inputs); }));
    EXPECT_EQ("rule base has no succedent variable", refusal([&] { delete method(&noSuccedent, inputs); }));
  }
}

// Two antecedents on grids of `first` and `second` samples and one succedent
// of 3 samples: one rule whose terms are 1 everywhere.
struct WideGrids {
  WideGrids(int first, int second) {
    addAntecedent(rb, "x1", new CTriangSettings(0, 1), first);
    addAntecedent(rb, "x2", new CTriangSettings(0, 1), second);
    addSuccedent(rb, "y", new CTriangSettings(0, 1), 3);
    addRule(rb, {"a", "b"}, {"c"});
    sizeRuleBuffers(rb);
    // Every term is 1 on every sample, so the one rule fires at every tuple.
    for (int v = 0; v < rb.m_values.m_nSize; ++v) {
      CFuzValue* value = static_cast<CFuzValue*>(valueAt(rb, v));
      const std::vector<double> ones(rb.variableAt(value->m_variable)->m_discretization, 1.0);
      value->m_meaning = new CFuzzyDiscreteSet(static_cast<int>(ones.size()), ones.data(), 0, 1);
    }
    rb.m_inputs = new double[2]();
  }
  CRuleBase rb;
};

// Work past the limit is refused before the walk: 4800060000 tuples of
// 39.5 units each (LLogInfFuz: 1 rule firing everywhere, 3 output samples,
// 2 inputs) or of 12.5 units each (LZadInfFuz: 1 rule, 2 inputs). Only
// tuples where every observation is above 0 count, so the same grids
// observed at two samples of the first input are walked.
TEST(FuzzyInputInference, RefusesMoreWorkThanTheLimitAtTheTuplesOfObservedSamples) {
  // 80001 x 60000 = 4800060000 tuples; times 39.5 units gives 189602370000 and times 12.5 gives
  // 60000750000, just past the limit. The messages show the averages as 40 and 13.
  WideGrids wide(80001, 60000);
  std::vector<double> atTwoSamples(80001, 0.0);
  // Only samples 7 and 9000 of x1 are above 0, so just 2 x 60000 = 120000 tuples count.
  atTwoSamples[7] = atTwoSamples[9000] = 0.5;
  const std::vector<double> everywhere(80001, 0.5);
  CFuzzyDiscreteSet x1Everywhere(80001, everywhere.data(), 0, 1), x1Twice(80001, atTwoSamples.data(), 0, 1);
  CFuzzyDiscreteSet x2(60000, everywhere.data(), 0, 1);
  CFuzzyDiscreteSet* tooMany[] = {&x1Everywhere, &x2};
  const std::string tuples =
      " work units, more than the limit of 60000000000 (4800060000 combinations of input samples whose "
      "degrees are above 0";
  const struct {
    FuzzyInputMethod method;
    std::string refusal;
  } cases[] = {
      {LLogInfFuz, "189602370000" + tuples +
                       " with 4800060000 rule firings, 40 units each on average for 1 rule, 3 output "
                       "samples and 2 inputs)"},
      {LZadInfFuz, "60000750000" + tuples + ", 13 units each on average for 1 rule and 2 inputs)"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ("fuzzy-input inference would need " + c.refusal,
              refusal([&] { delete c.method(&wide.rb, tooMany); }));
    // Each tuple gives w = 0.5 and a rule of degree 1: the bounded sum 0.5 + 1 - 1 and the minimum
    // min(0.5, 1) both give 0.5 at every output sample.
    EXPECT_EQ(std::vector<double>(3, 0.5), infer(c.method, wide.rb, {&x1Twice, &x2}));
  }
}

// ---------------------------------------------------------------------------
// Crisp-like observations: 1 at one grid sample of each antecedent, 0
// elsewhere, give what the crisp methods give at those grid points.

TEST(FuzzyInputInference, CrispLikeObservationsGiveTheCrispMethodsResults) {
  const struct {
    FuzzyInputMethod fuzzy;
    InferenceMethod crisp;
  } pairs[] = {{LLogInfFuz, LLogInfCrisp}, {LZadInfFuz, LZadInfCrisp}};
  for (unsigned seed = 1; seed <= 200; ++seed) {
    Random random(seed);
    CRuleBase rb;
    buildRuleBase(random, rb);
    std::vector<std::unique_ptr<CFuzzyDiscreteSet>> observations;
    std::vector<double> x;
    for (int i = 0; i < rb.m_antecedents.m_nSize; ++i) {
      const int n = rb.variableAt(i)->m_discretization;
      const CInterval& context = contextOf(rb, i);
      // Each observation is 1 at one random grid sample and 0 elsewhere, stored in any of the
      // three storages.
      const int sample = pick(random, 0, n - 1);
      std::vector<double> mu(n, 0.0);
      mu[sample] = 1;
      observations.push_back(storedSet(random, mu, context.low, context.high));
      // The crisp input is that sample's grid point: on [-1, 4] with n = 11, sample 4 gives -1 + 5
      // x 4 / 10 = 1.
      x.push_back(context.low + (context.high - context.low) * sample / (n - 1));
    }
    SCOPED_TRACE("seed " + std::to_string(seed));
    for (const auto& pair : pairs) {
      // The crisp result is owned here and deleted once its degrees are copied.
      CFuzzyDiscreteSet* crisp = pair.crisp(&rb, x.data());
      const std::vector<double> expected(crisp->m_membDeg, crisp->m_membDeg + crisp->m_totalMembNum);
      delete crisp;
      const std::vector<double> actual = infer(pair.fuzzy, rb, pointers(observations));
      ASSERT_EQ(expected.size(), actual.size());
      // Compared within 1e-12 per sample rather than exactly.
      for (size_t k = 0; k < expected.size(); ++k)
        EXPECT_NEAR(expected[k], actual[k], 1e-12) << "sample " << k;
    }
    // Stops at the first failing seed.
    if (HasFailure()) return;
  }
}

}  // namespace
