#include "rb_write.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "esyntax.h"
#include "esyntax_refusal.h"
#include "fuzzyset.h"
#include "inference.h"
#include "lingset.h"
#include "rulebase.h"
#include "rulebase_fixture.h"
#include "user_term.h"

namespace {

struct FailedCells {
  std::vector<int> ant;
  std::vector<int> suc;
};

// Runs the term check expecting ESyntaxRB*; returns its masks and releases it.
FailedCells checkExpectingFailure(CRuleBase& rb) {
  FailedCells cells;
  try {
    checkTerms(&rb);
    ADD_FAILURE() << "the term check passed";
  } catch (ESyntaxRB* e) {
    EXPECT_EQ(&rb, e->m_ruleBase);
    cells.ant.assign(e->errAnt, e->errAnt + rb.ruleCount() * rb.m_antecedents.m_nSize);
    cells.suc.assign(e->errSuc, e->errSuc + rb.ruleCount() * rb.m_succedents.m_nSize);
    releaseESyntaxRB(e);
  }
  return cells;
}

const CFuzzySet* meaningAt(CRuleBase& rb, int index) {
  return static_cast<CFuzValue*>(valueAt(rb, index))->m_meaning;
}

std::vector<double> degreesOf(const CFuzzySet* meaning) {
  const CFuzzyDiscreteSet* set = static_cast<const CFuzzyDiscreteSet*>(meaning);
  std::vector<double> degrees;
  for (int32_t i = 0; i < set->m_totalMembNum; ++i) degrees.push_back(set->membDegAt(&i));
  return degrees;
}

// Fills the buffers that only a successful check may renew with a marker.
void markBuffers(CRuleBase& rb) {
  sizeRuleBuffers(rb);
  for (int r = 0; r < rb.ruleCount(); ++r) rb.m_ruleSpecificity[r] = 999;
  delete[] rb.m_inputs;
  rb.m_inputs = new double[rb.m_antecedents.m_nSize];
  std::fill_n(rb.m_inputs, rb.m_antecedents.m_nSize, 999);
}

// Replaces the rules by the rows, expecting the term check to fail.
void setRowsExpectingFailure(CRuleBase& rb, const std::vector<std::vector<std::string>>& terms) {
  RuleRowList rows;
  for (const std::vector<std::string>& row : terms) rows.add(RuleRow{row});
  try {
    rb.setRuleRows(rows);
    ADD_FAILURE() << "the term check passed";
  } catch (ESyntaxRB* e) {
    releaseESyntaxRB(e);
  }
}

}  // namespace

TEST(TermCheck, RenewsMeaningsSpecificitiesAndInputsWhenEveryTermParses) {
  CRuleBase rb;
  addAntecedent(rb, "a", new CLinguisticSettings(0, 1));
  addAntecedent(rb, "b", new CLinguisticSettings(0, 1));
  addAntecedent(rb, "t", new CTriangSettings(0, 10));
  addSuccedent(rb, "y", new CLinguisticSettings(0, 1));
  addRule(rb, {"ignor", "sm", "sm"}, {"bi"});
  addRule(rb, {"ve sm", "bi", "me"}, {"sm"});
  addRule(rb, {"sm", "sm", "bi"}, {"me"});
  markBuffers(rb);

  checkTerms(&rb);

  for (int i = 0; i < rb.m_values.m_nSize; ++i)
    EXPECT_NE(nullptr, meaningAt(rb, i)) << valueAt(rb, i)->m_text;
  // "ignor" has rank 0; ve sm 18 + bi 19; sm 19 + sm 19; the triangular antecedent adds nothing
  EXPECT_EQ(0, rb.m_ruleSpecificity[0]);
  EXPECT_EQ(37, rb.m_ruleSpecificity[1]);
  EXPECT_EQ(38, rb.m_ruleSpecificity[2]);
  ASSERT_NE(nullptr, rb.m_inputs);
  for (int i = 0; i < 3; ++i) rb.m_inputs[i] = i;  // one double per antecedent

  double* previous = rb.m_inputs;
  checkTerms(&rb);
  EXPECT_NE(previous, rb.m_inputs);
}

