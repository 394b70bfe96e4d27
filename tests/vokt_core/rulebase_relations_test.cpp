#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <functional>
#include <locale>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "comma_locale.h"
#include "esyntax.h"
#include "inference.h"
#include "lingset.h"
#include "rb_write.h"
#include "rulebase.h"
#include "rulebase_fixture.h"

// With LOCPATH set (a locale made for the tests), the C library's newlocale
// does not release the list of locale directories it splits from it.
extern "C" const char* __lsan_default_suppressions() { return "leak:__argz_add_sep\n"; }

namespace {

typedef std::vector<const char*> Texts;
typedef std::vector<std::vector<int>> Lists;

// Variables over linguistic settings on [low, high] named a0, a1, ... and
// y0, y1, ...; one row per rule, the antecedents' texts then the
// succedents'; a row starting with "#" is a disabled rule.
std::unique_ptr<CRuleBase> ruleBase(int nAnt, int nSuc, const std::vector<Texts>& rules, double low = 0,
                                    double high = 1) {
  std::unique_ptr<CRuleBase> rb(new CRuleBase);
  for (int i = 0; i < nAnt; ++i)
    addAntecedent(*rb, ("a" + std::to_string(i)).c_str(), new CLinguisticSettings(low, high));
  for (int j = 0; j < nSuc; ++j)
    addSuccedent(*rb, ("y" + std::to_string(j)).c_str(), new CLinguisticSettings(low, high));
  static const char enabled[] = "";
  std::vector<const char*> cells;
  for (Texts row : rules) {
    const bool disabled = std::string(row.front()) == "#";
    if (disabled) row.erase(row.begin());
    cells.push_back(disabled ? nullptr : enabled);
    cells.insert(cells.end(), row.begin(), row.end());
  }
  rb->setRules(cells.data(), static_cast<int>(rules.size()));
  return rb;
}

// The lists of an analysis, released; none for a null result, and an
// empty list for an empty array (which the analyses never answer).
Lists taken(CDynArray* lists) {
  if (!lists) return {};
  Lists found;
  for (int i = 0; i < lists->m_nSize; ++i) {
    const CTypedArray<int>& list = *static_cast<CTypedArray<int>*>(lists->at(i));
    found.emplace_back(list.m_items, list.m_items + list.m_nSize);
  }
  if (found.empty()) found.emplace_back();
  releaseRuleLists(lists);
  return found;
}

// Every rule as its texts, "#" in front of a disabled one.
std::vector<std::vector<std::string>> rulesOf(const CRuleBase& rb) {
  std::vector<std::vector<std::string>> rules;
  for (int r = 0; r < rb.ruleCount(); ++r) {
    RuleRow row = rb.ruleAsStrings(r);
    if (!row.enabled) row.terms.insert(row.terms.begin(), "#");
    rules.push_back(row.terms);
  }
  return rules;
}

}  // namespace

