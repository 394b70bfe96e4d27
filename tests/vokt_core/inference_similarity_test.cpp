// Similarity of two discrete sets and the ranking of rules by it.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "fuzzyset.h"
#include "inference.h"
#include "lingset.h"
#include "opers.h"
#include "rulebase.h"
#include "vokt_core/rulebase_fixture.h"

namespace {

// Builds two sets on [0, 1] with one sample per vector element and compares them under the minimum
// t-norm; vectors of different lengths give different grids, which the death test below shows
// stops the process.
double similarityOf(const std::vector<double>& a, const std::vector<double>& b) {
  CFuzzyDiscreteSet fs1(static_cast<int>(a.size()), a.data(), 0, 1);
  CFuzzyDiscreteSet fs2(static_cast<int>(b.size()), b.data(), 0, 1);
  CMinTNorm tnorm;
  return similarity(fs1, fs2, &tnorm);
}

TEST(Similarity, IsOneForEqualSetsZeroForDisjointOnesAndInBetweenOtherwise) {
  const std::vector<double> hump = {0, 0.5, 1, 0.5, 0};
  EXPECT_EQ(1.0, similarityOf(hump, hump));
  // The supports do not overlap, so the minimum is 0 at every sample and the similarity is exactly
  // 0.
  EXPECT_EQ(0.0, similarityOf({1, 0.5, 0, 0, 0}, {0, 0, 0, 0.5, 1}));
  // I = 0 + 0.5 + 0.5, D1 = 0.5, D2 = 0.5.
  EXPECT_EQ(0.5, similarityOf({0, 0.5, 1}, {0.5, 0.5, 0.5}));
  // An empty set beside a non-empty one shares nothing.
  EXPECT_EQ(0.0, similarityOf({0, 0, 0}, {0, 0.5, 0}));
}

// Both sets are zero everywhere, so the score is NaN, neither 1 nor 0; the ranking tests below
// rely on a NaN score never being ranked.
TEST(Similarity, OfTwoSetsThatAreZeroEverywhereIsNotANumber) {
  EXPECT_TRUE(std::isnan(similarityOf({0, 0, 0}, {0, 0, 0})));
}

// Both sets are marked temporary and must come back still marked and undeleted, so the caller can
// delete them; fs2 is a compressed copy, so the comparison also mixes the two set kinds.
TEST(Similarity, ReadsTemporaryArgumentsWithoutConsumingThem) {
  const std::vector<double> a = {0, 0.5, 1}, b = {0.5, 0.5, 0.5};
  CFuzzyDiscreteSet* fs1 = new CFuzzyDiscreteSet(3, a.data(), 0, 1);
  CFuzzyDiscreteSet* fs2 = new CCompressedFuzzyDiscreteSet(CFuzzyDiscreteSet(3, b.data(), 0, 1));
  fs1->markTemporary();
  fs2->markTemporary();
  CLukasiewiczTNorm tnorm;
  // I = 0 + 0 + 0.5, D1 = 0.5, D2 = 0.5.
  EXPECT_NEAR(1.0 / 3, similarity(*fs1, *fs2, &tnorm), 1e-15);
  // A set compared with itself scores 1 under the Lukasiewicz t-norm as well.
  EXPECT_EQ(1.0, similarity(*fs1, *fs1, &tnorm));
  EXPECT_TRUE(fs1->isTemporary());
  EXPECT_TRUE(fs2->isTemporary());
  delete fs1;
  delete fs2;
}

// The death messages are regular expressions, so the parentheses and the asterisk of the asserted
// text are escaped; onTwo differs from onUnit only in its universe, and finer only in its sample
// count.
TEST(SimilarityDeathTest, SetsOnAnotherUniverseOrGridStopTheProcess) {
  const std::vector<double> three = {0, 1, 0}, four = {0, 1, 1, 0};
  CFuzzyDiscreteSet onUnit(3, three.data(), 0, 1), onTwo(3, three.data(), 0, 2), finer(4, four.data(), 0, 1);
  CMinTNorm tnorm;
  EXPECT_DEATH(
      similarity(onUnit, onTwo, &tnorm),
      "\"\\*\\(fs1.m_universe\\) == \\*\\(fs2.m_universe\\)\", file vokt_core/inference_similarity.cpp");
  EXPECT_DEATH(similarity(onUnit, finer, &tnorm),
               "\"fs1.m_totalMembNum == fs2.m_totalMembNum\", file vokt_core/inference_similarity.cpp");
}

// One antecedent on [0, 1] with 5 samples; rule r's antecedent term means the
// degrees given for it. The observation is {0, 0.5, 1, 0.5, 0}; the comments
// give each rule's similarity to it.
class RankedRuleBase {
 public:
  // Each rule gets its own term t0, t1, ... and the shared consequent c. The term's value index is
  // read back from the rule column after addRule, so its meaning can be set by hand. The buffers
  // are sized once every rule exists.
  explicit RankedRuleBase(const std::vector<std::vector<double>>& antecedents) {
    addAntecedent(rb, "x", new CTriangSettings(0, 1), 5);
    addSuccedent(rb, "y", new CTriangSettings(0, 1), 3);
    for (size_t r = 0; r < antecedents.size(); ++r) {
      const std::string term = "t" + std::to_string(r);
      addRule(rb, {term.c_str()}, {"c"});
      CFuzValue* value = static_cast<CFuzValue*>(valueAt(rb, rb.variableAt(0)->m_ruleTerms.at(r)));
      value->m_meaning = new CFuzzyDiscreteSet(5, antecedents[r].data(), 0, 1);
    }
    sizeRuleBuffers(rb);
  }

