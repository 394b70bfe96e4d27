/*
 * Unit tests for CRuleBase and its helpers: field order and widths, defaults and reset, interning
 * of values with reference counts, variable lookup and removal, the release of shared settings,
 * input clamping, evaluation, computing meanings and the locale guard. Helpers such as
 * addAntecedent, addSuccedent, addRule and valueAt build each rule base, and the tests then read
 * its public fields directly. Errors come as heap ESyntax pointers, which every catch block must
 * delete, here mostly through messageOf. Antecedents take indices 0, 1, … and succedents −1, −2, …
 * in the order they are added.
 */
#include "rulebase.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <locale>
#include <stdexcept>
#include <string>

#include "comma_locale.h"
#include "esyntax.h"
#include "fuzzyset.h"
#include "inference.h"
#include "lingset.h"
#include "rb_write.h"
#include "rulebase_fixture.h"
#include "rulebase_intern.h"

namespace {

// Triangular settings that count their destructions.
struct CountedSettings : CTriangSettings {
  // Shared by every instance. Tests set it to zero before building a rule base and read it once
  // the rule base has gone out of scope, to count how many settings objects it destroyed.
  static int deleted;
  CountedSettings(double low, double high) : CTriangSettings(low, high) {}
  // Runs once per destroyed object, so a settings object deleted twice would count twice.
  ~CountedSettings() override { ++deleted; }
};
int CountedSettings::deleted = 0;

// Takes ownership of a thrown ESyntax and deletes it after copying its message, treating a null
// message as empty. It returns a std::string so that EXPECT_EQ compares text, not pointers.
std::string messageOf(ESyntax* error) {
  std::string message = error->message ? error->message : "";
  delete error;
  return message;
}

}  // namespace

// Each offset must be larger than the one before it, so moving any listed field out of this order
// fails and reports its index i.
TEST(RuleBaseRecord, FieldOrderAndWidths) {
  const size_t offsets[] = {offsetof(CRuleBase, m_useFuzzyFilter),
                            offsetof(CRuleBase, m_description),
                            offsetof(CRuleBase, m_name),
                            offsetof(CRuleBase, m_typeOfDescription),
                            offsetof(CRuleBase, m_pbldHigh),
                            offsetof(CRuleBase, m_pbldLow),
                            offsetof(CRuleBase, m_infMethod),
                            offsetof(CRuleBase, m_defuzzMethod),
                            offsetof(CRuleBase, m_antecedents),
                            offsetof(CRuleBase, m_succedents),
                            offsetof(CRuleBase, m_values),
                            offsetof(CRuleBase, m_inputs),
                            offsetof(CRuleBase, m_smoothResolution),
                            offsetof(CRuleBase, m_ruleSpecificity),
                            offsetof(CRuleBase, m_firedCount),
                            offsetof(CRuleBase, m_fired),
                            offsetof(CRuleBase, m_enabled)};
  for (size_t i = 1; i < sizeof offsets / sizeof offsets[0]; ++i) EXPECT_LT(offsets[i - 1], offsets[i]) << i;
  // The null pointer appears only inside sizeof, which is never evaluated, so nothing is
  // dereferenced.
  CRuleBase* rb = nullptr;
  EXPECT_EQ(1u, sizeof rb->m_useFuzzyFilter);
  EXPECT_EQ(4u, sizeof rb->m_typeOfDescription);
  EXPECT_EQ(4u, sizeof rb->m_smoothResolution);
  EXPECT_EQ(4u, sizeof rb->m_firedCount);
  // m_ruleSpecificity is a pointer; this checks the 2-byte width of each element it points at.
  EXPECT_EQ(2u, sizeof *rb->m_ruleSpecificity);
  EXPECT_EQ(0u, offsetof(CVariable, m_name));
  EXPECT_LT(offsetof(CVariable, m_discretization), offsetof(CVariable, m_settings));
  EXPECT_LT(offsetof(CVariable, m_settings), offsetof(CVariable, m_ruleTerms));
}