TEST(RuleRelations, ComparesTermsByTheirDecomposition) {
  const Texts texts = {"ve sm",     "sm",    "-sm",   "bi",       "xyz",       "ze",    "about 0.2",
                       "about 0.3", "undef", "ignor", "sm or bi", "me and bi", "small", "ex bi"};
  std::vector<Texts> rules;
  for (const char* text : texts) rules.push_back({text, "sm"});
  const std::unique_ptr<CRuleBase> rb = ruleBase(1, 1, rules, -1, 1);
  auto relation = [&](const std::string& a, const std::string& b) {
    int ruleA = -1, ruleB = -1;
    for (int r = 0; r < static_cast<int>(texts.size()); ++r) {
      if (texts[r] == a) ruleA = r;
      if (texts[r] == b) ruleB = r;
    }
    return rb->compareTerms(0, ruleA, 0, ruleB);
  };
  struct Case {
    const char* a;
    const char* b;
    int expected;
  };
  const Case cases[] = {
      {"sm", "sm", 0},
      {"sm", "small", 0},  // the same term, other words
      {"ve sm", "sm", 1},
      {"sm", "ve sm", 2},
      {"bi", "ex bi", 2},
      {"-sm", "sm", 100},
      {"sm", "bi", 100},
      {"undef", "ignor", 100},
      {"xyz", "sm", -1},
      {"sm", "xyz", -1},
      {"ze", "ze", 0},
      {"about 0.2", "about 0.3", -1},  // other codes: by their texts
      {"about 0.3", "about 0.2", 1},
      {"sm or bi", "me and bi", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, relation(c.a, c.b)) << c.a << " / " << c.b;

  // A term of one variable against another's; a sign refused by the context.
  const std::unique_ptr<CRuleBase> positive = ruleBase(1, 1, {{"ve sm", "sm"}, {"-sm", "sm"}});
  EXPECT_EQ(1, positive->compareTerms(0, 0, -1, 0));
  EXPECT_EQ(-1, positive->compareTerms(0, 1, -1, 1));
}

TEST(RuleRelations, ComparesRulesByTheModesPattern) {
  const std::unique_ptr<CRuleBase> rb = ruleBase(2, 1,
                                                 {{"sm", "me", "bi"},
                                                  {"sm", "me", "bi"},
                                                  {"sm", "me", "sm"},
                                                  {"bi", "me", "bi"},
                                                  {"bi", "bi", "sm"},
                                                  {"ve sm", "me", "ve bi"},
                                                  {"ve sm", "me", "bi"}});
  struct Case {
    int a, b, mode, expected, ordered;
  };
  const Case cases[] = {
      {0, 1, 0, 0, 0},
      {0, 2, 0, -1, -1},
      {0, 2, 1, 0, 0},
      {0, 1, 1, -1, -1},
      {0, 3, 2, 0, 0},
      {0, 3, 1, -1, -1},
      {0, 2, 2, -1, -1},
      {0, 4, -1, 0, 0},
      {0, 3, -1, -1, -1},
      {0, 4, 7, 0, 0},
      {0, 4, -2, 0, 0},  // any other mode
      // ve sm and ve bi rank before sm and bi: they agree only ordered,
      // and only from the wider rule's side.
      {0, 5, 0, -1, 0},
      {5, 0, 0, -1, -1},
      {0, 6, 2, 0, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, rb->compareRules(c.a, c.b, c.mode)) << c.a << " " << c.b << " mode " << c.mode;
    EXPECT_EQ(c.ordered, rb->compareRulesOrdered(c.a, c.b, c.mode))
        << c.a << " " << c.b << " mode " << c.mode;
  }
}

TEST(RuleRelations, ComparesAntecedentsByTheirHedges) {
  const std::unique_ptr<CRuleBase> rb = ruleBase(2, 1,
                                                 {{"ve sm", "me", "sm"},
                                                  {"sm", "me", "sm"},
                                                  {"ve sm", "sm", "sm"},
                                                  {"sm", "ve sm", "sm"},
                                                  {"bi", "me", "sm"},
                                                  {"xyz", "me", "sm"},
                                                  {"xyz", "ve sm", "sm"},
                                                  {"sm", "sm", "sm"}});
  EXPECT_EQ(1, rb->compareAntecedents(0, 1));
  EXPECT_EQ(2, rb->compareAntecedents(1, 0));
  EXPECT_EQ(100, rb->compareAntecedents(2, 3));  // one each way
  EXPECT_EQ(0, rb->compareAntecedents(1, 1));
  EXPECT_EQ(100, rb->compareAntecedents(1, 4));  // other atomic term
  EXPECT_EQ(100, rb->compareAntecedents(5, 1));  // only a text that does not decompose
  EXPECT_EQ(1, rb->compareAntecedents(6, 7));    // a relation 1 beside one that does not decompose
}

TEST(RuleRelations, FindsConflictingAndRedundantRules) {
  const std::unique_ptr<CRuleBase> rb = ruleBase(2, 1,
                                                 {{"ve sm", "me", "bi"},
                                                  {"sm", "me", "bi"},
                                                  {"ve sm", "me", "big"},
                                                  {"sm", "me", "bi"},
                                                  {"bi", "bi", "sm"},
                                                  {"bi", "bi", "me"}});
  // "big" reads as bi, so rules 0 and 2 do not conflict.
  const bool conflicting[] = {false, false, false, false, true, true};
  // Rule 0 says what rule 1 says, for fewer inputs; rule 2's consequent is
  // another text; rules 1 and 3 are equal, and equal rules cover nothing.
  const bool redundant[] = {true, false, false, false, false, false};
  for (int r = 0; r < rb->ruleCount(); ++r) {
    EXPECT_EQ(conflicting[r], rb->hasConflictingRule(r)) << r;
    EXPECT_EQ(redundant[r], rb->isRedundantRule(r)) << r;
  }

  CRuleBase noAntecedents;
  addSuccedent(noAntecedents, "y", new CLinguisticSettings(0, 1));
  EXPECT_FALSE(noAntecedents.hasConflictingRule(0));
  EXPECT_FALSE(noAntecedents.isRedundantRule(0));
}

TEST(RuleRelations, GroupsRulesByTheirFirstRule) {
  const std::unique_ptr<CRuleBase> rb =
      ruleBase(1, 1, {{"sm", "sm"}, {"bi", "sm"}, {"sm", "me"}, {"sm", "bi"}});
  EXPECT_EQ((Lists{{0, 2, 3}}), taken(rb->groupRules(1)));
  EXPECT_EQ((Lists{{0, 1}}), taken(rb->groupRules(2)));
  EXPECT_EQ((Lists{{1, 2, 3}}), taken(rb->groupRules(-1)));
  EXPECT_EQ((Lists{{0, 1, 2, 3}}), taken(rb->groupRules(9)));
  EXPECT_EQ(nullptr, rb->groupRules(0));

  // Rule 2 conflicts with rule 1 but not with rule 0, whose group it is
  // measured against; placed rules start no group.
  const std::unique_ptr<CRuleBase> firstOnly =
      ruleBase(1, 1, {{"sm", "sm"}, {"sm", "bi"}, {"sm", "sm"}, {"me", "sm"}, {"me", "bi"}});
  EXPECT_EQ((Lists{{0, 1}, {3, 4}}), taken(firstOnly->groupRules(1)));

  CRuleBase empty;
  addAntecedent(empty, "x", new CLinguisticSettings(0, 1));
  EXPECT_EQ(nullptr, empty.groupRules(9));
}

TEST(RuleRelations, FindsTheRulesThatCoverARule) {
  const std::unique_ptr<CRuleBase> rb =
      ruleBase(2, 1, {{"ve sm", "me", "bi"}, {"sm", "me", "bi"}, {"sm", "ml me", "bi"}, {"bi", "me", "sm"}});
  EXPECT_EQ((Lists{{0, 1, 2}, {1, 2}}), taken(rb->findCoveredRules()));

  // Rule 2 was placed with rule 0 and still joins the group of rule 1.
  const std::unique_ptr<CRuleBase> rejoin = ruleBase(1, 1, {{"sm", "bi"}, {"sm", "bi"}, {"ve sm", "bi"}});
  EXPECT_EQ((Lists{{2, 0}, {2, 1}}), taken(rejoin->findCoveredRules()));

  const std::unique_ptr<CRuleBase> none = ruleBase(1, 1, {{"sm", "bi"}, {"bi", "sm"}, {"sm", "bi"}});
  EXPECT_EQ(nullptr, none->findCoveredRules());
}

TEST(RuleRelations, FindsInconsistentRulesMostSpecificFirst) {
  // One group of equal antecedents; the big consequents form one list with
  // ex bi (rank 12) first, the lone small is left.
  const std::unique_ptr<CRuleBase> rb =
      ruleBase(1, 1, {{"sm", "bi"}, {"sm", "ve bi"}, {"sm", "sm"}, {"sm", "ex bi"}, {"me", "bi"}});
  EXPECT_EQ((Lists{{3, 1, 0}}), taken(rb->findInconsistentRules()));

  // A first consequent that is no atomic term is dropped.
  const std::unique_ptr<CRuleBase> about =
      ruleBase(1, 1, {{"me", "about 0.5"}, {"me", "sm"}, {"me", "ve sm"}, {"me", "about 0.5"}});
  EXPECT_EQ((Lists{{2, 1}}), taken(about->findInconsistentRules()));

  // Among equal ranks the first found comes first; the second succedent
  // makes the rules conflict.
  const std::unique_ptr<CRuleBase> ties =
      ruleBase(1, 2, {{"sm", "bi", "sm"}, {"sm", "ex bi", "me"}, {"sm", "ex bi", "bi"}});
  EXPECT_EQ((Lists{{1, 0, 2}}), taken(ties->findInconsistentRules()));

  // Other signs, and no conflict at all.
  const std::unique_ptr<CRuleBase> signs = ruleBase(1, 1, {{"sm", "-sm"}, {"sm", "sm"}}, -1, 1);
  EXPECT_EQ(nullptr, signs->findInconsistentRules());
  const std::unique_ptr<CRuleBase> consistent = ruleBase(1, 1, {{"sm", "sm"}, {"bi", "bi"}});
  EXPECT_EQ(nullptr, consistent->findInconsistentRules());
}

TEST(RuleRelationsDeathTest, IndicesOutsideTheRuleBaseStopTheProcess) {
  const std::unique_ptr<CRuleBase> rb = ruleBase(1, 1, {{"sm", "sm"}, {"bi", "bi"}});
  EXPECT_DEATH(rb->compareRules(0, 2, 0), "nIndex >= 0 && nIndex < m_nSize");
  EXPECT_DEATH(rb->compareTerms(1, 0, 0, 0), "nIndex >= 0 && nIndex < m_nSize");
  const std::unique_ptr<CRuleBase> noSuccedent = ruleBase(1, 0, {{"sm"}, {"bi"}});
  EXPECT_DEATH(noSuccedent->isRedundantRule(0), "nIndex >= 0 && nIndex < m_nSize");
}

// ---- merging rules with equal antecedents ----

// sm and bi have the typical values 0.1191166 and 0.8624826 on the default
// scale; their mean is 0.4907996.
TEST(MergeEqualAntecedents, ReplacesEachConflictByTheMeanOfItsConsequents) {
  const std::unique_ptr<CRuleBase> rb =
      ruleBase(1, 1, {{"small", "sm"}, {"#", "me", "bi"}, {"sm", "bi"}, {"me", "bi"}});
  EXPECT_TRUE(rb->mergeEqualAntecedents());
  // The merged rule takes the last member's antecedents and comes first;
  // the rest keep their order, all enabled, equal ones once.
  const std::vector<std::vector<std::string>> expected = {{"sm", "about 0.490800"}, {"me", "bi"}};
  EXPECT_EQ(expected, rulesOf(*rb));
  // The term check has run.
  EXPECT_NE(nullptr, rb->m_inputs);
  for (int i = 0; i < rb->m_values.m_nSize; ++i)
    EXPECT_NE(nullptr, static_cast<CFuzValue*>(valueAt(*rb, i))->m_meaning);
}

TEST(MergeEqualAntecedents, MapsTheMeanOntoTheContext) {
  const std::unique_ptr<CRuleBase> shifted = ruleBase(1, 1, {{"sm", "sm"}, {"sm", "bi"}}, 2, 12);
  EXPECT_TRUE(shifted->mergeEqualAntecedents());
  EXPECT_EQ((std::vector<std::vector<std::string>>{{"sm", "about 6.907996"}}), rulesOf(*shifted));

  const std::unique_ptr<CRuleBase> symmetric = ruleBase(1, 1, {{"sm", "-sm"}, {"sm", "-bi"}}, -10, 10);
  EXPECT_TRUE(symmetric->mergeEqualAntecedents());
  EXPECT_EQ((std::vector<std::vector<std::string>>{{"sm", "about -4.907996"}}), rulesOf(*symmetric));
}

// The mean is written with six decimals where the number they read back as
// lies within a millionth of the context's width of it (and inside the
// context), else with the fewest more decimals that do; the merged rule
// reads as that number and evaluates.
TEST(MergeEqualAntecedents, WritesTheMeanWithSixDecimalsWhereTheyStandForIt) {
  const struct {
    double low, high;
    Texts consequents;
    const char* merged;
  } cases[] = {
      {0, 1, {"ex sm", "ve sm"}, "about 0.043441"},
      {0, 0.1, {"sm", "bi"}, "about 0.049080"},
      {-1, 1, {"+sm", "-sm"}, "about 0.000000"},
      {0, 1e-6, {"sm", "bi"}, "about 0.0000004908"},
      {-1e-6, 1e-6, {"-sm", "-bi"}, "about -0.0000004908"},
      {1000.0000001, 1000.0000003, {"sm", "bi"}, "about 1000.00000019816"},
      {0.0012345149, 0.0012345151, {"sm", "bi"}, "about 0.00123451499816"},
      // Six decimals read back within a millionth of y = low, but below it.
      {0.1234564, 1, {"+sm", "-sm"}, "about 0.1234564"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.merged);
    const std::unique_ptr<CRuleBase> rb =
        ruleBase(1, 1, {{"sm", c.consequents[0]}, {"sm", c.consequents[1]}, {"bi", "me"}}, c.low, c.high);
    rb->m_infMethod = LLogInfPreCrisp;
    ASSERT_TRUE(rb->mergeEqualAntecedents());
    EXPECT_EQ((std::vector<std::vector<std::string>>{{"sm", c.merged}, {"bi", "me"}}), rulesOf(*rb));
    // Both readers of term texts take it: the parser, and the evaluator that made its meaning.
    EXPECT_EQ(nullptr, std::unique_ptr<ESyntax>(rb->variableAt(-1)->m_settings->validate(c.merged)));
    double x[1] = {c.low};
    const double y = rb->evaluate(x);
    EXPECT_TRUE(y >= c.low && y <= c.high) << y;
  }
}

// A mean outside the context is written as it is: the term check refuses
// it, and the merge leaves the rules as they were.
TEST(MergeEqualAntecedents, AMeanOutsideTheContextFailsTheMerge) {
  const std::unique_ptr<CRuleBase> rb =
      ruleBase(1, 1, {{"sm", "-sm"}, {"sm", "-ve sm"}, {"bi", "me"}}, -2, 8);
  const auto before = rulesOf(*rb);
  try {
    rb->mergeEqualAntecedents();
    ADD_FAILURE() << "merged: " << rulesOf(*rb)[0][1];
  } catch (ESyntaxRB* error) {
    EXPECT_EQ((std::vector<int>{1, 1, 0}), std::vector<int>(error->errSuc, error->errSuc + 3));
    releaseESyntaxRB(error);
  }
  EXPECT_EQ(before, rulesOf(*rb));
}

TEST(MergeEqualAntecedents, LeavesRulesWithoutConflictsAsTheyAre) {
  const std::unique_ptr<CRuleBase> rb = ruleBase(1, 1, {{"bi", "sm"}, {"#", "sm", "bi"}, {"bi", "sm"}});
  const auto before = rulesOf(*rb);
  EXPECT_FALSE(rb->mergeEqualAntecedents());
  EXPECT_EQ(before, rulesOf(*rb));
  EXPECT_EQ(nullptr, rb->m_inputs);  // no term check either
}

// A consequent that is no term of the scale has no typical value: its group
// stays as it is, and the other groups merge.
TEST(MergeEqualAntecedents, KeepsGroupsWhoseConsequentsHaveNoTypicalValue) {
  const std::unique_ptr<CRuleBase> rb =
      ruleBase(1, 1, {{"sm", "sm"}, {"sm", "about 0.3"}, {"bi", "sm"}, {"bi", "bi"}});
  EXPECT_TRUE(rb->mergeEqualAntecedents());
  EXPECT_EQ(
      (std::vector<std::vector<std::string>>{{"bi", "about 0.490800"}, {"sm", "sm"}, {"sm", "about 0.3"}}),
      rulesOf(*rb));

  for (const char* consequent : {"about 0.3", "ze", "warm", "ve me"}) {
    const std::unique_ptr<CRuleBase> kept = ruleBase(1, 1, {{"sm", "sm"}, {"#", "sm", consequent}});
    const auto before = rulesOf(*kept);
    EXPECT_FALSE(kept->mergeEqualAntecedents()) << consequent;
    EXPECT_EQ(before, rulesOf(*kept)) << consequent;
  }
}

TEST(MergeEqualAntecedents, RefusesSuccedentsItCannotWrite) {
  const std::unique_ptr<CRuleBase> two = ruleBase(1, 2, {{"sm", "sm", "sm"}, {"sm", "bi", "bi"}});
  CRuleBase triangular;
  addAntecedent(triangular, "x", new CLinguisticSettings(0, 1));
  addSuccedent(triangular, "y", new CTriangSettings(0, 1));
  addRule(triangular, {"sm"}, {"sm"});
  addRule(triangular, {"sm"}, {"bi"});
  sizeRuleBuffers(triangular);
  for (CRuleBase* rb : {two.get(), &triangular}) {
    const auto before = rulesOf(*rb);
    try {
      rb->mergeEqualAntecedents();
      ADD_FAILURE() << "merged";
    } catch (ESyntax* error) {
      EXPECT_STREQ("rules merge only with one succedent variable of linguistic settings", error->message);
      delete error;
    }
    EXPECT_EQ(before, rulesOf(*rb));
  }
}

TEST(MergeEqualAntecedents, PrintsTheMeanWithADecimalPointAndRestoresTheLocale) {
  CommaLocale comma;
  if (!comma.installed()) GTEST_SKIP() << CommaLocale::whyNot();
  const std::string hostC = std::setlocale(LC_ALL, nullptr);

  const std::unique_ptr<CRuleBase> rb = ruleBase(1, 1, {{"sm", "sm"}, {"sm", "bi"}});
  EXPECT_TRUE(rb->mergeEqualAntecedents());
  EXPECT_EQ((std::vector<std::vector<std::string>>{{"sm", "about 0.490800"}}), rulesOf(*rb));
  EXPECT_EQ(std::locale(CommaLocale::kName).name(), std::locale().name());
  EXPECT_EQ(hostC, std::setlocale(LC_ALL, nullptr));

  // A rule the term check refuses: the rules are as they were, the error
  // reaches the caller, its masks marking the cells of those rules, and the
  // host's locale is back.
  const std::unique_ptr<CRuleBase> refused = ruleBase(1, 1, {{"sm", "sm"}, {"sm", "bi"}, {"xyz", "bi"}});
  const auto before = rulesOf(*refused);
  try {
    refused->mergeEqualAntecedents();
    ADD_FAILURE() << "no error of the term check";
  } catch (ESyntaxRB* error) {
    EXPECT_EQ(refused.get(), error->m_ruleBase);
    EXPECT_EQ((std::vector<int>{0, 0, 1}), std::vector<int>(error->errAnt, error->errAnt + 3));
    EXPECT_EQ((std::vector<int>{0, 0, 0}), std::vector<int>(error->errSuc, error->errSuc + 3));
    releaseESyntaxRB(error);
  }
  EXPECT_EQ(before, rulesOf(*refused));
  EXPECT_EQ(std::locale(CommaLocale::kName).name(), std::locale().name());
  EXPECT_EQ(hostC, std::setlocale(LC_ALL, nullptr));
}

namespace {

// The outcome of an evaluation at x: the output's bits, or the error.
std::string outcomeAt(CRuleBase& rb, double x) {
  try {
    char text[64];
    std::snprintf(text, sizeof text, "%a", rb.evaluate(&x));
    return text;
  } catch (ESyntax* error) {
    const std::string message = error->message;
    delete error;
    return message;
  }
}

// What evaluation reads of a rule base: its rules, values and meanings (by
// address), buffers, and its outputs over the input's context.
std::vector<std::string> stateOf(CRuleBase& rb) {
  std::vector<std::string> state;
  for (const std::vector<std::string>& rule : rulesOf(rb)) {
    std::string line;
    for (const std::string& text : rule) line += "[" + text + "]";
    state.push_back(line);
  }
  for (int i = 0; i < rb.m_values.m_nSize; ++i) {
    const CFuzValue* value = static_cast<CFuzValue*>(valueAt(rb, i));
    std::ostringstream line;
    line << "value " << value << " meaning " << value->m_meaning;
    state.push_back(line.str());
  }
  std::ostringstream buffers;
  buffers << "inputs " << rb.m_inputs << " specificities " << rb.m_ruleSpecificity;
  for (int r = 0; r < rb.ruleCount(); ++r) buffers << " " << rb.m_ruleSpecificity[r];
  state.push_back(buffers.str());
  const CInterval& context = rb.variableAt(0)->context();
  for (int k = 0; k <= 40; ++k)
    state.push_back(outcomeAt(rb, context.low + (context.high - context.low) * k / 40));
  return state;
}

}  // namespace

// A merge whose term check fails, here for a reason of its own (the
// antecedent's context changed since the last check: "about 0.5" now lies
// outside it, or it now starts at 0, where the scale refuses signed terms),
// leaves the rule base as it was and evaluating bit for bit as before; the
// term check's masks mark the cells of its rules.
TEST(MergeEqualAntecedents, AMergeThatFailsLeavesTheRuleBaseAsItWas) {
  const struct {
    const char* name;
    const char* antecedent;
    CInterval context;   // the antecedent's at the merge
    const char* thrown;  // "masks" with the masks expected
  } cases[] = {
      {"a term that no longer parses", "about 0.5", {-1, 0.25}, "masks 1 0 1 0"},
      {"the scale's refusal of a signed term", "-sm", {0, 1}, "scale 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<CRuleBase> rb = ruleBase(
        1, 1, {{c.antecedent, "+sm"}, {"#", "+bi", "+me"}, {c.antecedent, "+bi"}, {"ze", "-me"}}, -1, 1);
    rb->m_infMethod = LZadInfCrisp;
    rb->m_defuzzMethod = SimpleCOG;
    checkTerms(rb.get());
    rb->variableAt(0)->context() = c.context;
    const std::vector<std::string> before = stateOf(*rb);
    ASSERT_NE("rule base terms have not been checked", before.back());

    std::string thrown = "nothing";
    try {
      rb->mergeEqualAntecedents();
    } catch (ESyntaxRB* error) {
      thrown = "masks";
      for (int r = 0; r < 4; ++r) thrown += " " + std::to_string(error->errAnt[r]);
      releaseESyntaxRB(error);
    } catch (int code) {
      thrown = "scale " + std::to_string(code);
    }
    EXPECT_EQ(c.thrown, thrown);
    EXPECT_EQ(before, stateOf(*rb));
  }
}

// A rule base whose last check failed (here "about 0.9" on a context that
// now ends at 0.5) still refuses to infer after a merge that fails on the
// same term.
TEST(MergeEqualAntecedents, AMergeThatFailsKeepsAnEarlierFailedCheck) {
  const std::unique_ptr<CRuleBase> rb = ruleBase(1, 1, {{"sm", "sm"}, {"sm", "bi"}, {"bi", "about 0.9"}});
  rb->m_infMethod = LZadInfCrisp;
  rb->m_defuzzMethod = SimpleCOG;
  checkTerms(rb.get());
  rb->variableAt(-1)->context().high = 0.5;
  const auto failsAndRefusesToInfer = [&rb](const std::function<void()>& call) {
    try {
      call();
      ADD_FAILURE() << "no error of the term check";
    } catch (ESyntaxRB* error) {
      releaseESyntaxRB(error);
    }
    EXPECT_EQ("rule base terms have not been checked", outcomeAt(*rb, 0.1));
  };
  failsAndRefusesToInfer([&rb] { checkTerms(rb.get()); });
  failsAndRefusesToInfer([&rb] { rb->mergeEqualAntecedents(); });
}
