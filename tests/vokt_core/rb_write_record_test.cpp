// The term check that is skipped when it could only give the same again:
// after any change to what the check reads, the meanings and specificities
// are bit for bit those of a full check; with no change nothing is derived.
#include <gtest/gtest.h>

#include <cfenv>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fuzzyset.h"
#include "opers.h"
#include "rb_write.h"
#include "rb_write_record.h"
#include "rulebase.h"
#include "rulebase_fixture.h"

namespace {

std::unique_ptr<CRuleBase> heater() {
  std::unique_ptr<CRuleBase> rb(new CRuleBase);
  rb->load(VOKT_EXAMPLES_DIR "/heater.rules");
  return rb;
}

CFuzValue* fuzValue(CRuleBase& rb, int index) { return static_cast<CFuzValue*>(valueAt(rb, index)); }

CLinguisticSettings& scale(CRuleBase& rb, int variable) {
  return *static_cast<CLinguisticSettings*>(rb.variableAt(variable)->m_settings);
}

CNamedItem& item(CDynArray& list, int index) { return *namedItemAt(list, index); }

// Every meaning (class, bounds, grid, stored stretch, degrees) and every
// specificity as bytes.
std::string derived(CRuleBase& rb) {
  std::string bytes;
  auto add = [&bytes](const void* data, size_t size) { bytes.append(static_cast<const char*>(data), size); };
  for (int i = 0; i < rb.m_values.m_nSize; ++i) {
    const auto& set = *static_cast<const CFuzzyDiscreteSet*>(fuzValue(rb, i)->m_meaning);
    bytes += set.typeName();
    add(set.m_universe->m_bounds, sizeof(CInterval));
    add(set.m_membNum, sizeof(int32_t));
    if (auto compressed = dynamic_cast<const CCompressedFuzzyDiscreteSet*>(&set)) {
      add(&compressed->m_first, sizeof(int32_t));
      add(&compressed->m_last, sizeof(int32_t));
    }
    for (int32_t k = 0; k < set.m_totalMembNum; ++k) {
      const double degree = set.membDegAt(&k);
      add(&degree, sizeof degree);
    }
  }
  add(rb.m_ruleSpecificity, sizeof(uint16_t) * rb.ruleCount());
  return bytes;
}

std::vector<const CFuzzySet*> meanings(CRuleBase& rb) {
  std::vector<const CFuzzySet*> all;
  for (int i = 0; i < rb.m_values.m_nSize; ++i) all.push_back(fuzValue(rb, i)->m_meaning);
  return all;
}

// "fails" when the check refused a term, else what it derived.
std::string outcome(CRuleBase& rb, void (*check)(CRuleBase*)) {
  try {
    check(&rb);
  } catch (ESyntaxRB* error) {
    releaseESyntaxRB(error);
    return "fails";
  }
  return derived(rb);
}

struct Change {
  const char* what;
  std::function<void(CRuleBase&)> apply;
};

// Each of these changes something the term check reads.
const Change changes[] = {
    {"an input context",
     [](CRuleBase& rb) {
       rb.variableAt(0)->context() = {0, 20};
     }},
    {"the output context",
     [](CRuleBase& rb) {
       rb.variableAt(~0)->context() = {0, 200};
     }},
    {"a context in which a term fails",
     [](CRuleBase& rb) {
       rb.variableAt(~0)->context() = {0, 50};  // "about 65" lies outside
     }},
    {"a grid", [](CRuleBase& rb) { rb.variableAt(~0)->m_discretization = 201; }},
    {"the scale parameters",
     [](CRuleBase& rb) {
       scale(rb, ~0).setScaleParams({0.06, 0.93, 0.31, 0.41});
     }},
    {"a hedge coefficient",
     [](CRuleBase& rb) {
       for (int i = 0; i < scale(rb, ~0).m_lingTerms.m_nSize; ++i) {
         auto* entry = static_cast<CLingTerm*>(scale(rb, ~0).m_lingTerms.at(i));
         if (entry->m_term == TERM_SMALL && entry->m_hedge == HEDGE_EX) entry->m_coef2 = 0.3;
       }
     }},
    {"a user term's shape",
     [](CRuleBase& rb) {
       auto* shape = static_cast<CFuzzyParamSet*>(item(scale(rb, 0).m_userTerms, 0).m_item);
       const double params[4] = {0, 0, 1, 2};
       shape->setParams(params);
     }},
    {"a user term's name", [](CRuleBase& rb) { item(scale(rb, 0).m_userTerms, 0).m_names[1][0] = 'O'; }},
    {"an operator",
     [](CRuleBase& rb) {
       CNamedItem& negation = item(scale(rb, 0).m_unaryOpers, 0);
       delete static_cast<C1ArgOper*>(negation.m_item);
       negation.m_item = new CModifier(2);
     }},
    {"a term's text, changed in place",
     [](CRuleBase& rb) { std::memcpy(valueAt(rb, rb.variableAt(~0)->m_ruleTerms.at(0))->m_text, "ve", 2); }},
    {"two rule cells swapped",
     [](CRuleBase& rb) {
       std::swap(rb.variableAt(1)->m_ruleTerms.at(0), rb.variableAt(1)->m_ruleTerms.at(5));
     }},
    {"one meaning derived anew on another context",
     [](CRuleBase& rb) {
       CInterval& context = rb.variableAt(0)->context();
       const CInterval kept = context;
       context = {0, 30};
       fuzValue(rb, rb.variableAt(0)->m_ruleTerms.at(2))->computeMeaning(&rb);
       context = kept;
     }},
};

template <size_t N>
void expectFullCheckAfterEachChange(std::unique_ptr<CRuleBase> (*ruleBase)(), const Change (&changes)[N]) {
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    std::unique_ptr<CRuleBase> skipping = ruleBase();
    std::unique_ptr<CRuleBase> full = ruleBase();
    checkTerms(skipping.get());
    change.apply(*skipping);
    change.apply(*full);
    const std::string expected = outcome(*full, checkTerms);
    EXPECT_TRUE(outcome(*skipping, checkTermsWhenChanged) == expected);
    // A second step with nothing changed in between gives the same again.
    EXPECT_TRUE(outcome(*skipping, checkTermsWhenChanged) == expected);
  }
}