TEST(RuleBaseRecord, NewRuleBaseHasTheDefaultsAndResetRestoresThem) {
  CRuleBase rb;
  EXPECT_EQ(nullptr, rb.m_infMethod);
  EXPECT_EQ(0, rb.m_typeOfDescription);
  EXPECT_EQ(0, rb.ruleCount());

  rb.m_infMethod = LLogInfCrisp;
  rb.m_typeOfDescription = 1;
  rb.m_defuzzMethod = MOM;
  rb.m_pbldHigh = rb.m_pbldLow = 0.5;
  rb.m_smoothResolution = 7;
  rb.m_firedCount = 3;
  rb.setUseFuzzyFilter(true);
  EXPECT_TRUE(rb.m_useFuzzyFilter);
  // Every field set above except m_infMethod and m_typeOfDescription must return to its default.
  // For example m_firedCount goes from 3 back to −1 and m_smoothResolution from 7 back to 100.
  rb.reset();

  EXPECT_FALSE(rb.m_useFuzzyFilter);
  EXPECT_EQ(nullptr, rb.m_description);
  EXPECT_EQ(nullptr, rb.m_name);
  EXPECT_EQ(SimpDefuzzLingExpression, rb.m_defuzzMethod);
  EXPECT_EQ(0.8, rb.m_pbldHigh);
  EXPECT_EQ(0.2, rb.m_pbldLow);
  EXPECT_EQ(100, rb.m_smoothResolution);
  EXPECT_EQ(-1, rb.m_firedCount);
  EXPECT_EQ(nullptr, rb.m_inputs);
  EXPECT_EQ(nullptr, rb.m_ruleSpecificity);
  EXPECT_EQ(nullptr, rb.m_fired);
  EXPECT_EQ(nullptr, rb.m_enabled);
  // reset leaves the method and the description type alone
  EXPECT_EQ(LLogInfCrisp, rb.m_infMethod);
  EXPECT_EQ(1, rb.m_typeOfDescription);
}

// addRef and release return the new count. Reaching zero does not delete the value, so it stays
// readable and the test deletes it itself.
TEST(RuleBaseValues, ReleaseToZeroLeavesTheValueToItsOwner) {
  CFuzValue* value = new CFuzValue(strdup("sm"), 0);
  EXPECT_EQ(0, value->m_refCount);
  EXPECT_EQ(nullptr, value->m_meaning);
  EXPECT_EQ(1, value->addRef());
  EXPECT_EQ(2, value->addRef());
  EXPECT_EQ(1, value->release());
  EXPECT_EQ(0, value->release());
  EXPECT_STREQ("sm", value->m_text);  // still alive
  // Deleted through its CValue base, the way the rule base holds it.
  delete static_cast<CValue*>(value);
}

// A value is shared only when the text matches and the variable has the same settings object and
// the same grid. x and alias share the pointer, so three interns of "sm" give one value with count
// 3. "other" has equal bounds but a distinct object, "coarse" has grid 51 and "sm " has a trailing
// blank, so each of these gets a value of its own.
TEST(RuleBaseInterning, SharesAValueOnlyForTheSameTextSettingsAndGrid) {
  CRuleBase rb;
  CSettings* shared = new CTriangSettings(0, 10);
  int x = addAntecedent(rb, "x", shared);
  int alias = addAntecedent(rb, "alias", shared);
  int other = addAntecedent(rb, "other", new CTriangSettings(0, 10));
  int coarse = addAntecedent(rb, "coarse", shared, 51);

  int sm = rb.internValue("sm", x);
  EXPECT_EQ(sm, rb.internValue("sm", x));
  EXPECT_EQ(sm, rb.internValue("sm", alias));
  EXPECT_EQ(3, valueAt(rb, sm)->m_refCount);
  // The value keeps the variable that first interned it, x, even after alias shares it.
  EXPECT_EQ(x, valueAt(rb, sm)->m_variable);

  const struct {
    const char* text;
    int variable;
  } fresh[] = {{"sm", other}, {"sm", coarse}, {"sm ", x}, {"me", alias}};
  for (const auto& c : fresh) {
    int index = rb.internValue(c.text, c.variable);
    EXPECT_NE(sm, index) << c.text << " " << c.variable;
    EXPECT_EQ(1, valueAt(rb, index)->m_refCount);
    EXPECT_EQ(c.variable, valueAt(rb, index)->m_variable);
    EXPECT_STREQ(c.text, valueAt(rb, index)->m_text);
  }
  // One shared "sm" plus four fresh values.
  EXPECT_EQ(5, rb.m_values.m_nSize);
  // Interning never computes a meaning; it stays null until computeMeaning runs.
  EXPECT_EQ(nullptr, static_cast<CFuzValue*>(valueAt(rb, sm))->m_meaning);
  // These values are in no rule column: the rule base still deletes them.
}