TEST(TermCheck, MarksEveryCellOfAFailedValueAfterTryingAllValues) {
  CRuleBase rb;
  addAntecedent(rb, "a", new CTriangSettings(0, 10));
  addAntecedent(rb, "b", new CTriangSettings(0, 10));
  addSuccedent(rb, "y", new CTriangSettings(0, 10));
  addRule(rb, {"xyz", "sm"}, {"bi"});
  addRule(rb, {"xyz", "me"}, {"sm"});
  addRule(rb, {"sm", "me"}, {"bi"});
  markBuffers(rb);

  FailedCells cells = checkExpectingFailure(rb);
  EXPECT_EQ((std::vector<int>{1, 0, 1, 0, 0, 0}), cells.ant);
  EXPECT_EQ((std::vector<int>{0, 0, 0}), cells.suc);
  EXPECT_EQ(nullptr, meaningAt(rb, 0));
  EXPECT_NE(nullptr, meaningAt(rb, rb.m_values.m_nSize - 1));  // the last value was tried too
  ASSERT_NE(nullptr, rb.m_inputs);
  EXPECT_EQ(999, rb.m_inputs[1]);
  EXPECT_EQ(999, rb.m_ruleSpecificity[2]);
}

TEST(TermCheck, AValueFailingOnlyInSuccedentColumnsMarksOnlySuccedentCells) {
  CRuleBase rb;
  CSettings* shared = new CTriangSettings(0, 10);
  addAntecedent(rb, "a", new CTriangSettings(0, 10));
  addSuccedent(rb, "y", shared);
  addSuccedent(rb, "alias", shared);
  addRule(rb, {"sm"}, {"oops", "sm"});
  addRule(rb, {"me"}, {"bi", "oops"});

  FailedCells cells = checkExpectingFailure(rb);
  EXPECT_EQ((std::vector<int>{0, 0}), cells.ant);
  EXPECT_EQ((std::vector<int>{1, 0, 0, 1}), cells.suc);
}

TEST(TermCheck, AnEmptyValueTableOnlyRenewsTheInputBuffer) {
  CRuleBase rb;
  addAntecedent(rb, "a", new CTriangSettings(0, 10));
  addAntecedent(rb, "b", new CTriangSettings(0, 10));
  checkTerms(&rb);
  ASSERT_NE(nullptr, rb.m_inputs);
  rb.m_inputs[1] = 1;
  EXPECT_EQ(nullptr, rb.m_ruleSpecificity);
}

TEST(TermCheck, MeaningsFollowTheContextsAndRecoverAfterAFailedCheck) {
  CRuleBase rb;
  CTriangSettings* settings = new CTriangSettings(0, 10);
  addAntecedent(rb, "a", settings, 11);
  addRule(rb, {"about 4"}, {});
  addRule(rb, {"sm"}, {});
  checkTerms(&rb);
  ASSERT_NE(nullptr, meaningAt(rb, 0));
  EXPECT_EQ(10, meaningAt(rb, 1)->getUnivHigh());

  settings->context().high = 3.9;  // "about 4" now lies outside
  FailedCells cells = checkExpectingFailure(rb);
  EXPECT_EQ((std::vector<int>{1, 0}), cells.ant);
  EXPECT_EQ(nullptr, meaningAt(rb, 0));
  EXPECT_EQ(3.9, meaningAt(rb, 1)->getUnivHigh());

  settings->context().high = 20;
  checkTerms(&rb);
  ASSERT_NE(nullptr, meaningAt(rb, 0));
  EXPECT_EQ(20, meaningAt(rb, 0)->getUnivHigh());
  EXPECT_EQ(20, meaningAt(rb, 1)->getUnivHigh());
}

// A changed context spreads every term over it: the scale's terms, the
// user terms and the triangles that triangular settings made keep their
// place relative to the context (their sets stay on the universe they were
// made on). The symmetry flag stays as the settings were made.
TEST(TermCheck, TermsKeepTheirPlaceRelativeToAChangedContext) {
  CRuleBase rb;
  CLinguisticSettings* humidity = new CLinguisticSettings(0, 100);
  addUserTerm(*humidity, "muggy", new CFuzzyTrapezoidSet(60, 80, 100, 100, 0, 100));
  CTriangSettings* temperature = new CTriangSettings(0, 40);
  CLinguisticSettings* error = new CLinguisticSettings(-10, 10);
  addAntecedent(rb, "humidity", humidity, 11);
  addAntecedent(rb, "temperature", temperature, 11);
  addAntecedent(rb, "error", error, 11);
  addRule(rb, {"muggy", "sm", "sm"}, {});
  checkTerms(&rb);
  const std::vector<double> muggy = degreesOf(meaningAt(rb, 0)), small = degreesOf(meaningAt(rb, 1));

  humidity->context() = {0, 1};       // a fraction in place of percent
  temperature->context() = {10, 50};  // a context on which no triangles are made
  error->context() = {-10, 30};
  checkTerms(&rb);
  EXPECT_EQ(muggy, degreesOf(meaningAt(rb, 0)));
  EXPECT_EQ(small, degreesOf(meaningAt(rb, 1)));
  EXPECT_EQ(1, meaningAt(rb, 0)->getUnivHigh());
  EXPECT_EQ(50, meaningAt(rb, 1)->getUnivHigh());
  EXPECT_EQ(1, error->m_symmetric);
  const CFuzzySet* muggySet = static_cast<const CFuzzySet*>(namedItemAt(humidity->m_userTerms, 0)->m_item);
  EXPECT_EQ(100, muggySet->getUnivHigh());
}

