/*
 * Tests of how a rule base takes in and gives out its rules as rows of term texts. The rows can
 * come as cell arrays ordered by row or by column, or as a RuleRowList whose unique mode merges
 * equal rows. The tests also cover the term check that runs when rows are installed, the text and
 * table renderings, adding an antecedent modelled on another variable, deriving a smaller rule
 * base by roles and a rule mask, and building rule bases without a file. The helpers read terms
 * back through variableAt and valueAt. Fixtures add variables first, then rules with addRule, then
 * call sizeRuleBuffers, and only after that set flags such as m_enabled.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "esyntax.h"
#include "esyntax_refusal.h"
#include "fuzzyset.h"
#include "inference.h"
#include "lingset.h"
#include "rb_write.h"
#include "rulebase.h"
#include "rulebase_fixture.h"

namespace {

// Looks up the value index stored for this rule in the variable's m_ruleTerms and returns that
// value's text; the tests pass -1 to reach the succedent.
std::string termAt(CRuleBase& rb, int variable, int rule) {
  return valueAt(rb, rb.variableAt(variable)->m_ruleTerms.at(rule))->m_text;
}

// Lists every value's text in storage order, so tests can check how values are numbered and
// shared.
std::vector<std::string> textsOf(const CRuleBase& rb) {
  std::vector<std::string> texts;
  for (int i = 0; i < rb.m_values.m_nSize; ++i)
    texts.push_back(static_cast<CValue*>(rb.m_values.at(i))->m_text);
  return texts;
}

// typeName hands back a malloc'd string, so it is copied into a std::string and then freed here.
std::string typeOf(CSettings* settings) {
  char* name = settings->typeName();
  std::string type = name;
  free(name);
  return type;
}

// Rows built here are enabled unless a 0 flag is passed; the count keeps its default.
RuleRow row(std::vector<std::string> terms, char enabled = 1) {
  RuleRow r;
  r.terms = terms;
  r.enabled = enabled;
  return r;
}

// Two antecedents and one succedent, all linguistic on [0, 1], no rules.
class RuleRowsTest : public testing::Test {
 protected:
  // Every test starts with these three variables and zero rules.
  void SetUp() override {
    addAntecedent(rb, "a", new CLinguisticSettings(0, 1));
    addAntecedent(rb, "b", new CLinguisticSettings(0, 1));
    addSuccedent(rb, "y", new CLinguisticSettings(0, 1));
  }

  // The rules: every rule's texts, antecedents then succedent, and its flag.
  std::vector<RuleRow> rules() {
    std::vector<RuleRow> out;
    // ruleAsStrings gives the antecedent texts, then the succedent text, then the enabled flag of
    // rule r.
    for (int r = 0; r < rb.ruleCount(); ++r) out.push_back(rb.ruleAsStrings(r));
    return out;
  }

  CRuleBase rb;
};

// Sizes are asserted first, so the loop never indexes past either vector; each failure message
// shows the row index. Counts are not compared.
void expectRows(const std::vector<RuleRow>& expected, const std::vector<RuleRow>& found) {
  ASSERT_EQ(expected.size(), found.size());
  for (size_t r = 0; r < expected.size(); ++r) {
    EXPECT_EQ(expected[r].terms, found[r].terms) << r;
    EXPECT_EQ(expected[r].enabled, found[r].enabled) << r;
  }
}

}  // namespace

TEST_F(RuleRowsTest, RowAndColumnMatricesGiveTheSameRules) {
  // Each row opens with a flag cell: `on` for an enabled rule and nullptr for the disabled one.
  const char on[] = "";
  const char* byRows[] = {on,      "sm", "bi", "me",  // rule 0
                          nullptr, "bi", "bi", "sm",  // rule 1, disabled
                          on,      "sm", "me", "me"};
  // Here the three flags come first, then a's column (sm, bi, sm), then b's (bi, bi, me), then y's
  // (me, sm, me).
  const char* byColumns[] = {on, nullptr, on, "sm", "bi", "sm", "bi", "bi", "me", "me", "sm", "me"};
  const std::vector<RuleRow> expected = {row({"sm", "bi", "me"}), row({"bi", "bi", "sm"}, 0),
                                         row({"sm", "me", "me"})};

  rb.setRules(byRows, 3);
  expectRows(expected, rules());
  // Numbered column by column, antecedent 0 first; equal texts of a variable share a value.
  EXPECT_EQ((std::vector<std::string>{"sm", "bi", "bi", "me", "me", "sm"}), textsOf(rb));
  // Value 0 is a's "sm", used by rules 0 and 2, so it is referenced twice.
  EXPECT_EQ(2, valueAt(rb, 0)->m_refCount);
  // The fired and specificity buffers are sized for the three rules and start at zero.
  EXPECT_EQ(0, rb.m_fired[2]);
  EXPECT_EQ(0, rb.m_ruleSpecificity[2]);

  // The column form replaces the rules and values set by setRules and rebuilds the same numbering.
  rb.setRulesByColumns(byColumns, 3);
  expectRows(expected, rules());
  EXPECT_EQ((std::vector<std::string>{"sm", "bi", "bi", "me", "me", "sm"}), textsOf(rb));

  // No meaning is computed here.
  EXPECT_EQ(nullptr, static_cast<CFuzValue*>(valueAt(rb, 0))->m_meaning);
}

// Installing zero rules drops the earlier rule and its values. The per-rule buffers stay
// allocated, and the table and the row list come out empty.
TEST_F(RuleRowsTest, NoRulesLeaveEmptyColumnsAndValuesAndEmptyBuffers) {
  addRule(rb, {"sm", "sm"}, {"bi"});
  rb.setRules(nullptr, 0);
  EXPECT_EQ(0, rb.ruleCount());
  EXPECT_EQ(0, rb.m_values.m_nSize);
  // variableAt(-1) is the succedent; its column is emptied too.
  EXPECT_EQ(0, rb.variableAt(-1)->m_ruleTerms.m_nSize);
  EXPECT_NE(nullptr, rb.m_enabled);
  EXPECT_NE(nullptr, rb.m_fired);
  EXPECT_NE(nullptr, rb.m_ruleSpecificity);
  EXPECT_EQ("", rb.rulesTable());
  EXPECT_EQ(0, rb.getRuleRows()->rows.size());
}

// Both setters reject any negative count, INT_MIN included, before they touch anything. The one
// rule and its three values from the first call survive.
TEST_F(RuleRowsTest, ANegativeRuleCountIsRefusedAndChangesNothing) {
  const char* cells[] = {"", "sm", "me", "bi"};
  rb.setRules(cells, 1);
  for (int nRules : {-1, INT_MIN}) {
    EXPECT_EQ("negative number of rules", refusal([&] { rb.setRules(nullptr, nRules); }));
    EXPECT_EQ("negative number of rules", refusal([&] { rb.setRulesByColumns(nullptr, nRules); }));
  }
  expectRows({row({"sm", "me", "bi"})}, rules());
  EXPECT_EQ(3, rb.m_values.m_nSize);
}

// A default list is in unique mode. There, add returns true only for a new row; an equal row
// raises the count of the stored row and leaves its flag alone. So rows[0] ends with count 3 and
// enabled 1, even though one of the merged rows was disabled.
TEST(RuleRowList, UniqueModeCountsEqualRowsAndTheOtherModeKeepsThem) {
  RuleRowList unique;
  EXPECT_TRUE(unique.unique);
  EXPECT_TRUE(unique.add(row({"sm", "bi"})));
  EXPECT_FALSE(unique.add(row({"sm", "bi"}, 0)));  // the flag is not compared
  EXPECT_TRUE(unique.add(row({"sm", "bi", "me"})));
  EXPECT_FALSE(unique.add(row({"sm", "bi"})));
  ASSERT_EQ(2u, unique.rows.size());
  EXPECT_EQ(3, unique.rows[0].count);
  EXPECT_EQ(1, unique.rows[0].enabled);
  EXPECT_EQ(1, unique.rows[1].count);

  // With unique off, add keeps duplicates as separate rows.
  RuleRowList all;
  all.unique = false;
  EXPECT_TRUE(all.add(row({"sm"})));
  EXPECT_TRUE(all.add(row({"sm"})));
  EXPECT_EQ(2u, all.rows.size());

  // Only the terms are compared, byte for byte: a trailing space, an extra empty term or an
  // embedded NUL each makes two rows differ.
  EXPECT_TRUE(equalRuleRows(row({"a", "b"}), row({"a", "b"}, 0)));
  EXPECT_FALSE(equalRuleRows(row({"a", "b"}), row({"a", "b "})));
  EXPECT_FALSE(equalRuleRows(row({"a"}), row({"a", ""})));
  EXPECT_FALSE(equalRuleRows(row({std::string("a\0b", 3)}), row({"a"})));
}

// The three equal rows merge into one row with count 3. setRuleRows installs one rule per list row
// and then runs the term check, which fills meanings, specificities and the input buffer.
TEST_F(RuleRowsTest, RowsInstallRulesAndRunTheTermCheck) {
  RuleRowList list;
  for (int k = 0; k < 3; ++k) list.add(row({"sm", "bi", "me"}));
  list.add(row({"ve sm", "ro bi", "bi"}, 0));
  rb.setRuleRows(list);
  // The merged row gives one rule; the disabled one stays disabled.
  expectRows({row({"sm", "bi", "me"}), row({"ve sm", "ro bi", "bi"}, 0)}, rules());
  for (int i = 0; i < rb.m_values.m_nSize; ++i)
    EXPECT_NE(nullptr, static_cast<CFuzValue*>(valueAt(rb, i))->m_meaning);
  EXPECT_EQ(38, rb.m_ruleSpecificity[0]);
  ASSERT_NE(nullptr, rb.m_inputs);

  // Out and in again: every rule, its texts and its flag.
  std::unique_ptr<RuleRowList> rows = rb.getRuleRows();
  EXPECT_TRUE(rows->unique);
  rb.setRuleRows(*rows);
  expectRows({row({"sm", "bi", "me"}), row({"ve sm", "ro bi", "bi"}, 0)}, rules());
}

// Rules added directly are not merged on output: each gives its own row with count 1, even when
// two are equal.
TEST_F(RuleRowsTest, EqualRulesGiveOneRowEachWithCountOne) {
  addRule(rb, {"sm", "sm"}, {"bi"});
  addRule(rb, {"sm", "sm"}, {"bi"});
  sizeRuleBuffers(rb);
  std::unique_ptr<RuleRowList> rows = rb.getRuleRows();
  ASSERT_EQ(2u, rows->rows.size());
  EXPECT_EQ(1, rows->rows[0].count);
  EXPECT_EQ(1, rows->rows[1].count);
}

// The unknown term "nothing" fails the check for antecedent 1, which errAnt marks. The thrown
// object must be freed with releaseESyntaxRB. The rules from the list stay installed after the
// failure.
TEST_F(RuleRowsTest, ATermCheckFailureLeavesTheNewRulesInstalled) {
  RuleRowList list;
  list.add(row({"sm", "nothing", "bi"}));
  try {
    rb.setRuleRows(list);
    FAIL() << "the term check passed";
  } catch (ESyntaxRB* e) {
    EXPECT_EQ(1, e->errAnt[1]);
    releaseESyntaxRB(e);
  }
  EXPECT_EQ("nothing", termAt(rb, 1, 0));
}

// ruleText joins terms with " | " and puts " => " between antecedents and succedents; it returns 0
// here. Each table row starts with the rule number counted from 1, separates cells with "\t&\t",
// puts a " --> " cell before the succedents, and prefixes '#' to the first term of a disabled
// rule.
TEST_F(RuleRowsTest, RuleTextAndTableShowEveryTermInVariableOrder) {
  addSuccedent(rb, "z", new CLinguisticSettings(0, 1));
  addRule(rb, {"sm", "ve bi"}, {"me", "bi"});
  addRule(rb, {"bi", "sm"}, {"sm", "sm"});
  sizeRuleBuffers(rb);
  rb.m_enabled[1] = 0;
  char line[64];
  EXPECT_EQ(0, rb.ruleText(0, line));
  EXPECT_STREQ("sm | ve bi => me | bi", line);
  EXPECT_EQ(
      "\t1\t&\tsm\t&\tve bi\t&\t --> \t&\tme\t&\tbi\n"
      "\t2\t&\t#bi\t&\tsm\t&\t --> \t&\tsm\t&\tsm\n",
      rb.rulesTable());
}

// This is the smallest table: one antecedent, one succedent, and the '#' mark of a disabled rule.
TEST(RuleTable, ADisabledRuleOfOneAntecedentAndOneSuccedent) {
  CRuleBase rb;
  addAntecedent(rb, "x", new CLinguisticSettings(0, 1));
  addSuccedent(rb, "y", new CLinguisticSettings(0, 1));
  addRule(rb, {"sm"}, {"bi"});
  sizeRuleBuffers(rb);
  rb.m_enabled[0] = 0;
  EXPECT_EQ("\t1\t&\t#sm\t&\t --> \t&\tbi\n", rb.rulesTable());
}

// With no succedent, ruleText indexes an empty succedent array. The array's bounds assertion
// aborts the process, and EXPECT_DEATH matches its message.
TEST(RuleTableDeathTest, RuleTextNeedsASuccedent) {
  CRuleBase rb;
  addAntecedent(rb, "x", new CLinguisticSettings(0, 1));
  addRule(rb, {"sm"}, {});
  sizeRuleBuffers(rb);
  char line[64];
  EXPECT_DEATH(rb.ruleText(0, line), "nIndex >= 0 && nIndex < m_nSize");
}

// With model -1, c copies the succedent's column ("ve sm", "me") and is appended as antecedent 2;
// the call returns 0. Because c's settings differ from the model's, two new values are created,
// and the term check gives them meanings.
TEST_F(RuleRowsTest, AnAddedAntecedentRepeatsTheTermsOfItsModelOnItsOwnSettings) {
  addRule(rb, {"sm", "bi"}, {"ve sm"});
  addRule(rb, {"bi", "bi"}, {"me"});
  sizeRuleBuffers(rb);
  const int values = rb.m_values.m_nSize;
  // The variable takes a strdup'd name, its settings and a discretization of 51.
  CVariable* c = new CVariable(strdup("c"), new CLinguisticSettings(0, 10), 51);
  EXPECT_EQ(0, rb.addAntecedentLike(c, -1));
  ASSERT_EQ(3, rb.m_antecedents.m_nSize);
  EXPECT_EQ(c, rb.variableAt(2));
  EXPECT_EQ("ve sm", termAt(rb, 2, 0));
  EXPECT_EQ("me", termAt(rb, 2, 1));
  // Other settings: new values, and the term check has given them meanings.
  EXPECT_EQ(values + 2, rb.m_values.m_nSize);
  EXPECT_NE(nullptr, static_cast<CFuzValue*>(valueAt(rb, c->m_ruleTerms.at(0)))->m_meaning);
  EXPECT_NE(nullptr, rb.m_inputs);

  // The same settings as the model: its values are shared.
  CVariable* d = new CVariable(strdup("d"), new CTriangSettings(0, 1), 101);
  // d is given antecedent 0's settings and discretization, so its new column reuses antecedent 0's
  // value indices instead of creating new values.
  CSettings* shared = rb.variableAt(0)->m_settings;
  delete d->m_settings;
  d->m_settings = shared;
  d->m_discretization = rb.variableAt(0)->m_discretization;
  rb.addAntecedentLike(d, 0);
  EXPECT_EQ(rb.variableAt(0)->m_ruleTerms.at(1), d->m_ruleTerms.at(1));
}

// A term of the model that the new settings do not know fails the term
// check; the input buffer then holds one input per antecedent, and the
// inference methods refuse the rule base.
TEST(RuleRows, AnAntecedentWhoseTermCheckFailsLeavesARuleBaseThatRefusesToInfer) {
  CRuleBase rb;
  // Loads the fan example from the directory given by VOKT_EXAMPLES_DIR.
  rb.load((std::string(VOKT_EXAMPLES_DIR) + "/fan.rules").c_str());
  CVariable* h = new CVariable(strdup("h"), new CTriangSettings(0, 100), 101);
  bool failed = false;
  try {
    rb.addAntecedentLike(h, 1);  // humidity, with its user term "muggy"
  } catch (ESyntaxRB* e) {
    failed = true;
    releaseESyntaxRB(e);
  }
  ASSERT_TRUE(failed);
  // The failed check still leaves h added as the third antecedent.
  ASSERT_EQ(3, rb.m_antecedents.m_nSize);
  // One input per antecedent, h included; setInputs copies them into m_inputs, so h's slot holds
  // 50.
  const double x[] = {20, 50, 50};
  ASSERT_NE(nullptr, rb.m_inputs);
  rb.setInputs(x);
  EXPECT_EQ(50, rb.m_inputs[2]);
  // Each inference method refuses the rule base because the term check has not passed since h was
  // added.
  for (InferenceMethod method : {LLogInfPreCrisp, LLogInfCrisp, LZadInfCrisp})
    EXPECT_EQ("rule base terms have not been checked", refusal([&] { delete method(&rb, x); }));
}

TEST(RuleRows, AnAntecedentAddedToARuleBaseWithoutAntecedentsGetsNoRules) {
  // Without antecedents there are no rules, whatever the succedent holds.
  CRuleBase onlySuccedent;
  addSuccedent(onlySuccedent, "y", new CLinguisticSettings(0, 1));
  // A rule with a succedent term and no antecedent terms.
  addRule(onlySuccedent, {}, {"sm"});
  CVariable* x = new CVariable(strdup("x"), new CLinguisticSettings(0, 1), 11);
  onlySuccedent.addAntecedentLike(x, -1);
  EXPECT_EQ(0, onlySuccedent.ruleCount());
  EXPECT_EQ(0, x->m_ruleTerms.m_nSize);
}

namespace {

// A rule base of every kind of settings: linguistic with a user term and
// its own scale, an alias, triangular, basic, and a linear-combination
// succedent; three rules, the last disabled.
class DeriveTest : public testing::Test {
 protected:
  // ling gets a shifted scale centre and one user term named "warm" or "mild". The "alias"
  // variable is given the same settings object. Rule 2 is then disabled, and the description, name
  // and methods are set for derive to copy.
  void SetUp() override {
    CLinguisticSettings* ling = new CLinguisticSettings(-2, 2);
    CScaleParams scale = ling->getScaleParams();
    scale.m_centOfTerms = 0.45;
    ling->setScaleParams(scale);
    // The name array ends with nullptr and is paired with its fuzzy set.
    ling->m_userTerms.setAtGrowing(0,
                                   new CNamedItem{new char* [3] { strdup("warm"), strdup("mild"), nullptr },
                                                  new CFuzzyTriangSet(0, 1, 2, -2, 2)});
    addAntecedent(rb, "l", ling, 41);
    addAntecedent(rb, "alias", ling, 41);
    addAntecedent(rb, "t", new CTriangSettings(0, 10), 21);
    addAntecedent(rb, "b", new CBasicSettings(0, 5), 31);
    addSuccedent(rb, "y", new CLinCSettings(0, 100), 11);
    addRule(rb, {"+sm", "warm", "ve sm", "about 2"}, {"1 + 2*x1"});
    addRule(rb, {"-bi", "ze", "bi", "about 4"}, {"3"});
    addRule(rb, {"ze", "+me", "me", "about 1"}, {"x2"});
    sizeRuleBuffers(rb);
    rb.m_enabled[2] = 0;
    rb.m_typeOfDescription = 1;
    rb.m_description = strdup("described");
    rb.m_name = strdup("named");
    rb.m_infMethod = ruleFileInferenceTable[5].method;
    rb.m_defuzzMethod = MOM;
  }

  CRuleBase rb;
};

}  // namespace

// With no mask and no roles, derive keeps every variable and rule. It copies the description into
// a new string but not the name, and keeps both methods. Every variable, the alias included, gets
// its own settings of the same type and context. Every rule comes out enabled, fired and
// specificity are zeroed, m_firedCount is -1, and meanings wait for checkTerms.
TEST_F(DeriveTest, WithoutArgumentsCopiesEveryVariableAndRuleAllEnabled) {
  std::unique_ptr<CRuleBase> copy = rb.derive(nullptr, nullptr);
  EXPECT_EQ(1, copy->m_typeOfDescription);
  EXPECT_STREQ("described", copy->m_description);
  EXPECT_NE(rb.m_description, copy->m_description);
  EXPECT_EQ(nullptr, copy->m_name);
  EXPECT_EQ(rb.m_infMethod, copy->m_infMethod);
  EXPECT_EQ(MOM, copy->m_defuzzMethod);
  ASSERT_EQ(4, copy->m_antecedents.m_nSize);
  ASSERT_EQ(1, copy->m_succedents.m_nSize);
  for (int v = -1; v < 4; ++v) {
    SCOPED_TRACE(v);
    CVariable* from = rb.variableAt(v);
    CVariable* to = copy->variableAt(v);
    EXPECT_STREQ(from->m_name, to->m_name);
    EXPECT_EQ(from->m_discretization, to->m_discretization);
    EXPECT_NE(from->m_settings, to->m_settings);
    EXPECT_EQ(typeOf(from->m_settings), typeOf(to->m_settings));
    EXPECT_EQ(from->context().low, to->context().low);
    EXPECT_EQ(from->context().high, to->context().high);
  }
  // Every variable has settings of its own, the alias too.
  EXPECT_NE(copy->variableAt(0)->m_settings, copy->variableAt(1)->m_settings);
  CLinguisticSettings* ling = static_cast<CLinguisticSettings*>(copy->variableAt(0)->m_settings);
  EXPECT_EQ(0.45, ling->getScaleParams().m_centOfTerms);
  ASSERT_EQ(1, ling->m_userTerms.m_nSize);
  EXPECT_STREQ("mild", namedItemAt(ling->m_userTerms, 0)->m_names[1]);
  // The triangular copy has its own terms and the imported ones.
  EXPECT_EQ(6, static_cast<CBasicSettings*>(copy->variableAt(2)->m_settings)->m_userTerms.m_nSize);

  ASSERT_EQ(3, copy->ruleCount());
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(1, copy->m_enabled[r]);
    EXPECT_EQ(0, copy->m_fired[r]);
    EXPECT_EQ(0, copy->m_ruleSpecificity[r]);
    for (int v = -1; v < 4; ++v) EXPECT_EQ(termAt(rb, v, r), termAt(*copy, v, r));
  }
  EXPECT_EQ(-1, copy->m_firedCount);
  ASSERT_NE(nullptr, copy->m_inputs);
  // No meanings yet; the term check gives them.
  EXPECT_EQ(nullptr, static_cast<CFuzValue*>(valueAt(*copy, 0))->m_meaning);
  checkTerms(copy.get());
}

// Roles follow the order l, alias, t, b, y. Role 1 makes t the antecedent, role 2 makes l the
// succedent, and 0 or 7 drops a variable. Mask entries 1 and 3 keep rules 0 and 2, and 0 drops
// rule 1. So the derived rule 1 holds the terms of the original rule 2.
TEST_F(DeriveTest, RolesChooseAndMoveVariablesAndTheMaskChoosesRules) {
  const int roles[] = {2, 0, 1, 7, 0};
  const int mask[] = {1, 0, 3};
  rb.m_typeOfDescription = 0;
  std::unique_ptr<CRuleBase> derived = rb.derive(mask, roles);
  ASSERT_EQ(1, derived->m_antecedents.m_nSize);
  ASSERT_EQ(1, derived->m_succedents.m_nSize);
  EXPECT_STREQ("t", derived->variableAt(0)->m_name);
  EXPECT_STREQ("l", derived->variableAt(-1)->m_name);
  ASSERT_EQ(2, derived->ruleCount());
  EXPECT_EQ("ve sm", termAt(*derived, 0, 0));
  EXPECT_EQ("+sm", termAt(*derived, -1, 0));
  EXPECT_EQ("me", termAt(*derived, 0, 1));
  EXPECT_EQ("ze", termAt(*derived, -1, 1));
  EXPECT_EQ(1, derived->m_enabled[1]);  // disabled here
  checkTerms(derived.get());
}

// Roles of all 1 would make the linear-combination succedent y an antecedent. derive throws an
// ESyntax naming y, and the test frees it with delete.
TEST_F(DeriveTest, ALinearCombinationVariableCannotBecomeAnAntecedent) {
  const int roles[] = {1, 1, 1, 1, 1};
  try {
    rb.derive(nullptr, roles);
    FAIL() << "derived";
  } catch (ESyntax* e) {
    EXPECT_STREQ("Takagi-Sugeno or singleton type variable among antecedents", e->message);
    EXPECT_STREQ("y", e->text);
    delete e;
  }
}

// In this constructor, role 0 makes an antecedent, role 1 a succedent, and role 4 skips the name.
// Antecedents keep name order, so "angle" is antecedent 1. The succedent is linguistic with
// discretization 51, and defaults fill the description, name and methods.
TEST(RuleBaseWithoutFile, VariablesFromNamesRolesAndContexts) {
  const char* names[] = {"speed", "skipped", "force", "angle"};
  const int roles[] = {0, 4, 1, 0};
  const CInterval bounds[] = {{0, 10}, {0, 1}, {-5, 5}, {-1, 3}};
  const CUniverse contexts(bounds, 4);
  CRuleBase rb(2, 2, names, roles, &contexts, 51);
  EXPECT_STREQ("Ahoj", rb.m_description);
  EXPECT_STREQ("Default name", rb.m_name);
  EXPECT_EQ(0, rb.m_typeOfDescription);
  EXPECT_EQ(LLogInfPreCrisp, rb.m_infMethod);
  EXPECT_EQ(SimpDefuzzLingExpression, rb.m_defuzzMethod);
  ASSERT_EQ(2, rb.m_antecedents.m_nSize);
  ASSERT_EQ(1, rb.m_succedents.m_nSize);
  EXPECT_STREQ("angle", rb.variableAt(1)->m_name);
  EXPECT_EQ(-1, rb.variableAt(1)->context().low);
  EXPECT_EQ(3, rb.variableAt(1)->context().high);
  EXPECT_STREQ("force", rb.variableAt(-1)->m_name);
  EXPECT_EQ("linguistic", typeOf(rb.variableAt(-1)->m_settings));
  EXPECT_EQ(51, rb.variableAt(-1)->m_discretization);
  EXPECT_EQ(0, rb.ruleCount());
  EXPECT_NE(nullptr, rb.m_enabled);
  EXPECT_NE(nullptr, rb.m_inputs);
  EXPECT_EQ(-1, rb.m_firedCount);
}

// The counts are used only through their sum, either of them negative.
TEST(RuleBaseWithoutFile, OnlyTheSumOfTheCountsIsUsed) {
  const char* names[] = {"speed", "angle", "force"};
  const int roles[] = {0, 0, 1};
  const CInterval bounds[] = {{0, 10}, {-1, 3}, {0, 1}};
  const CUniverse contexts(bounds, 3);
  RuleRowList rows;
  rows.add(row({"sm", "sm", "sm"}));
  rows.add(row({"bi", "me", "bi"}));
  // Two antecedents and a succedent whatever the counts; their output at one point.
  auto evaluated = [&](int nAnt, int nSuc) {
    SCOPED_TRACE(testing::Message() << nAnt << ", " << nSuc);
    CRuleBase rb(nAnt, nSuc, names, roles, &contexts, 51);
    EXPECT_EQ(2, rb.m_antecedents.m_nSize);
    EXPECT_EQ(1, rb.m_succedents.m_nSize);
    EXPECT_STREQ("angle", rb.variableAt(1)->m_name);
    EXPECT_STREQ("force", rb.variableAt(-1)->m_name);
    rb.setRuleRows(rows);
    double x[2] = {8, 1.2};
    return rb.evaluate(x);
  };
  const double y = evaluated(2, 1);
  EXPECT_GT(y, 0.3);  // the second rule, not the first
  // The counts -1 and 4, 0 and 3, and 5 and -2 each add up to 3, as 2 and 1 do, so all give the
  // same output.
  EXPECT_EQ(y, evaluated(-1, 4));
  EXPECT_EQ(y, evaluated(0, 3));
  EXPECT_EQ(y, evaluated(5, -2));

  // No entries at all: nothing is read, and the rule base has no variables.
  for (const auto& counts : {std::make_pair(0, 0), std::make_pair(-3, 1), std::make_pair(INT_MIN, -1)}) {
    CRuleBase rb(counts.first, counts.second, nullptr, nullptr, nullptr, 51);
    EXPECT_EQ(0, rb.m_antecedents.m_nSize + rb.m_succedents.m_nSize) << counts.first;
    EXPECT_EQ(0, rb.ruleCount());
    EXPECT_NE(nullptr, rb.m_inputs);
    EXPECT_STREQ("Default name", rb.m_name);
  }
}

// CRuleBase(0) builds a linguistic default: X to Y on [0, 1], one enabled rule "me => me", with
// its meanings already computed. CRuleBase(1) builds a Takagi-Sugeno default: a "linc" succedent
// whose rule value is the constant 0.5, and the inference method from entry 5 of the table.
TEST(RuleBaseWithoutFile, DefaultRuleBaseOfEachDescriptionType) {
  CRuleBase linguistic(0);
  EXPECT_STREQ("Enter your description of the rulebase here.", linguistic.m_description);
  EXPECT_STREQ("Default name", linguistic.m_name);
  EXPECT_EQ(LLogInfPreCrisp, linguistic.m_infMethod);
  ASSERT_EQ(1, linguistic.ruleCount());
  EXPECT_STREQ("X", linguistic.variableAt(0)->m_name);
  EXPECT_STREQ("Y", linguistic.variableAt(-1)->m_name);
  EXPECT_EQ(301, linguistic.variableAt(0)->m_discretization);
  EXPECT_EQ(1, linguistic.variableAt(-1)->context().high);
  char line[32];
  linguistic.ruleText(0, line);
  EXPECT_STREQ("me => me", line);
  EXPECT_NE(nullptr, static_cast<CFuzValue*>(valueAt(linguistic, 0))->m_meaning);
  EXPECT_EQ(1, linguistic.m_enabled[0]);

  CRuleBase takagiSugeno(1);
  EXPECT_EQ(1, takagiSugeno.m_typeOfDescription);
  EXPECT_EQ(ruleFileInferenceTable[5].method, takagiSugeno.m_infMethod);
  EXPECT_EQ("linc", typeOf(takagiSugeno.variableAt(-1)->m_settings));
  takagiSugeno.ruleText(0, line);
  EXPECT_STREQ("me => 0.5", line);
  // dynamic_cast gives nullptr unless the succedent's rule value really is a CLinCValue, which the
  // next assertion checks.
  const CLinCValue* value =
      dynamic_cast<CLinCValue*>(valueAt(takagiSugeno, takagiSugeno.variableAt(-1)->m_ruleTerms.at(0)));
  ASSERT_NE(nullptr, value);
  EXPECT_EQ(0.5, value->m_coefficients[0]);
}