// The kind of value depends on the variable's settings: only the LinC succedent gets a CLinCValue.
// The same text on antecedent 0 or on the triangular succedent becomes an ordinary CFuzValue.
TEST(RuleBaseInterning, LinearCombinationValuesOnlyForLinCSuccedents) {
  CRuleBase rb;
  addAntecedent(rb, "a", new CLinguisticSettings(0, 1));
  addAntecedent(rb, "b", new CLinguisticSettings(0, 1));
  int linc = addSuccedent(rb, "y", new CLinCSettings(0, 1));
  int triang = addSuccedent(rb, "z", new CTriangSettings(0, 1));

  CLinCValue* value = dynamic_cast<CLinCValue*>(valueAt(rb, rb.internValue("0.5 +  2*x1 - x2", linc)));
  ASSERT_NE(nullptr, value);
  EXPECT_NE(nullptr, value->m_coefficients);
  EXPECT_NE(nullptr, dynamic_cast<CFuzValue*>(valueAt(rb, rb.internValue("0.5 +  2*x1 - x2", 0))));
  EXPECT_NE(nullptr, dynamic_cast<CFuzValue*>(valueAt(rb, rb.internValue("0.5 +  2*x1 - x2", triang))));

  // Parsing fills the constant first and then one coefficient per input: 0.5, then 2 for x1, then
  // −1 for "- x2".
  value->computeMeaning(&rb);
  EXPECT_EQ(0.5, value->m_coefficients[0]);
  EXPECT_EQ(2.0, value->m_coefficients[1]);
  EXPECT_EQ(-1.0, value->m_coefficients[2]);
  // The meaning compacts the text; later interning compares with that form.
  EXPECT_STREQ("0.5 + 2*x1 - x2", value->m_text);
  // The double blank is gone from the stored text, so interning the compact spelling returns this
  // same value.
  EXPECT_EQ(value, valueAt(rb, rb.internValue("0.5 + 2*x1 - x2", linc)));
}

namespace {

// Variables sharing settings and grids in every way that interning tells
// apart, and values already interned, one of them since deleted.
void buildForInterning(CRuleBase& rb) {
  // Afterwards the values array holds "me"@1 at 0, an empty slot at 1 and "bi"@2 at 2. Both the
  // plain scan and the index must skip that empty slot.
  CSettings* shared = new CTriangSettings(0, 10);
  addAntecedent(rb, "x", shared);
  addAntecedent(rb, "alias", shared);
  addAntecedent(rb, "other", new CTriangSettings(0, 10));
  addAntecedent(rb, "coarse", shared, 51);
  addSuccedent(rb, "y", new CLinCSettings(0, 1));
  rb.internValue("me", 1);
  delete valueAt(rb, rb.internValue("gone", 0));
  // Clearing the slot after the delete leaves no dangling pointer behind.
  rb.m_values.at(1) = nullptr;
  rb.internValue("bi", 2);
}

}  // namespace