TEST(TermCheckWhenChanged, AfterEveryChangeDerivesWhatAFullCheckDerives) {
  expectFullCheckAfterEachChange(heater, changes);
}

// Seventeen inputs and an output over [0, 1], three rules.
std::unique_ptr<CRuleBase> seventeenInputs() {
  const int nAnt = 17;
  std::vector<std::string> names;
  std::vector<const char*> namePointers;
  for (int i = 0; i <= nAnt; ++i) names.push_back("x" + std::to_string(i));
  for (const std::string& name : names) namePointers.push_back(name.c_str());
  std::vector<int> roles(nAnt, 0);
  roles.push_back(1);
  const CUniverse contexts(0, 1, nAnt + 1);
  std::unique_ptr<CRuleBase> rb(new CRuleBase(nAnt, 1, namePointers.data(), roles.data(), &contexts, 101));
  RuleRowList rows;
  for (const char* term : {"sm", "me", "bi"}) {
    RuleRow row;
    row.terms.assign(nAnt + 1, term);
    rows.add(row);
  }
  rb->setRuleRows(rows);
  return rb;
}

// Changes to variables that the record finds by their place in the lists.
const Change changesOfTheLastInput[] = {
    {"its context",
     [](CRuleBase& rb) {
       rb.variableAt(16)->context() = {0, 2};
     }},
    {"its grid", [](CRuleBase& rb) { rb.variableAt(16)->m_discretization = 51; }},
    {"a text, in place",
     [](CRuleBase& rb) { std::memcpy(valueAt(rb, rb.variableAt(16)->m_ruleTerms.at(0))->m_text, "bi", 2); }},
};

TEST(TermCheckWhenChanged, FollowsEveryVariableOfALargeRuleBase) {
  expectFullCheckAfterEachChange(seventeenInputs, changesOfTheLastInput);
}

// A meaning's degrees written between two steps: the record does not see
// it, and the program keeps what it wrote, in every build.
TEST(TermCheckWhenChanged, AProgramKeepsWhatItWroteIntoAMeaning) {
  std::unique_ptr<CRuleBase> rb = heater();
  checkTermsWhenChanged(rb.get());
  double& degree = static_cast<CFuzzyDiscreteSet*>(fuzValue(*rb, 0)->m_meaning)->m_membDeg[0];
  degree = 0.125;
  for (int step = 0; step < 2; ++step) {
    checkTermsWhenChanged(rb.get());
    EXPECT_EQ(static_cast<CFuzzyDiscreteSet*>(fuzValue(*rb, 0)->m_meaning)->m_membDeg[0], 0.125) << step;
  }
}