  // The ranks written into slots that held -7.
  std::vector<int> rank(CFuzzyDiscreteSet& observation, int q) {
    // Ranks are 1-based, best first; a slot still holding -7 is one the ranking left untouched.
    std::vector<int> ranks(rb.ruleCount(), -7);
    EXPECT_EQ(0, rankRulesBySimilarity(&observation, &rb, q, ranks.data()));
    return ranks;
  }

  CRuleBase rb;
};

const std::vector<double> hump = {0, 0.5, 1, 0.5, 0};

RankedRuleBase fourRules() {
  return RankedRuleBase({
      {1, 0.5, 0, 0, 0},    // 1/6
      {0, 0.5, 1, 0.5, 0},  // 1
      {0, 0, 0, 0.5, 1},    // 1/6
      {0, 0.5, 1, 1, 0.5},  // 2/3
  });
}

TEST(RankRulesBySimilarity, RanksTheMostSimilarRulesAndLeavesTheOtherSlots) {
  CFuzzyDiscreteSet observation(5, hump.data(), 0, 1);
  RankedRuleBase ranked = fourRules();
  // With q = 2 only rule 1 (1) and rule 3 (2/3) are ranked. With q = 0 nothing is ranked, yet the
  // call still returns 0.
  EXPECT_EQ((std::vector<int>{-7, 1, -7, 2}), ranked.rank(observation, 2));
  // Equal similarities: the lower rule first.
  EXPECT_EQ((std::vector<int>{3, 1, 4, 2}), ranked.rank(observation, 4));
  EXPECT_EQ((std::vector<int>{-7, -7, -7, -7}), ranked.rank(observation, 0));
}

TEST(RankRulesBySimilarity, NeverRanksDisabledRulesAndStopsWhenNoRuleIsLeft) {
  CFuzzyDiscreteSet observation(5, hump.data(), 0, 1);
  RankedRuleBase ranked = fourRules();
  // Rule 1 is disabled, so only three rules can be ranked; q = 10 exceeds them, and ranking ends
  // after rank 3. Rules 0 and 2 tie at 1/6, and the lower rule comes first.
  ranked.rb.m_enabled[1] = 0;
  EXPECT_EQ((std::vector<int>{2, -7, 3, 1}), ranked.rank(observation, 10));
}

TEST(RankRulesBySimilarity, AScoreThatIsNotANumberIsNeverRanked) {
  const std::vector<double> zeros(5, 0.0);
  CFuzzyDiscreteSet nothingObserved(5, zeros.data(), 0, 1);
  // Against an all-zero observation, rule 0 scores NaN and is skipped; rule 1 scores 0, yet it is
  // still ranked 1.
  RankedRuleBase ranked({{0, 0, 0, 0, 0}, {0, 0.5, 1, 0.5, 0}});
  EXPECT_EQ((std::vector<int>{-7, 1}), ranked.rank(nothingObserved, 2));
}

TEST(RankRulesBySimilarity, MultipliesTheSimilaritiesOfTheAntecedents) {
  CRuleBase rb;
  addAntecedent(rb, "x1", new CTriangSettings(0, 1), 3);
  addAntecedent(rb, "x2", new CTriangSettings(0, 1), 3);
  addSuccedent(rb, "y", new CTriangSettings(0, 1), 3);
  addRule(rb, {"low", "fifth"}, {"c"});
  addRule(rb, {"all", "half"}, {"c"});
  sizeRuleBuffers(rb);
  const std::vector<double> low = {1, 0.5, 0}, spike = {0, 1, 0};
  const std::map<std::string, std::vector<double>> meanings = {
      {"low", low}, {"fifth", {0, 0.2, 0}}, {"all", {1, 1, 1}}, {"half", {0, 0.5, 0}}, {"c", spike}};
  for (int v = 0; v < rb.m_values.m_nSize; ++v) {
    CFuzValue* value = static_cast<CFuzValue*>(valueAt(rb, v));
    // Meanings are looked up by term text, so the consequent c needs one too; a text missing from
    // the map would make at() throw.
    value->m_meaning = new CFuzzyDiscreteSet(3, meanings.at(value->m_text).data(), 0, 1);
  }
  // Rule 0: 1 * 0.2, rule 1: 0.5 * 0.5; the summed similarities, or the
  // first antecedent's alone, would rank rule 0 first.
  CFuzzyDiscreteSet observations[] = {CFuzzyDiscreteSet(3, low.data(), 0, 1),
                                      CFuzzyDiscreteSet(3, spike.data(), 0, 1)};
  std::vector<int> ranks(2, -7);
  EXPECT_EQ(0, rankRulesBySimilarity(observations, &rb, 2, ranks.data()));
  EXPECT_EQ((std::vector<int>{2, 1}), ranks);
}

}  // namespace