// A CValueIndex built over one rule base must hand out, for each term in turn, the same index that
// the plain scan gives on an identical rule base. The terms include repeats, the empty slot's old
// text, the empty text, and variable −1, whose LinC settings make CLinCValues.
TEST(RuleBaseInterning, AnIndexGivesTheValuesIndicesAndCountsOfTheScan) {
  CRuleBase scanned, indexed;
  buildForInterning(scanned);
  buildForInterning(indexed);
  // The index is built after values already exist, so it has to take them in as well.
  CValueIndex index(indexed);
  const struct {
    const char* text;
    int variable;
  } terms[] = {{"me", 0}, {"me", 3}, {"gone", 1}, {"bi", 2},  {"bi", 0},  {"sm", 0}, {"sm", 1},
               {"sm", 2}, {"sm", 3}, {"sm ", 0},  {"x1", -1}, {"x1", -1}, {"x1", 0}, {"gone", 0},
               {"me", 1}, {"bi", 2}, {"sm", 1},   {"", 0},    {"", 1}};
  // Both rule bases get the same calls in the same order, so new values are appended at matching
  // indices.
  for (const auto& t : terms) {
    const int expected = scanned.internValue(t.text, t.variable);
    EXPECT_EQ(expected, index.internValue(t.text, t.variable)) << t.text << " " << t.variable;
  }
  ASSERT_EQ(scanned.m_values.m_nSize, indexed.m_values.m_nSize);
  for (int i = 0; i < scanned.m_values.m_nSize; ++i) {
    CValue* a = valueAt(scanned, i);
    CValue* b = valueAt(indexed, i);
    ASSERT_EQ(a == nullptr, b == nullptr) << i;
    if (a == nullptr) continue;
    EXPECT_STREQ(a->m_text, b->m_text) << i;
    EXPECT_EQ(a->m_variable, b->m_variable) << i;
    EXPECT_EQ(a->m_refCount, b->m_refCount) << i;
    EXPECT_EQ(dynamic_cast<CLinCValue*>(a) == nullptr, dynamic_cast<CLinCValue*>(b) == nullptr) << i;
  }
}

// With no antecedent column there is nothing to measure, so the two rules added to the succedent
// still count as zero.
TEST(RuleBase, RuleCountIsTheLengthOfTheFirstAntecedentColumn) {
  CRuleBase rb;
  addSuccedent(rb, "y", new CTriangSettings(0, 1));
  addRule(rb, {}, {"sm"});
  addRule(rb, {}, {"bi"});
  EXPECT_EQ(0, rb.ruleCount());
}

// Succedents are searched before antecedents, and among succedents the last one added wins. "b"
// exists as antecedent 1 and succedent −1, and −1 is returned. "y" is at −2 and −3, and −3 is
// returned. Among antecedents the first match wins: "a" gives 0, not 2. Matching is
// case-sensitive.
TEST(RuleBaseLookup, FindVariableSearchesSuccedentsLastFirstThenAntecedents) {
  CRuleBase rb;
  addAntecedent(rb, "a", new CTriangSettings(0, 1));
  addAntecedent(rb, "b", new CTriangSettings(0, 1));
  addAntecedent(rb, "a", new CTriangSettings(0, 1));
  addSuccedent(rb, "b", new CTriangSettings(0, 1));
  addSuccedent(rb, "y", new CTriangSettings(0, 1));
  addSuccedent(rb, "y", new CTriangSettings(0, 1));

  EXPECT_EQ(0, rb.findVariable("a"));
  EXPECT_EQ(-1, rb.findVariable("b"));
  EXPECT_EQ(-3, rb.findVariable("y"));
  EXPECT_EQ(VARIABLE_NOT_FOUND, rb.findVariable("A"));
  EXPECT_EQ(VARIABLE_NOT_FOUND, rb.findVariable(""));
  // The "not found" sentinel equals 2^24.
  EXPECT_EQ(16777216, VARIABLE_NOT_FOUND);
}

// Returns the first variable in the search order that uses the settings and comes strictly before
// the limit. With limit −1 (y0), y0 is the first user but is not before itself. With limit 1 or 2,
// y0 comes first, so −1 is returned. Nothing comes before y1 (limit −2). VARIABLE_NOT_FOUND acts
// as no limit. No variable has null settings.
TEST(RuleBaseLookup, FindVariableBySettingsLooksOnlyBeforeTheLimit) {
  CRuleBase rb;
  CSettings* s = new CTriangSettings(0, 1);
  addAntecedent(rb, "a0", new CTriangSettings(0, 1));
  addAntecedent(rb, "a1", s);
  addAntecedent(rb, "a2", s);
  addSuccedent(rb, "y0", s);
  addSuccedent(rb, "y1", new CTriangSettings(0, 1));
  // search order: y1, y0, a0, a1, a2
  EXPECT_EQ(VARIABLE_NOT_FOUND, rb.findVariableBySettings(s, -1));  // y0 is the first user
  EXPECT_EQ(-1, rb.findVariableBySettings(s, 1));
  EXPECT_EQ(-1, rb.findVariableBySettings(s, 2));
  EXPECT_EQ(VARIABLE_NOT_FOUND, rb.findVariableBySettings(s, -2));
  EXPECT_EQ(-1, rb.findVariableBySettings(s, VARIABLE_NOT_FOUND));
  EXPECT_EQ(VARIABLE_NOT_FOUND, rb.findVariableBySettings(nullptr, VARIABLE_NOT_FOUND));
}