// A context wider than a file can hold is the writer's refusal, not the
// check's: its terms are derived and evaluate as on a narrow one.
TEST(TermCheck, DerivesTermsOnAContextTooWideForAFile) {
  auto rule = [](double half) {
    std::unique_ptr<CRuleBase> rb(new CRuleBase);
    addAntecedent(*rb, "x", new CLinguisticSettings(-half, half), 101);
    addSuccedent(*rb, "y", new CLinguisticSettings(0, 1), 101);
    addRule(*rb, {"ze"}, {"sm"});
    addRule(*rb, {"+bi"}, {"bi"});
    sizeRuleBuffers(*rb);
    rb->m_infMethod = LZadInfCrisp;
    rb->m_defuzzMethod = SimpleCOG;
    checkTerms(rb.get());
    return rb;
  };
  std::unique_ptr<CRuleBase> wide = rule(1e304), narrow = rule(1);
  for (double share : {0.0, 0.5, 1.0}) {
    double atWide = share * 1e304, atNarrow = share;
    EXPECT_NEAR(narrow->evaluate(&atNarrow), wide->evaluate(&atWide), 1e-9) << share;
  }
  try {
    saveRuleBase(wide.get(), "/dev/null");
    ADD_FAILURE() << "written";
  } catch (ESyntax* e) {
    EXPECT_STREQ("value does not read back: context of variable 'x'", e->message);
    delete e;
  }
}

// Inputs that touch no broken term are refused too, until a check succeeds.
TEST(TermCheck, AFailedCheckRefusesEveryInferenceUntilACheckSucceeds) {
  CRuleBase rb(0);  // "me" -> "me" over [0, 1], checked
  char* cells[] = {const_cast<char*>(""), const_cast<char*>("me"), const_cast<char*>("no such term")};
  rb.setRules(cells, 1);
  checkExpectingFailure(rb);
  double x = 0;  // "me" has degree 0 there: the broken consequent is never read
  EXPECT_EQ(refusal([&] { rb.evaluate(&x); }), "rule base terms have not been checked");
  cells[2] = const_cast<char*>("bi");
  rb.setRules(cells, 1);
  checkTerms(&rb);
  EXPECT_EQ(rb.evaluate(&x), 0.5);
}

// After a failed check the input buffer is still there: setInputs stores
// the inputs in it, while every inference refuses until a check succeeds.
TEST(TermCheck, AFailedCheckKeepsTheInputBufferForSetInputs) {
  const char* names[] = {"x", "y"};
  const int roles[] = {0, 1};
  const CUniverse contexts(0, 1, 2);
  CRuleBase rb(1, 1, names, roles, &contexts, 11);
  setRowsExpectingFailure(rb, {{"sm", "sm"}, {"bi", "very nothing"}});
  ASSERT_NE(nullptr, rb.m_inputs);
  const double x[] = {0.25};
  rb.setInputs(x);
  EXPECT_EQ(0.25, rb.m_inputs[0]);
  for (int row = 0; row < inferenceMethodCount; ++row) {
    const InferenceTableEntry& entry = inferenceMethodTable[row];
    if (entry.contract != CrispInputsSetResult) continue;
    EXPECT_EQ("rule base terms have not been checked", refusal([&] { delete entry.method(&rb, x); }))
        << entry.shortId;
  }
  double y = 0.25;
  EXPECT_EQ("rule base terms have not been checked", refusal([&] { rb.evaluate(&y); }));

  rb.setRuleRows(RuleRowList{{RuleRow{{"sm", "sm"}}, RuleRow{{"bi", "bi"}}}});
  rb.setInputs(x);
  EXPECT_GT(rb.evaluate(&y), 0);

  // Takagi-Sugeno inference, whose consequents are numbers.
  CRuleBase linear(1);  // "me" -> "0.5" over [0, 1], checked
  setRowsExpectingFailure(linear, {{"me", "0.5"}, {"very nothing", "1"}});
  ASSERT_NE(nullptr, linear.m_inputs);
  linear.setInputs(x);
  EXPECT_EQ("rule base terms have not been checked", refusal([&] { LLinCInfCrisp(&linear, x); }));
}

namespace {

struct CountingValue : CValue {
  int calls = 0;
  CountingValue(char* text, int variable) : CValue(text, variable) {}
  void computeMeaning(CRuleBase*) override { ++calls; }
};

}  // namespace