#ifdef VOKT_VERIFY_SKIPPED_CHECKS
// A record written for meanings that are not what the check derives stands
// for a skip that missed a change: the full check run beside it stops.
TEST(TermCheckWhenChangedDeathTest, AVerifiedSkipStopsWhereTheFullCheckDerivesOtherwise) {
  std::unique_ptr<CRuleBase> rb = heater();
  checkTermsWhenChanged(rb.get());
  static_cast<CFuzzyDiscreteSet*>(fuzValue(*rb, 0)->m_meaning)->m_membDeg[0] = 0.125;
  recordTermCheck(*rb);
  EXPECT_DEATH(checkTermsWhenChanged(rb.get()), "fullCheck\\(rb\\) == lastCheck");
}
#endif

TEST(TermCheckWhenChanged, DerivesNothingWhenNothingChanged) {
  std::unique_ptr<CRuleBase> rb = heater();
  checkTerms(rb.get());
  const std::vector<const CFuzzySet*> before = meanings(*rb);
  const uint16_t* specificities = rb->m_ruleSpecificity;
  const double* inputs = rb->m_inputs;
  checkTermsWhenChanged(rb.get());
  EXPECT_EQ(meanings(*rb), before);
  EXPECT_EQ(rb->m_ruleSpecificity, specificities);
  EXPECT_EQ(rb->m_inputs, inputs);
}

// A new context is followed at once, and the old one again after it.
TEST(TermCheckWhenChanged, FollowsContextsThatAlternate) {
  std::unique_ptr<CRuleBase> rb = heater();
  std::unique_ptr<CRuleBase> wide = heater();
  wide->variableAt(0)->context() = {0, 20};
  const std::string narrowMeanings = outcome(*rb, checkTerms);
  const std::string wideMeanings = outcome(*wide, checkTerms);
  for (int step = 0; step < 4; ++step) {
    rb->variableAt(0)->context() = step % 2 ? CInterval{0, 10} : CInterval{0, 20};
    EXPECT_TRUE(outcome(*rb, checkTermsWhenChanged) == (step % 2 ? narrowMeanings : wideMeanings)) << step;
  }
}

TEST(TermCheckWhenChanged, AFailedCheckFailsAgainAtTheNextStep) {
  std::unique_ptr<CRuleBase> rb = heater();
  const std::string fitting = outcome(*rb, checkTerms);
  rb->variableAt(~0)->context() = {0, 50};  // "about 65" lies outside
  EXPECT_EQ(outcome(*rb, checkTermsWhenChanged), "fails");
  EXPECT_EQ(outcome(*rb, checkTermsWhenChanged), "fails");
  rb->variableAt(~0)->context() = {0, 100};
  EXPECT_TRUE(outcome(*rb, checkTermsWhenChanged) == fitting);
}

TEST(TermCheckWhenChanged, FollowsTheRoundingMode) {
  std::unique_ptr<CRuleBase> skipping = heater();
  std::unique_ptr<CRuleBase> full = heater();
  checkTerms(skipping.get());
  const int mode = fegetround();
  fesetround(FE_UPWARD);
  const std::string expected = outcome(*full, checkTerms);
  const std::string got = outcome(*skipping, checkTermsWhenChanged);
  fesetround(mode);
  EXPECT_TRUE(got == expected);
}

// An operator of a class the record cannot describe: the check always runs.
TEST(TermCheckWhenChanged, AlwaysChecksWhatItCannotDescribe) {
  struct OwnNegation : CNegation {};
  std::unique_ptr<CRuleBase> rb = heater();
  CNamedItem& negation = item(scale(*rb, 0).m_unaryOpers, 0);
  delete static_cast<C1ArgOper*>(negation.m_item);
  negation.m_item = new OwnNegation;
  checkTerms(rb.get());
  const std::string first = derived(*rb);
  const double* inputs = rb->m_inputs;
  checkTermsWhenChanged(rb.get());
  // A check allocates the new input buffer before it releases the old one.
  EXPECT_NE(rb->m_inputs, inputs);
  EXPECT_TRUE(derived(*rb) == first);
}

}  // namespace