TEST(RuleBaseRemoval, ReleasesTheColumnAndKeepsSharedSettingsAndValues) {
  CountedSettings::deleted = 0;
  {
    CRuleBase rb;
    CSettings* shared = new CountedSettings(0, 10);
    addAntecedent(rb, "x", shared);
    addAntecedent(rb, "alias", shared);
    addAntecedent(rb, "z", new CountedSettings(0, 10));
    addSuccedent(rb, "y0", new CountedSettings(0, 10));
    addSuccedent(rb, "y1", new CountedSettings(0, 10));
    addRule(rb, {"sm", "sm", "bi"}, {"sm", "me"});
    addRule(rb, {"me", "sm", "bi"}, {"sm", "bi"});
    // values: 0 sm@x, 1 bi@z, 2 sm@y0, 3 me@y1, 4 me@x, 5 bi@y1
    ASSERT_EQ(6, rb.m_values.m_nSize);
    // Value 0, sm@x, is used by x in rule 1 and by alias in rules 1 and 2, because alias shares
    // x's settings.
    ASSERT_EQ(3, valueAt(rb, 0)->m_refCount);

    // Removing x releases its column. sm@x drops from 3 to 2, and me@x drops to 0, which empties
    // its slot. The shared settings survive.
    EXPECT_EQ(0, rb.removeVariable(0));
    EXPECT_EQ(0, CountedSettings::deleted);  // the alias still uses them
    EXPECT_EQ(2, rb.m_antecedents.m_nSize);
    EXPECT_STREQ("alias", rb.variableAt(0)->m_name);
    EXPECT_EQ(nullptr, rb.m_values.at(4));  // "me" was used by x only
    EXPECT_EQ(2, valueAt(rb, 0)->m_refCount);
    // The survivors keep valid variable indices: interning works on.
    EXPECT_EQ(0, valueAt(rb, 0)->m_variable);
    EXPECT_EQ(1, valueAt(rb, 1)->m_variable);
    // The third rule adds entry 2 to each column and reuses value 0 for alias and value 1 for z.
    addRule(rb, {"sm", "bi"}, {"sm", "bi"});
    EXPECT_EQ(0, rb.variableAt(0)->m_ruleTerms.at(2));
    EXPECT_EQ(1, rb.variableAt(1)->m_ruleTerms.at(2));
    EXPECT_EQ(3, valueAt(rb, 0)->m_refCount);

    // alias was the last user of the shared settings, which are deleted now. Its three uses of
    // value 0 drop that value's count to zero.
    rb.removeVariable(0);
    EXPECT_EQ(1, CountedSettings::deleted);
    EXPECT_EQ(nullptr, rb.m_values.at(0));

    // Removing succedent y0 deletes its settings and empties sm@y0 at slot 2. y1 moves up to −1,
    // and its values 3 and 5 now record −1.
    rb.removeVariable(-1);
    EXPECT_EQ(2, CountedSettings::deleted);
    EXPECT_EQ(nullptr, rb.m_values.at(2));
    EXPECT_STREQ("y1", rb.variableAt(-1)->m_name);
    EXPECT_EQ(-1, valueAt(rb, 3)->m_variable);
    EXPECT_EQ(-1, valueAt(rb, 5)->m_variable);
  }
  // The destructor deletes the remaining settings of z and y1: 4 in all.
  EXPECT_EQ(4, CountedSettings::deleted);
}