TEST(TermCheck, ComputesEachSharedValueOncePerCheck) {
  CRuleBase rb;
  addAntecedent(rb, "a", new CTriangSettings(0, 10));
  addAntecedent(rb, "alias", rb.variableAt(0)->m_settings);
  for (int r = 0; r < 3; ++r) addRule(rb, {"sm", "sm"}, {});
  ASSERT_EQ(1, rb.m_values.m_nSize);
  CountingValue* counted = new CountingValue(strdup("sm"), 0);
  counted->m_refCount = valueAt(rb, 0)->m_refCount;
  delete valueAt(rb, 0);
  rb.m_values.at(0) = counted;

  checkTerms(&rb);
  EXPECT_EQ(1, counted->calls);
  checkTerms(&rb);
  EXPECT_EQ(2, counted->calls);
}

TEST(TermCheck, OtherErrorsPassThroughUnchanged) {
  CRuleBase rb;
  addAntecedent(rb, "a", new CLinguisticSettings(0, 1));
  addRule(rb, {"xyz"}, {});  // fails first, so the masks exist
  addRule(rb, {"-sm"}, {});  // a signed term on a context starting at 0
  try {
    checkTerms(&rb);
    FAIL();
  } catch (int e) {
    EXPECT_EQ(1, e);
  }
  EXPECT_EQ(nullptr, rb.m_inputs);
}

TEST(TermCheck, RefusesAGridBelowTwoPointsWhereFuzzyTermsNeedOne) {
  CRuleBase rb;
  addAntecedent(rb, "a", new CLinguisticSettings(0, 1));
  addAntecedent(rb, "coarse", new CTriangSettings(0, 1), 1);
  addRule(rb, {"sm", "sm"}, {});
  try {
    checkTerms(&rb);
    FAIL();
  } catch (ESyntax* e) {
    EXPECT_STREQ("bad value of discretization", e->message);
    EXPECT_STREQ("coarse", e->text);
    delete e;
  }

  // Linear combinations need no grid.
  CRuleBase ts;
  addAntecedent(ts, "a", new CLinguisticSettings(0, 1));
  addSuccedent(ts, "y", new CLinCSettings(0, 1), 0);
  addRule(ts, {"sm"}, {"1 + 2 x1"});
  checkTerms(&ts);
  const double* coefficients = static_cast<CLinCValue*>(valueAt(ts, 1))->m_coefficients;
  EXPECT_EQ(1.0, coefficients[0]);
  EXPECT_EQ(2.0, coefficients[1]);
}

// Every fuzzy value counts with its variable's whole grid; linear
// combinations and deleted values take none, and a value shared by an alias
// counts once. The terms do not parse, so that nothing is sampled when the
// rule base is within the limit.
TEST(TermCheck, RefusesMeaningsOverTheSampleLimitBeforeComputingAny) {
  const int fullGrids = static_cast<int>(MEANING_SAMPLE_LIMIT / 100000);  // 335
  const int rest = static_cast<int>(MEANING_SAMPLE_LIMIT % 100000);       // 54432
  for (const int over : {0, 1}) {
    CRuleBase rb;
    CSettings* shared = new CLinguisticSettings(0, 1);
    const int fine = addAntecedent(rb, "fine", shared, 100000);
    const int alias = addAntecedent(rb, "alias", shared, 100000);
    const int coarse = addAntecedent(rb, "coarse", new CLinguisticSettings(0, 1), rest - 2 + over);
    const int pair = addAntecedent(rb, "pair", new CTriangSettings(0, 1), 2);
    const int linc = addSuccedent(rb, "y", new CLinCSettings(0, 1), 100000);
    for (int k = 0; k < fullGrids; ++k) {
      const std::string text = "bad " + std::to_string(k);
      rb.internValue(text.c_str(), fine);
      rb.internValue(text.c_str(), alias);
    }
    rb.internValue("bad", coarse);
    rb.internValue("bad", pair);
    rb.internValue("1 + x1", linc);
    delete valueAt(rb, rb.internValue("gone", fine));
    rb.m_values.at(rb.m_values.m_nSize - 1) = nullptr;

    try {
      checkTerms(&rb);
      ADD_FAILURE() << "the term check passed";
    } catch (ESyntaxRB* e) {
      EXPECT_EQ(0, over) << "within the limit every value is tried";
      releaseESyntaxRB(e);
    } catch (ESyntax* e) {
      EXPECT_EQ(1, over);
      EXPECT_EQ(
          "term meanings would need 33554433 samples, more than the limit of 33554432 "
          "(one per grid point of each distinct term)",
          std::string(e->message));
      EXPECT_EQ(nullptr, e->text);
      delete e;
    }
    EXPECT_EQ(nullptr, rb.m_inputs);
  }
}
