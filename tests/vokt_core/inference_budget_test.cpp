// The work limit's measure: where it takes the rules to fire, and the calls
// it admits and refuses.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "esyntax.h"
#include "fuzzyset.h"
#include "inference.h"
#include "inference_budget.h"
#include "lingset.h"
#include "rulebase.h"
#include "vokt_core/esyntax_refusal.h"
#include "vokt_core/rulebase_fixture.h"

namespace {

// Degrees of `samples` samples, `degree` from sample `first` to `last` and 0
// elsewhere.
std::vector<double> stretch(int samples, int first, int last, double degree = 0.5) {
  std::vector<double> degrees(samples, 0.0);
  for (int k = first; k <= last && k < samples; ++k) degrees[k] = degree;
  return degrees;
}

// A set of a class of its own: the measure cannot tell where it is above 0.
struct OwnClassSet : CFuzzyDiscreteSet {
  using CFuzzyDiscreteSet::CFuzzyDiscreteSet;
};

enum class SetClass { full, compressed, own };

CFuzzyDiscreteSet* newMeaning(const std::vector<double>& degrees, SetClass kind) {
  const int n = static_cast<int>(degrees.size());
  if (kind == SetClass::own) return new OwnClassSet(n, degrees.data(), 0, 1);
  CFuzzyDiscreteSet* full = new CFuzzyDiscreteSet(n, degrees.data(), 0, 1);
  if (kind == SetClass::full) return full;
  CFuzzyDiscreteSet* compressed = new CCompressedFuzzyDiscreteSet(*full);
  delete full;
  return compressed;
}

// One antecedent on [0, 1] with a grid of `grid`, one succedent on [0, 1]
// with `samples`, and `rules` rules of one antecedent term and one
// conclusion, whose meanings are given.
struct OneTermRules {
  OneTermRules(int grid, int samples, int rules) {
    addAntecedent(rb, "x", new CTriangSettings(0, 1), grid);
    addSuccedent(rb, "y", new CTriangSettings(0, 1), samples);
    for (int r = 0; r < rules; ++r) addRule(rb, {"t"}, {"c"});
    sizeRuleBuffers(rb);
    rb.m_inputs = new double[1]();
    rb.m_infMethod = LZadInfCrisp;
    const std::vector<double> conclusion(samples, 1.0);
    setMeaning(~0, new CFuzzyDiscreteSet(samples, conclusion.data(), 0, 1));
  }
  // The meaning of the term of variable `variable`.
  void setMeaning(int variable, CFuzzyDiscreteSet* meaning) {
    CFuzValue* value = static_cast<CFuzValue*>(valueAt(rb, rb.variableAt(variable)->m_ruleTerms.at(0)));
    delete value->m_meaning;
    value->m_meaning = meaning;
  }
  CRuleBase rb;
};

// The grid of the smoothed defuzzification around x on [0, 1] at the
// default resolution: a, a + s, ... (each the previous plus s) up to b.
std::vector<double> smoothingGrid(double x) {
  const double d = 0.1;
  const double a = x - d > 0 ? x - d : 0;
  const double b = x + d < 1 ? x + d : 1;
  std::vector<double> values;
  for (double g = a; g <= b; g += 2 * d * 0.999 / 80) values.push_back(g);
  return values;
}

// The smoothed defuzzification takes a rule to fire at every grid value
// where its term's meaning, read between the two samples around the value,
// may be above 0: at every value where it is, and at one more at either end
// at most, where the grid's rounding may put a value across. A meaning of a
// class that may read its degrees otherwise may be above 0 anywhere.
TEST(WorkMeasure, SmoothingCountsTheGridValuesWhereATermIsAbove0) {
  const struct {
    int first;
    int last;
  } stretches[] = {{5, 5}, {6, 6}, {4, 4}, {0, 0}, {0, 10}, {3, 7}, {10, 10}, {2, 3}, {7, 9}, {1, 0}};
  for (double x : {0.5, 0.37, 0.0, 1.0, 0.95}) {
    const std::vector<double> grid = smoothingGrid(x);
    for (const auto& s : stretches) {
      for (SetClass kind : {SetClass::full, SetClass::compressed, SetClass::own}) {
        SCOPED_TRACE(std::to_string(x) + " " + std::to_string(s.first) + ".." + std::to_string(s.last) + " " +
                     std::to_string(static_cast<int>(kind)));
        OneTermRules one(11, 5, 1);
        CFuzzyDiscreteSet* meaning = newMeaning(stretch(11, s.first, s.last), kind);
        one.setMeaning(0, meaning);
        size_t above0 = 0;
        for (double g : grid) above0 += meaning->membership(&g) > 0;
        const uint64_t counted = smoothingWork(&one.rb, &x).firings.approximate();
        if (kind == SetClass::own) {
          EXPECT_EQ(grid.size(), counted);
          continue;
        }
        EXPECT_LE(above0, counted);
        EXPECT_LE(counted, above0 + 2);
      }
    }
  }
}

// The fuzzy-input methods take a rule to fire at the tuples of observed
// samples (those where every observation is above 0) where each of its
// terms is above 0, read sample by sample: exactly there.
TEST(WorkMeasure, FuzzyInputCountsTheObservedSamplesWhereATermIsAbove0) {
  const struct {
    int first;
    int last;
  } stretches[] = {{5, 5}, {0, 20}, {0, 0}, {20, 20}, {3, 12}, {13, 19}, {1, 0}};
  const std::vector<std::vector<double>> observations = {
      stretch(21, 0, 20),
      stretch(21, 4, 6),
      stretch(21, 12, 14, 1.0),
      stretch(21, 0, -1),
      {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0}};
  for (const std::vector<double>& observed : observations) {
    CFuzzyDiscreteSet observation(21, observed.data(), 0, 1);
    CFuzzyDiscreteSet* inputs[] = {&observation};
    for (const auto& s : stretches) {
      for (SetClass kind : {SetClass::full, SetClass::compressed, SetClass::own}) {
        OneTermRules one(21, 3, 1);
        const std::vector<double> degrees = stretch(21, s.first, s.last);
        one.setMeaning(0, newMeaning(degrees, kind));
        size_t where = 0, anywhere = 0;
        for (int t = 0; t < 21; ++t) {
          anywhere += observed[t] > 0;
          where += observed[t] > 0 && (degrees[t] > 0 || kind == SetClass::own);
        }
        for (const WorkModel* model : {&implicationTupleModel, &conjunctionTupleModel}) {
          const GridWork work = fuzzyInputWork(&one.rb, inputs, *model);
          EXPECT_EQ(anywhere, work.points.approximate());
          EXPECT_EQ(where, work.firings.approximate()) << s.first << ".." << s.last;
        }
      }
    }
  }
}

// The measure follows the rules that fire: 1400 rules on an output of
// 100000 samples are refused where each fires at every grid point, and run
// where none fires near the input.
TEST(WorkMeasure, SmoothingCountsOnlyTheRulesThatCanFire) {
  OneTermRules rules(11, 100000, 1400);
  rules.rb.m_defuzzMethod = SmoothDeffuzLingExpr;
  const std::vector<double> near = stretch(11, 4, 6), far = stretch(11, 0, 1);
  rules.setMeaning(0, new CFuzzyDiscreteSet(11, near.data(), 0, 1));
  double x = 0.5;
  // 81 points of 100643 units, 113400 firings of 600032 units and a visit
  // each.
  EXPECT_EQ(
      "smoothing would need 68051894283 work units, more than the limit of 60000000000 (81 grid points "
      "around the inputs with 113400 rule firings, 840146843 units each on average for 1400 rules, 100000 "
      "output samples and 1 input)",
      refusal([&] { rules.rb.evaluate(&x); }));
  rules.setMeaning(0, new CFuzzyDiscreteSet(11, far.data(), 0, 1));
  EXPECT_EQ(0, smoothingWork(&rules.rb, &x).firings.approximate());
  EXPECT_EQ(0.5, rules.rb.evaluate(&x));
}

// A linguistic rule file: `inputs` inputs on <0,1> with grids of
// `inputSamples` and the rules `rules` (one line of terms each), one output
// on <0,1> with `samples`.
std::unique_ptr<CRuleBase> linguistic(const char* inference, int inputs, int inputSamples, int samples,
                                      const std::vector<std::string>& rules) {
  std::string text = "TypeOfDescription=linguistic\nInfMethod=" + std::string(inference) +
                     "\nDefuzzMethod=Smooth Deffuz Ling Expr\nUseFuzzyFilter=false\n"
                     "NumberOfAntecedentVariables=" +
                     std::to_string(inputs) +
                     "\nNumberOfSuccedentVariables=1\nNumberOfRules=" + std::to_string(rules.size()) + "\n";
  const auto variable = [](const std::string& block, const std::string& name, int grid) {
    return block + "\n name=" + name +
           "\n settings=linguistic\n context=<0,1>\n discretization=" + std::to_string(grid) + "\nEnd_" +
           block + "\n";
  };
  for (int i = 1; i <= inputs; ++i)
    text += variable("AntVariable" + std::to_string(i), "x" + std::to_string(i), inputSamples);
  text += variable("SucVariable1", "y", samples) + "RULES\n";
  for (const std::string& rule : rules) text += rule + "\n";
  const std::string path = "/tmp/inference_budget_test_" + std::to_string(getpid()) + ".rules";
  std::ofstream(path) << text + "END_RULES\n";
  std::unique_ptr<CRuleBase> rb(new CRuleBase);
  rb->load(path.c_str());
  std::remove(path.c_str());
  return rb;
}

// Every rule of `inputs` terms, each of `words`, concluding words[digit sum
// mod the words].
std::vector<std::string> everyCombination(const std::vector<std::string>& words, int inputs) {
  std::vector<std::string> rules;
  int count = 1;
  for (int i = 0; i < inputs; ++i) count *= static_cast<int>(words.size());
  for (int r = 0; r < count; ++r) {
    std::string rule;
    int sum = 0;
    for (int i = 0, rest = r; i < inputs; ++i, rest /= static_cast<int>(words.size())) {
      rule += "\"" + words[rest % words.size()] + "\" ";
      sum += rest % static_cast<int>(words.size());
    }
    rules.push_back(rule + "| \"" + words[sum % words.size()] + "\"");
  }
  return rules;
}

// An inference method this library does not know, as the block chain runs
// one: there the rule base holds another library's copy of it.
CFuzzyDiscreteSet* unknownMethod(CRuleBase* rb, const void* inputs) { return LLogInfCrisp(rb, inputs); }

// Observations that are above 0 at every sample of every input: a hump.
std::vector<std::unique_ptr<CFuzzyDiscreteSet>> humps(CRuleBase& rb) {
  std::vector<std::unique_ptr<CFuzzyDiscreteSet>> observations;
  for (int i = 0; i < rb.m_antecedents.m_nSize; ++i) {
    const int n = rb.variableAt(i)->m_discretization;
    std::vector<double> degrees(n);
    for (int t = 0; t < n; ++t) degrees[t] = 1 - 0.9 * std::abs(static_cast<double>(t) / (n - 1) - 0.5) / 0.5;
    observations.emplace_back(new CFuzzyDiscreteSet(n, degrees.data(), 0, 1));
  }
  return observations;
}

std::vector<CFuzzyDiscreteSet*> pointers(const std::vector<std::unique_ptr<CFuzzyDiscreteSet>>& sets) {
  std::vector<CFuzzyDiscreteSet*> result;
  for (const auto& set : sets) result.push_back(set.get());
  return result;
}

// The ordinary calls that ran before the limit counted every rule at every
// point, which it then refused, are admitted: smoothing of three inputs of
// 5 x 5 x 5 terms on 301 output samples, by every method, also as the block
// chain runs them; of four inputs and one rule on 301 samples, and of five
// at the low ends of their contexts on 11; LLogInfFuz on three inputs of
// 301 samples with 27 rules, and both fuzzy-input methods on two of 10001
// samples with one rule.
TEST(WorkMeasure, AdmitsTheOrdinaryCallsOfTheBuildsBeforeTheLimit) {
  const std::vector<std::string> five = {"ve sm", "sm", "me", "bi", "ve bi"};
  const struct {
    std::unique_ptr<CRuleBase> rb;
    double at;
  } smoothed[] = {
      {linguistic("Logical_Deduction", 3, 11, 301, everyCombination(five, 3)), 0.5},
      {linguistic("Fuzzy_Approximation-logical", 3, 11, 301, everyCombination(five, 3)), 0.5},
      {linguistic("Fuzzy_Approximation-functional", 3, 11, 301, everyCombination(five, 3)), 0.5},
      {linguistic("Fuzzy_Approximation-func_luk", 3, 11, 301, everyCombination(five, 3)), 0.5},
      {linguistic("Logical_Deduction", 4, 11, 301, {"\"me\" \"me\" \"me\" \"me\" | \"me\""}), 0.5},
      {linguistic("Logical_Deduction", 5, 11, 11, {"\"sm\" \"sm\" \"sm\" \"sm\" \"sm\" | \"me\""}), 0},
  };
  for (const auto& s : smoothed) {
    SCOPED_TRACE(std::to_string(s.rb->m_antecedents.m_nSize) + " inputs, " +
                 findInferenceRow(s.rb->m_infMethod)->shortId);
    const std::vector<double> x(s.rb->m_antecedents.m_nSize, s.at);
    EXPECT_EQ("", refusal([&] { requireLeastSmoothingWork(s.rb.get(), x.data()); }));
    EXPECT_FALSE(smoothingWork(s.rb.get(), x.data()).total > WORK_LIMIT);
    const InferenceMethod own = s.rb->m_infMethod;
    s.rb->m_infMethod = unknownMethod;
    EXPECT_FALSE(smoothingWork(s.rb.get(), x.data()).total > WORK_LIMIT);
    s.rb->m_infMethod = own;
  }
  const std::vector<std::string> three = {"sm", "me", "bi"};
  const std::unique_ptr<CRuleBase> threeInputs =
      linguistic("Logical_Deduction", 3, 301, 301, everyCombination(three, 3));
  const std::unique_ptr<CRuleBase> twoInputs =
      linguistic("Logical_Deduction", 2, 10001, 101, {"\"sm\" \"me\" | \"bi\""});
  for (CRuleBase* rb : {threeInputs.get(), twoInputs.get()}) {
    const auto observations = humps(*rb);
    for (const WorkModel* model : {&implicationTupleModel, &conjunctionTupleModel})
      EXPECT_FALSE(fuzzyInputWork(rb, pointers(observations).data(), *model).total > WORK_LIMIT);
  }
}

// LZadInfFuz on the two inputs of 10001 samples, the call that a build
// before the limit ran: the same degrees.
TEST(WorkMeasure, RunsTheFuzzyInputCallOfTheBuildBeforeTheLimitAsItDid) {
  const std::unique_ptr<CRuleBase> rb =
      linguistic("Logical_Deduction", 2, 10001, 101, {"\"sm\" \"me\" | \"bi\""});
  const auto observations = humps(*rb);
  std::unique_ptr<CFuzzyDiscreteSet> result(LZadInfFuz(rb.get(), pointers(observations).data()));
  double digest = 0;
  for (int k = 0; k < result->m_totalMembNum; ++k) digest += result->m_membDeg[k] * (k + 1);
  EXPECT_EQ(1874.9365749999997, digest);
}

}  // namespace