// The shared object is used by x, alias and succedent y, yet it is deleted once. Together with z's
// settings that makes 2.
TEST(RuleBaseDestruction, DeletesSettingsSharedByAliasesExactlyOnce) {
  CountedSettings::deleted = 0;
  {
    CRuleBase rb;
    CSettings* shared = new CountedSettings(0, 10);
    addAntecedent(rb, "x", shared);
    addAntecedent(rb, "z", new CountedSettings(0, 10));
    addAntecedent(rb, "alias", shared);
    addSuccedent(rb, "y", shared);
    addRule(rb, {"sm", "me", "sm"}, {"bi"});
    addRule(rb, {"bi", "me", "sm"}, {"sm"});
    sizeRuleBuffers(rb);
    rb.m_description = strdup("description");
    rb.m_name = strdup("name");
  }
  EXPECT_EQ(2, CountedSettings::deleted);
}

// Each input below its variable's low bound becomes that bound and each input above the high bound
// becomes that bound, in place. For example −1 becomes 0 and 2.5 becomes 2. Values exactly on a
// bound stay as they are.
TEST(RuleBase, ClampInputsMovesOutsideInputsToTheNearerBound) {
  CRuleBase rb;
  addAntecedent(rb, "a", new CTriangSettings(0, 10));
  addAntecedent(rb, "b", new CTriangSettings(-2, 2));
  const struct {
    double in[2];
    double out[2];
  } cases[] = {
      {{0, -2}, {0, -2}},  {{10, 2}, {10, 2}},   {{3.5, 0.25}, {3.5, 0.25}},
      {{-1, -7}, {0, -2}}, {{11, 2.5}, {10, 2}},
  };
  for (const auto& c : cases) {
    double x[2] = {c.in[0], c.in[1]};
    rb.clampInputs(x);
    EXPECT_EQ(c.out[0], x[0]) << c.in[0];
    EXPECT_EQ(c.out[1], x[1]) << c.in[1];
  }
  // NaN fails both comparisons and passes through unchanged, while the next input is still
  // clamped, from 5 to 2.
  double x[2] = {NAN, 5};
  rb.clampInputs(x);
  EXPECT_TRUE(std::isnan(x[0]));
  EXPECT_EQ(2, x[1]);
}

namespace {

// Stand-in inference method; evaluation must refuse before running it.
CFuzzyDiscreteSet* neverRun(CRuleBase*, const void*) {
  // Records a failure if it is ever called, which shows that evaluate checks its preconditions
  // before running the method.
  ADD_FAILURE() << "the inference method ran";
  return nullptr;
}

}  // namespace

// With no method chosen, evaluate throws. Once a method is set, a second succedent still makes it
// throw without running the method.
TEST(RuleBaseEvaluate, RefusesWithoutAMethodOrWithoutExactlyOneSuccedent) {
  CRuleBase rb;
  addAntecedent(rb, "a", new CTriangSettings(0, 1));
  addSuccedent(rb, "y", new CTriangSettings(0, 1));
  double x[1] = {0.5};
  try {
    rb.evaluate(x);
    FAIL();
  } catch (ESyntax* e) {
    EXPECT_EQ("no inference method chosen", messageOf(e));
  }
  rb.m_infMethod = neverRun;
  addSuccedent(rb, "z", new CTriangSettings(0, 1));
  try {
    rb.evaluate(x);
    FAIL();
  } catch (ESyntax* e) {
    EXPECT_EQ("evaluation needs exactly one succedent variable", messageOf(e));
  }
}

// With rules sm→sm and bi→bi, a low input gives an output below 0.5 and a high input one above it.
// Inputs are clamped in place first, so −5 becomes 0 and gives the same result as 0, and 7 gives
// the same result as 1.
TEST(RuleBaseEvaluate, RunsTheChosenMethodsOnClampedInputs) {
  CRuleBase rb;
  addAntecedent(rb, "x", new CLinguisticSettings(0, 1));
  addSuccedent(rb, "y", new CLinguisticSettings(0, 1));
  addRule(rb, {"sm"}, {"sm"});
  addRule(rb, {"bi"}, {"bi"});
  sizeRuleBuffers(rb);
  checkTerms(&rb);
  rb.m_infMethod = LLogInfPreCrisp;
  rb.m_defuzzMethod = SimpDefuzzLingExpression;

  double low[1] = {0}, below[1] = {-5}, high[1] = {1}, above[1] = {7};
  double atLow = rb.evaluate(low);
  EXPECT_LT(atLow, 0.5);
  EXPECT_GT(rb.evaluate(high), 0.5);
  EXPECT_EQ(atLow, rb.evaluate(below));
  EXPECT_EQ(0, below[0]);
  EXPECT_EQ(rb.evaluate(high), rb.evaluate(above));
}

