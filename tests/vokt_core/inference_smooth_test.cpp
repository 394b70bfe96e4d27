#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "esyntax.h"
#include "fuzzyset.h"
#include "inference.h"
#include "lingset.h"
#include "rb_write.h"
#include "rulebase.h"
#include "vokt_core/esyntax_refusal.h"
#include "vokt_core/rulebase_fixture.h"

namespace {

std::unique_ptr<CRuleBase> loadExample(const char* name) {
  std::unique_ptr<CRuleBase> rb(new CRuleBase);
  rb->load((std::string(VOKT_EXAMPLES_DIR) + "/" + name).c_str());
  return rb;
}

// Every context of the rule base set to [low, high], terms checked again.
void fitContexts(CRuleBase& rb, double low, double high) {
  for (int i = 0; i < rb.m_antecedents.m_nSize; ++i) rb.variableAt(i)->context() = CInterval{low, high};
  rb.variableAt(~0)->context() = CInterval{low, high};
  checkTerms(&rb);
}

// The points every inference of the recording methods ran at.
std::vector<std::vector<double>> inferredAt;

void record(CRuleBase* rb, const void* inputs) {
  const double* x = static_cast<const double*>(inputs);
  inferredAt.emplace_back(x, x + rb->m_antecedents.m_nSize);
}

CFuzzyDiscreteSet* recordedDeduction(CRuleBase* rb, const void* inputs) {
  record(rb, inputs);
  return LLogInfPreCrisp(rb, inputs);
}

// Whatever the inputs: a "small"-like set whose kernel ends at sample 2, so
// the simple defuzzification gives the position of sample 2.
CFuzzyDiscreteSet* recordedSmallSet(CRuleBase* rb, const void* inputs) {
  record(rb, inputs);
  rb->setInputs(static_cast<const double*>(inputs));
  const CVariable& y = *rb->variableAt(~0);
  std::vector<double> degrees(y.m_discretization, 0.0);
  degrees[0] = degrees[1] = degrees[2] = 1;
  degrees[3] = 0.5;
  CFuzzyDiscreteSet* set =
      new CFuzzyDiscreteSet(y.m_discretization, degrees.data(), y.context().low, y.context().high);
  set->markTemporary();
  return set;
}

double positionOfSample2(const CRuleBase& rb) {
  const CVariable& y = *rb.variableAt(~0);
  return y.context().low + (y.context().high - y.context().low) * 2 / (y.m_discretization - 1);
}

// The half-width of a neighbourhood on [low, high], and the grid steps of
// the defuzzification and of the inference forms.
double halfWidth(double low, double high) { return (high - low) / 10.0; }
double smoothStep(double low, double high) { return 2 * halfWidth(low, high) * 0.999 / 80; }
double deductionStep(double low, double high) { return (halfWidth(low, high) + halfWidth(low, high)) / 10.0; }

// A neighbourhood's grid: a, a + s, ... (each the previous plus s) up to b,
// and the triangle (a, x, b) over it.
struct Axis {
  Axis(double x, double low, double high, double s) : x(x) {
    const double d = halfWidth(low, high);
    a = x - d > low ? x - d : low;
    b = x + d < high ? x + d : high;
    for (double g = a; g <= b; g += s) values.push_back(g);
  }
  double weight(double g) const {
    if (g < x) return (g - a) / (x - a);
    return b == x ? 1.0 : (b - g) / (b - x);
  }
  double x, a, b;
  std::vector<double> values;
};

// The smoothed value computed from its definition: the plain rule base's
// defuzzification at every grid point, weighted by the product of the
// triangles or, for the deduction forms, by the smallest of 1 and their
// degrees.
double smoothedByDefinition(CRuleBase& plain, const std::vector<Axis>& axes,
                            DefuzzificationMethod defuzz = SimpDefuzzLingExpression, bool smallest = false) {
  plain.m_defuzzMethod = defuzz;
  double total = 0, weighted = 0;
  std::vector<double> x(axes.size());
  std::vector<size_t> at(axes.size(), 0);
  for (bool done = false; !done;) {
    double w = 1;
    for (size_t k = 0; k < axes.size(); ++k) {
      x[k] = axes[k].values[at[k]];
      const double degree = axes[k].weight(x[k]);
      w = smallest ? std::min(w, degree) : w * degree;
    }
    std::vector<double> arguments = x;
    const double y = plain.evaluate(arguments.data());
    total += w;
    weighted += w * y;
    done = true;
    for (size_t k = 0; k < axes.size() && done; ++k)
      if (++at[k] < axes[k].values.size())
        done = false;
      else
        at[k] = 0;
  }
  return weighted / total;
}

double smoothOf(CRuleBase& rb, std::vector<double> inputs) {
  rb.setInputs(inputs.data());
  double out = 0;
  CFuzzyDiscreteSet unused(5, nullptr, 0, 1);
  SmoothDeffuzLingExpr(&rb, &unused, &out);
  return out;
}

// One antecedent on [0, 1]: 81 grid values from the triangle's left support
// in steps of 0.2 * 0.999 / 80, weighted by the triangle; a point of weight 0
// is not inferred, and the inputs are left at the last point.
TEST(SmoothDeffuzLingExpr, AveragesTheSimpleDefuzzificationOverTheGridAroundTheInput) {
  std::unique_ptr<CRuleBase> rb = loadExample("tank.rules");
  std::unique_ptr<CRuleBase> plain = loadExample("tank.rules");
  fitContexts(*rb, 0, 1);
  fitContexts(*plain, 0, 1);
  rb->m_infMethod = recordedDeduction;
  struct Case {
    double input;
    size_t gridValues;
    size_t inferred;  // the unclipped triangle's first value weighs 0
  };
  for (const Case& c : {Case{0.5, 81, 80}, Case{0.43, 81, 80}, Case{0, 41, 41}, Case{1, 41, 40}}) {
    SCOPED_TRACE(c.input);
    const Axis axis(c.input, 0, 1, smoothStep(0, 1));
    ASSERT_EQ(c.gridValues, axis.values.size());
    inferredAt.clear();
    const double y = smoothOf(*rb, {c.input});
    ASSERT_EQ(c.inferred, inferredAt.size());
    for (size_t i = 0; i < c.inferred; ++i)
      EXPECT_EQ(axis.values[i + c.gridValues - c.inferred], inferredAt[i][0]) << i;
    EXPECT_EQ(axis.values.back(), rb->m_inputs[0]);
    EXPECT_EQ(smoothedByDefinition(*plain, {axis}), y);
  }
  const Axis middle(0.5, 0, 1, smoothStep(0, 1));
  EXPECT_EQ(0.4, middle.values[0]);
  EXPECT_LT(middle.values.back(), 0.6);
}

// Two antecedents through CRuleBase::evaluate: 81 x 81 inferences with
// product weights, the inputs left at the last grid point.
TEST(SmoothDeffuzLingExpr, EvaluatesTwoAntecedentsOverTheProductGrid) {
  std::unique_ptr<CRuleBase> rb = loadExample("fan.rules");
  std::unique_ptr<CRuleBase> plain = loadExample("fan.rules");
  rb->m_defuzzMethod = SmoothDeffuzLingExpr;
  for (const std::vector<double>& x : {std::vector<double>{17, 62}, std::vector<double>{40, 3}}) {
    const std::vector<Axis> axes = {Axis(x[0], 0, 40, smoothStep(0, 40)),
                                    Axis(x[1], 0, 100, smoothStep(0, 100))};
    std::vector<double> arguments = x;
    const double y = rb->evaluate(arguments.data());
    EXPECT_EQ(smoothedByDefinition(*plain, axes), y) << x[0] << ", " << x[1];
    EXPECT_EQ(axes[0].values.back(), rb->m_inputs[0]);
    EXPECT_EQ(axes[1].values.back(), rb->m_inputs[1]);
  }
}

// A rule base of the given antecedents on [0, 1] without rules, and one
// succedent on [low, high] with 5 samples, for methods that read no rule.
struct NoRules {
  NoRules(int antecedents, double low, double high) {
    for (int i = 0; i < antecedents; ++i)
      addAntecedent(rb, ("x" + std::to_string(i)).c_str(), new CTriangSettings(0, 1));
    addSuccedent(rb, "y", new CTriangSettings(low, high), 5);
    sizeRuleBuffers(rb);
    rb.m_inputs = new double[antecedents]();
    rb.m_infMethod = recordedSmallSet;
  }
  CRuleBase rb;
};

TEST(SmoothDeffuzLingExpr, GivesTheValueEveryGridPointGives) {
  NoRules one(1, 2, 6);
  inferredAt.clear();
  EXPECT_DOUBLE_EQ(positionOfSample2(one.rb), smoothOf(one.rb, {0.7}));
  EXPECT_EQ(80u, inferredAt.size());
}

// Without antecedents, or over a context of zero width, the grid has one
// point: one inference of weight 1.
TEST(SmoothDeffuzLingExpr, InfersOnceWhereTheGridCannotAdvance) {
  NoRules none(0, 2, 6);
  inferredAt.clear();
  EXPECT_EQ(positionOfSample2(none.rb), smoothOf(none.rb, {}));
  EXPECT_EQ(1u, inferredAt.size());

  NoRules flat(2, 2, 6);
  flat.rb.variableAt(1)->context() = CInterval{0.25, 0.25};
  inferredAt.clear();
  EXPECT_DOUBLE_EQ(positionOfSample2(flat.rb), smoothOf(flat.rb, {0.5, 0.25}));
  EXPECT_EQ(80u, inferredAt.size());
  EXPECT_EQ(0.25, flat.rb.m_inputs[1]);
}

// A resolution that leaves one grid value per antecedent, the left support
// of weight 0: the value 0, although 0 lies outside the succedent's context.
TEST(SmoothDeffuzLingExpr, GivesZeroWhenTheWeightsSumToZero) {
  NoRules one(1, 2, 6);
  one.rb.m_smoothResolution = 1;
  inferredAt.clear();
  EXPECT_EQ(0, smoothOf(one.rb, {0.5}));
  ASSERT_EQ(1u, inferredAt.size());
  EXPECT_EQ(0.4, inferredAt[0][0]);
  EXPECT_EQ(0.4, one.rb.m_inputs[0]);
}

// The refusal of smoothing's work past the limit, for `points` grid points
// with `firings` rule firings, `each` units a point on average and the rule
// base's counts.
std::string overTheLimit(const std::string& work, const std::string& points, const std::string& firings,
                         const std::string& each, const std::string& counts) {
  return "smoothing would need " + work + " work units, more than the limit of 60000000000 (" + points +
         " grid points around the inputs with " + firings + ", " + each + " units each on average for " +
         counts + ")";
}

// Records the point and ends the call: a refusal that should come before
// any inference fails at the first one.
CFuzzyDiscreteSet* stoppingAtFirstInference(CRuleBase* rb, const void* inputs) {
  record(rb, inputs);
  throw new ESyntax("inferred", 0, nullptr);
}

// A grid whose work passes the limit is refused before anything is inferred
// or stored, with the exact counts however large; a grid of work at the
// limit or below is inferred. Without rules, with 5 output samples and a
// method of its own, a point takes 202.5 units and 24 per input. Inputs at 0
// cut the neighbourhood in half: 41 values per axis at the default
// resolution, 119 at resolution 297 and 120 at 298, the first of weight 1.
// The grid's size comes from the neighbourhood and the step, not from
// counting its values, so that a refusal comes at once however large the
// resolution. The refusal of the least work, as if no rule fired, refuses
// these grids alike.
TEST(SmoothDeffuzLingExpr, RefusesMoreWorkThanTheLimitBeforeInferring) {
  const auto valuesPerAxis = [](double x, int resolution) {
    return Axis(x, 0, 1, 2 * halfWidth(0, 1) * 0.999 / (8.0 * resolution / 10.0)).values.size();
  };
  ASSERT_EQ(81u, valuesPerAxis(0.5, 100));
  ASSERT_EQ(41u, valuesPerAxis(0, 100));
  ASSERT_EQ(119u, valuesPerAxis(0, 297));
  ASSERT_EQ(120u, valuesPerAxis(0, 298));
  struct Case {
    int antecedents;
    double input;
    int resolution;
    std::string refusal;
  };
  const std::string noRules = "0 rule firings";
  const Case cases[] = {
      {5, 0.5, 100,
       overTheLimit("1124487969323", "3486784401", noRules, "323", "0 rules, 5 output samples and 5 inputs")},
      {6, 0, 100,
       overTheLimit("1645911119507", "4750104241", noRules, "347", "0 rules, 5 output samples and 6 inputs")},
      // 41^13, past 64 bits
      {13, 0, 100,
       overTheLimit("475965546141074512285655", "925103102315013629321", noRules, "515",
                    "0 rules, 5 output samples and 13 inputs")},
      {4, 0, 298,
       overTheLimit("61896960000", "207360000", noRules, "299", "0 rules, 5 output samples and 4 inputs")},
      {4, 0, 297, "inferred"},  // 119^4 x 298.5 = 59859375418.5 units
      // 1719706625 values per axis
      {8, 0.5, INT_MAX,
       overTheLimit("30177407145314305791209147272799474340272485513088307408637672662734985351563",
                    "76495328631975426593686051388591823422743942998956419286787509918212890625", noRules,
                    "395", "0 rules, 5 output samples and 8 inputs")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.antecedents);
    NoRules rules(c.antecedents, 2, 6);
    rules.rb.m_smoothResolution = c.resolution;
    rules.rb.m_infMethod = stoppingAtFirstInference;
    rules.rb.m_defuzzMethod = SmoothDeffuzLingExpr;
    rules.rb.m_inputs[0] = 0.25;
    std::vector<double> x(c.antecedents, c.input);
    inferredAt.clear();
    // The refusal of the least work, without an inference.
    EXPECT_EQ(c.refusal == "inferred" ? "" : c.refusal,
              refusal([&] { requireLeastSmoothingWork(&rules.rb, x.data()); }));
    EXPECT_TRUE(inferredAt.empty());
    ASSERT_EQ(c.refusal, refusal([&] { rules.rb.evaluate(x.data()); }));
    EXPECT_EQ(c.refusal == "inferred" ? 1u : 0u, inferredAt.size());
    EXPECT_EQ(0.25, rules.rb.m_inputs[0]);
  }
}

// Only the first output is written, even with two succedent variables.
TEST(SmoothDeffuzLingExpr, WritesTheFirstOutputOnly) {
  NoRules two(1, 2, 6);
  addSuccedent(two.rb, "z", new CTriangSettings(0, 1), 5);
  std::vector<CFuzzyDiscreteSet> results;
  results.reserve(2);
  results.emplace_back(5, nullptr, 2, 6);
  results.emplace_back(5, nullptr, 0, 1);
  double out[2] = {0, -7};
  two.rb.setInputs(std::vector<double>{0.3}.data());
  EXPECT_EQ(out, SmoothDeffuzLingExpr(&two.rb, results.data(), out));
  EXPECT_DOUBLE_EQ(positionOfSample2(two.rb), out[0]);
  EXPECT_EQ(-7, out[1]);
}

// A result set counting its destructions.
int destroyed = 0;
struct CountedSet : CFuzzyDiscreteSet {
  CountedSet() : CFuzzyDiscreteSet(5, nullptr, 0, 1) { markTemporary(); }
  ~CountedSet() override { ++destroyed; }
};

TEST(SmoothDeffuzLingExpr, ReleasesATemporaryResultItNeverReadsAndRefusesWhatItCannotSmooth) {
  NoRules one(1, 0, 1);
  one.rb.setInputs(std::vector<double>{0.5}.data());
  destroyed = 0;
  double out = 0;
  SmoothDeffuzLingExpr(&one.rb, new CountedSet, &out);
  EXPECT_EQ(1, destroyed);

  const std::string needsSetMethod =
      "defuzzification method SmoothDeffuzLingExpr needs an inference method that infers a fuzzy set "
      "from crisp inputs, not ";
  struct Case {
    InferenceMethod method;
    double input;
    std::string text;
  };
  const Case cases[] = {
      {ruleFileInferenceTable[5].method, 0.5, needsSetMethod + "LLinCInfCrisp"},
      {inferenceMethodTable[2].method, 0.5, needsSetMethod + "LLogInfFuz"},
      {nullptr, 0.5, "no inference method chosen"},
      {recordedSmallSet, 1.5, "smoothing needs every input inside its context; input 1 lies outside"},
      {recordedSmallSet, NAN, "smoothing needs every input inside its context; input 1 lies outside"},
  };
  for (const Case& c : cases) {
    one.rb.m_infMethod = c.method;
    one.rb.m_inputs[0] = c.input;
    destroyed = 0;
    EXPECT_EQ(c.text, refusal([&] { SmoothDeffuzLingExpr(&one.rb, new CountedSet, &out); }));
    EXPECT_EQ(1, destroyed) << c.text;
  }
}

// One rule that fires fully at every input, its consequent given degree by
// degree on the succedent's 5 samples over [low, high]; the antecedents
// are on [0, 1].
struct FullyFiredRule {
  FullyFiredRule(int antecedents, std::vector<double> consequent, double low, double high) {
    for (int i = 0; i < antecedents; ++i)
      addAntecedent(rb, ("x" + std::to_string(i)).c_str(), new CTriangSettings(0, 1), 2);
    addSuccedent(rb, "y", new CTriangSettings(low, high), 5);
    if (antecedents == 1)
      addRule(rb, {"all"}, {"c"});
    else
      addRule(rb, {"all", "all"}, {"c"});
    sizeRuleBuffers(rb);
    const std::vector<double> everywhere = {1, 1};
    for (int i = 0; i < antecedents; ++i) setMeaning(rb.variableAt(i)->m_ruleTerms.at(0), everywhere, 0, 1);
    setMeaning(rb.variableAt(~0)->m_ruleTerms.at(0), consequent, low, high);
    rb.m_inputs = new double[antecedents]();
  }
  void setMeaning(int value, const std::vector<double>& degrees, double low, double high) {
    static_cast<CFuzValue*>(valueAt(rb, value))->m_meaning =
        new CFuzzyDiscreteSet(static_cast<int>(degrees.size()), degrees.data(), low, high);
  }
  CRuleBase rb;
};

std::vector<double> degreesOf(CFuzzyDiscreteSet* set) {
  EXPECT_FALSE(set->isTemporary());
  std::vector<double> degrees(set->m_membDeg, set->m_membDeg + set->m_totalMembNum);
  delete set;
  return degrees;
}

const std::vector<double> spikeAt3 = {0, 0, 0, 1, 0};
const std::vector<double> spikeAt4 = {0, 0, 0, 0, 1};

// The value v marks sample (v - low) * n / (high - low), truncated and cut
// to the samples: 0.75 marks sample 3 (3.75), the upper bound 1 marks the
// last sample (5 lies past it).
TEST(SmoothLogicalDeduction, MarksTheSampleOfTheSmoothedValue) {
  FullyFiredRule one(1, spikeAt3, 0, 1);
  EXPECT_EQ(spikeAt3, degreesOf(SmoothLogicalDeduction(&one.rb, std::vector<double>{0.5}.data())));
  FullyFiredRule two(2, spikeAt4, 0, 1);
  EXPECT_EQ(spikeAt4, degreesOf(SmoothLogicalDeduction(&two.rb, std::vector<double>{0.5, 0.96}.data())));
  // Steps of 0.02 from 0.4 to 0.6 and from 0.86 to 1: the last point
  // inferred (rounding leaves 0.6 out, 1 in).
  const Axis first(0.5, 0, 1, deductionStep(0, 1));
  const Axis second(0.96, 0, 1, deductionStep(0, 1));
  EXPECT_EQ(10u, first.values.size());
  EXPECT_EQ(8u, second.values.size());
  EXPECT_EQ(first.values.back(), two.rb.m_inputs[0]);
  EXPECT_EQ(1.0, two.rb.m_inputs[1]);
  EXPECT_EQ(1, two.rb.m_firedCount);
  EXPECT_EQ("smoothing needs every input inside its context; input 2 lies outside", refusal([&] {
              SmoothLogicalDeduction(&two.rb, std::vector<double>{0.5, 1.5}.data());
            }));
}

// The deduction form against its definition on two antecedents whose
// deduction changes over the grid: the value, read from the sample it marks
// on a fine succedent grid, is the mean of DefuzVOKT weighted by the
// smallest triangle degree, not by their product.
TEST(SmoothLogicalDeduction, AveragesDefuzVOKTWeightedByTheSmallestDegree) {
  std::unique_ptr<CRuleBase> rb = loadExample("fan.rules");
  std::unique_ptr<CRuleBase> plain = loadExample("fan.rules");
  for (CRuleBase* base : {rb.get(), plain.get()}) {
    base->variableAt(~0)->m_discretization = 100000;
    checkTerms(base);
  }
  plain->m_infMethod = LLogInfPreCrisp;
  int productDiffers = 0;
  for (const std::vector<double>& x : {std::vector<double>{17, 62}, std::vector<double>{4, 90},
                                       std::vector<double>{33, 20}, std::vector<double>{40, 0}}) {
    SCOPED_TRACE(std::to_string(x[0]) + ", " + std::to_string(x[1]));
    const std::vector<Axis> axes = {Axis(x[0], 0, 40, deductionStep(0, 40)),
                                    Axis(x[1], 0, 100, deductionStep(0, 100))};
    auto markedSample = [](double v) { return static_cast<int>((v - 0) * 100000 / (10 - 0)); };
    const int expected = markedSample(smoothedByDefinition(*plain, axes, DefuzVOKT, true));
    productDiffers += expected != markedSample(smoothedByDefinition(*plain, axes, DefuzVOKT));
    std::vector<double> degrees = degreesOf(SmoothLogicalDeduction(rb.get(), x.data()));
    ASSERT_EQ(1.0, degrees.at(expected));
    EXPECT_EQ(1, std::count(degrees.begin(), degrees.end(), 1.0));
    EXPECT_EQ(axes[0].values.back(), rb->m_inputs[0]);
    EXPECT_EQ(axes[1].values.back(), rb->m_inputs[1]);
  }
  EXPECT_GT(productDiffers, 0);
}

// The single form's grid lies on the succedent's context ([0, 10]: 0 to 1.5
// around 0.5); the antecedent on [0, 1] infers each value clamped to it, and
// the caller's input holds the last one.
TEST(SmoothLogicalDeductionSingle, VariesTheFirstInputOverTheSuccedentsContext) {
  FullyFiredRule rule(2, spikeAt3, 0, 10);
  std::vector<double> x = {0.5, 0.3};
  EXPECT_EQ(spikeAt3, degreesOf(SmoothLogicalDeductionSingle(&rule.rb, x.data())));
  EXPECT_EQ(1.0, x[0]);
  EXPECT_EQ(0.3, x[1]);
  EXPECT_EQ(1.0, rule.rb.m_inputs[0]);
  EXPECT_EQ(1, rule.rb.m_firedCount);
}

// An input more than a tenth of the succedent's context above it leaves no
// grid: the value 0, below the context [5, 10], marks sample 0; nothing is
// inferred.
TEST(SmoothLogicalDeductionSingle, MarksTheFirstSampleWhenNoGridPointRemains) {
  FullyFiredRule rule(1, spikeAt3, 5, 10);
  std::vector<double> x = {20};
  EXPECT_EQ((std::vector<double>{1, 0, 0, 0, 0}),
            degreesOf(SmoothLogicalDeductionSingle(&rule.rb, x.data())));
  EXPECT_EQ(20, x[0]);
  EXPECT_EQ(20, rule.rb.m_inputs[0]);
  EXPECT_EQ(-1, rule.rb.m_firedCount);
}

TEST(SmoothLogicalDeduction, RefusesWhatItCannotRunOn) {
  FullyFiredRule flat(1, spikeAt3, 0, 1);
  flat.rb.variableAt(~0)->context() = CInterval{1, 1};
  std::vector<double> x = {0.5};
  const char* zeroWidth = "smoothed deduction needs a succedent context of non-zero width";
  EXPECT_EQ(zeroWidth, refusal([&] { SmoothLogicalDeduction(&flat.rb, x.data()); }));
  EXPECT_EQ(zeroWidth, refusal([&] { SmoothLogicalDeductionSingle(&flat.rb, x.data()); }));

  NoRules none(0, 0, 1);
  EXPECT_EQ("smoothed deduction of one input needs an antecedent variable",
            refusal([&] { SmoothLogicalDeductionSingle(&none.rb, x.data()); }));
  CRuleBase unchecked;
  addAntecedent(unchecked, "x", new CTriangSettings(0, 1));
  addSuccedent(unchecked, "y", new CTriangSettings(0, 1));
  EXPECT_EQ("rule base terms have not been checked",
            refusal([&] { SmoothLogicalDeduction(&unchecked, x.data()); }));
}

// The deduction form's grid, 6 values per axis for inputs at 0, under the
// same limit, with one rule that fires everywhere; nothing is inferred, or
// the inputs would hold a grid point.
TEST(SmoothLogicalDeduction, RefusesMoreWorkThanTheLimitBeforeInferring) {
  ASSERT_EQ(6u, Axis(0, 0, 1, deductionStep(0, 1)).values.size());
  NoRules deduction(11, 0, 1);
  for (int i = 0; i < 11; ++i)
    deduction.rb.variableAt(i)->m_ruleTerms.setAtGrowing(0, deduction.rb.internValue("a", i));
  deduction.rb.variableAt(~0)->m_ruleTerms.setAtGrowing(0, deduction.rb.internValue("a", ~0));
  sizeRuleBuffers(deduction.rb);
  for (int v = 0; v < deduction.rb.m_values.m_nSize; ++v) {
    CFuzValue* value = static_cast<CFuzValue*>(valueAt(deduction.rb, v));
    const std::vector<double> ones(deduction.rb.variableAt(value->m_variable)->m_discretization, 1.0);
    value->m_meaning = new CFuzzyDiscreteSet(static_cast<int>(ones.size()), ones.data(), 0, 1);
  }
  deduction.rb.m_inputs[0] = 0.25;
  const std::vector<double> x(11, 0.0);
  // 6^11 points of 502.75 units, 59.5 more for the rule firing there and 11
  // for visiting it.
  EXPECT_EQ(overTheLimit("207973412352", "362797056", "362797056 rule firings", "574",
                         "1 rule, 5 output samples and 11 inputs"),
            refusal([&] { delete SmoothLogicalDeduction(&deduction.rb, x.data()); }));
  EXPECT_EQ(0.25, deduction.rb.m_inputs[0]);
}

}  // namespace