// With no antecedents the input array is never read, so a null pointer gives the same result.
TEST(RuleBaseEvaluate, ARuleBaseWithoutAntecedentsTakesAnEmptyInputArray) {
  CRuleBase rb;
  addSuccedent(rb, "y", new CLinguisticSettings(0, 1));
  checkTerms(&rb);
  rb.m_infMethod = LLogInfPreCrisp;
  double unused = 0.25;
  double y = rb.evaluate(&unused);
  EXPECT_EQ(y, rb.evaluate(nullptr));  // e.g. the data() of an empty vector
}

// Indices outside the antecedent or succedent lists hit the array's bounds assertion. Its text is
// matched, and the process dies. Here there is only antecedent 0, no succedent, and the stray
// value names variable 3.
TEST(RuleBaseDeathTest, VariableIndicesOutsideTheListsStop) {
  CRuleBase rb;
  addAntecedent(rb, "x", new CTriangSettings(0, 1));
  EXPECT_DEATH(rb.internValue("sm", 1), "nIndex >= 0 && nIndex < m_nSize");
  EXPECT_DEATH(rb.internValue("sm", -1), "nIndex >= 0 && nIndex < m_nSize");
  EXPECT_DEATH(rb.removeVariable(-1), "nIndex >= 0 && nIndex < m_nSize");
  CFuzValue stray(strdup("sm"), 3);
  EXPECT_DEATH(stray.computeMeaning(&rb), "nIndex >= 0 && nIndex < m_nSize");
}

// On a context of 0 to 10 with 11 points, "sm" has degree (5 − x)/5 up to x = 5. Its nonzero
// degrees lie at 0 to 4, so the compressed set stores first 0 and last 4. The loop also checks the
// zero degrees outside that range. A meaning with all degrees zero stays a plain discrete set
// whose lastNonZero is −1.
TEST(RuleBaseMeaning, CompressedUnlessEveryDegreeIsZero) {
  CRuleBase rb;
  addAntecedent(rb, "a", new CTriangSettings(0, 10), 11);
  CFuzValue* sm = static_cast<CFuzValue*>(valueAt(rb, rb.internValue("sm", 0)));
  CFuzValue* none = static_cast<CFuzValue*>(valueAt(rb, rb.internValue("not undef", 0)));

  sm->computeMeaning(&rb);
  ASSERT_NE(nullptr, sm->m_meaning);
  EXPECT_STREQ("ocmpset", sm->m_meaning->typeName());
  auto* compressed = static_cast<CCompressedFuzzyDiscreteSet*>(sm->m_meaning);
  EXPECT_FALSE(compressed->isTemporary());
  EXPECT_EQ(11, compressed->m_totalMembNum);
  EXPECT_EQ(0, compressed->m_first);
  EXPECT_EQ(4, compressed->m_last);
  for (int i = 0; i <= 10; ++i) {
    double x = i;
    EXPECT_NEAR(i <= 5 ? (5 - x) / 5 : 0, compressed->membership(&x), 1e-12) << i;
  }

  none->computeMeaning(&rb);
  ASSERT_NE(nullptr, none->m_meaning);
  EXPECT_STREQ("discrete", none->m_meaning->typeName());
  EXPECT_EQ(-1, static_cast<CFuzzyDiscreteSet*>(none->m_meaning)->lastNonZero());
}

// Computing again replaces the set. When "about 4" no longer fits the context, computeMeaning
// throws and the value is left with no meaning at all, not the earlier set.
TEST(RuleBaseMeaning, RecomputingReplacesTheSetAndAFailureLeavesNone) {
  CRuleBase rb;
  CTriangSettings* settings = new CTriangSettings(0, 10);
  addAntecedent(rb, "a", settings, 11);
  CFuzValue* value = static_cast<CFuzValue*>(valueAt(rb, rb.internValue("about 4", 0)));
  value->computeMeaning(&rb);
  ASSERT_NE(nullptr, value->m_meaning);
  value->computeMeaning(&rb);
  ASSERT_NE(nullptr, value->m_meaning);

  // context() gives write access, so the bounds change under the existing value.
  settings->context().high = 3.9;  // 4 now lies outside the context
  try {
    value->computeMeaning(&rb);
    FAIL();
  } catch (ESyntax* e) {
    EXPECT_EQ("fuzzy number out of context", messageOf(e));
  }
  EXPECT_EQ(nullptr, value->m_meaning);
}

// Grids of 1, 0 and −5 are all refused. The error carries the variable's name as its text, and no
// meaning is left behind.
TEST(RuleBaseMeaning, AGridBelowTwoPointsIsRefusedWithAnError) {
  for (int grid : {1, 0, -5}) {
    CRuleBase rb;
    addAntecedent(rb, "coarse", new CTriangSettings(0, 10), grid);
    CFuzValue* value = static_cast<CFuzValue*>(valueAt(rb, rb.internValue("sm", 0)));
    try {
      value->computeMeaning(&rb);
      FAIL() << grid;
    } catch (ESyntax* e) {
      EXPECT_STREQ("coarse", e->text);
      EXPECT_EQ("bad value of discretization", messageOf(e));
    }
    EXPECT_EQ(nullptr, value->m_meaning);
  }
}

namespace {

// Restores the process's global locale and the C library's locale whatever a
// test did to them.
struct GlobalLocaleRestorer {
  // Copies both locales when the object is built. The C library's name is kept as a std::string
  // because a later setlocale call may overwrite the buffer it returns.
  std::locale saved = std::locale();
  std::string savedC = setlocale(LC_ALL, nullptr);
  // Restores both locales, so one test's changes cannot reach the next.
  ~GlobalLocaleRestorer() {
    std::locale::global(saved);
    setlocale(LC_ALL, savedC.c_str());
  }
};

}  // namespace

// While it is alive, the guard installs the classic locale with '.' as the decimal point.
// Unwinding from the exception still brings back the comma locale, and so does a guard that simply
// goes out of scope.
TEST(LocaleGuard, InstallsTheClassicLocaleAndRestoresTheOldOneAlsoOnError) {
  GlobalLocaleRestorer restorer;
  std::locale comma(std::locale::classic(), new CommaDecimalPoint);
  std::locale::global(comma);
  try {
    localeGuard guard;
    EXPECT_EQ('.', std::use_facet<std::numpunct<char>>(std::locale()).decimal_point());
    EXPECT_TRUE(std::locale() == std::locale::classic());
    throw std::runtime_error("read failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(std::locale() == comma);
  { localeGuard guard; }
  EXPECT_TRUE(std::locale() == comma);
}

// The guard also switches the C library to "C" and restores the named locale it found, here while
// an ESyntax is being thrown.
TEST(LocaleGuard, RestoresANamedLocaleOfTheCLibrary) {
  GlobalLocaleRestorer restorer;
  NamedGlobalLocale named("C.UTF-8");
  if (!named.installed()) GTEST_SKIP() << "no C.UTF-8 locale";
  try {
    localeGuard guard;
    EXPECT_STREQ("C", setlocale(LC_ALL, nullptr));
    throw new ESyntax("missing: RULES", 0, nullptr);
  } catch (ESyntax* e) {
    delete e;
  }
  EXPECT_EQ(named.name(), std::locale().name());
  EXPECT_EQ(named.name(), std::string(setlocale(LC_ALL, nullptr)));
}

// Only the C library's locale is changed here. The guard must restore that locale and leave the
// C++ global locale classic.
TEST(LocaleGuard, RestoresTheCLibraryLocaleSetApartFromTheGlobalLocale) {
  GlobalLocaleRestorer restorer;
  // A host that sets the C library's locale alone: the global locale stays classic.
  const char* host = setlocale(LC_ALL, "C.UTF-8");
  if (host == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
  // Copied before the guard calls setlocale, which may reuse the returned buffer.
  const std::string hostName = host;
  {
    localeGuard guard;
    EXPECT_STREQ("C", setlocale(LC_ALL, nullptr));
  }
  EXPECT_EQ(hostName, setlocale(LC_ALL, nullptr));
  EXPECT_TRUE(std::locale() == std::locale::classic());
}
