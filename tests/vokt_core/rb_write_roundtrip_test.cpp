// The round trip of the rule-file writer as a property: every example rule
// file and a few hundred generated rule bases write, read back and write
// again to the same rule base and the same bytes, and evaluate as before.

#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "esyntax.h"
#include "fuzzyset.h"
#include "inference.h"
#include "lingset.h"
#include "rb_load.h"
#include "rb_roundtrip.h"
#include "rb_write.h"
#include "rulebase.h"
#include "rulebase_fixture.h"

namespace {

std::string outputPath() {
  return testing::TempDir() + "rb_roundtrip_" + std::to_string(getpid()) + ".rules";
}

std::vector<std::string> exampleFiles() {
  std::vector<std::string> paths;
  const std::string dir = VOKT_EXAMPLES_DIR "/";
  DIR* listing = opendir(dir.c_str());
  if (!listing) return paths;
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (name.size() > 6 && name.compare(name.size() - 6, 6, ".rules") == 0) paths.push_back(dir + name);
  }
  closedir(listing);
  std::sort(paths.begin(), paths.end());
  return paths;
}

// The texts of the cells that the term check marked.
std::string failedTerms(CRuleBase& rb, const ESyntaxRB& error) {
  std::string text;
  const int nAnt = rb.m_antecedents.m_nSize, nSuc = rb.m_succedents.m_nSize;
  for (int r = 0; r < rb.ruleCount(); ++r) {
    for (int j = 0; j < nAnt; ++j)
      if (error.errAnt[r * nAnt + j]) text += " [" + rb.ruleAsStrings(r).terms[j] + "]";
    for (int j = 0; j < nSuc; ++j)
      if (error.errSuc[r * nSuc + j]) text += " [" + rb.ruleAsStrings(r).terms[nAnt + j] + "]";
  }
  return text;
}

// One variable as the generator made it: what its terms may say.
struct Vocabulary {
  CSettings* settings;
  bool linc;
  bool linguistic;
  bool symmetric;  // context [-c, c]
  bool ownTerms;   // triangular settings with terms of their own
  double low, high;
  std::vector<std::string> userTerms;  // names the rules may use
};

// Random rule bases over every settings kind, with aliases, user terms,
// hedged, compound and disabled rules, descriptions and methods.
class RandomRuleBase {
 public:
  explicit RandomRuleBase(unsigned seed) : m_random(seed) {}

  std::unique_ptr<CRuleBase> make() {
    std::unique_ptr<CRuleBase> rb(new CRuleBase());
    rb->m_typeOfDescription = chance(0.7) ? 0 : 1 + pick(2);
    rb->m_infMethod = ruleFileInferenceTable[pick(5)].method;
    rb->m_defuzzMethod = defuzzificationMethodTable[pick(7)].method;
    rb->m_useFuzzyFilter = chance(0.5);
    static const char* const descriptions[] = {nullptr,
                                               "",
                                               "One line.",
                                               "Two\n  lines  ",
                                               "\n\nblank lines around\n\n",
                                               "CR LF\r\ninside",
                                               "quotes \"x\", commas, bars | hashes # and name= keys"};
    const char* description = descriptions[pick(7)];
    if (description) rb->m_description = strdup(description);

    const int nAnt = 1 + pick(4);
    const int nSuc = 1 + pick(2);
    int grid = roundtrip::readerDefaultGrid;
    for (int p = 0; p < nAnt + nSuc; ++p) addVariable(*rb, p >= nAnt, p, grid);

    RuleRowList rows;
    rows.unique = false;
    for (int r = 1 + pick(6); r > 0; --r) {
      RuleRow row;
      for (const Vocabulary& v : m_vocabularies) row.terms.push_back(termOf(v, nAnt));
      row.enabled = chance(0.2) ? 0 : 1;
      rows.add(row);
    }
    try {
      rb->setRuleRows(rows);
    } catch (ESyntaxRB* e) {
      ADD_FAILURE() << "generated terms that do not parse:" << failedTerms(*rb, *e);
      releaseESyntaxRB(e);
    }
    return rb;
  }

  // Roles and a rule mask for derive: antecedents mostly kept, some moved.
  std::unique_ptr<CRuleBase> derived(const CRuleBase& rb) {
    std::vector<int> roles, mask;
    for (int i = 0; i < rb.m_antecedents.m_nSize; ++i)
      roles.push_back(chance(0.7)                                  ? 1
                      : rb.m_typeOfDescription == 0 && chance(0.5) ? 2
                      : pick(4) == 0                               ? 5
                                                                   : 0);
    for (int j = 0; j < rb.m_succedents.m_nSize; ++j) roles.push_back(chance(0.8) ? 2 : 0);
    for (int r = 0; r < rb.ruleCount(); ++r) mask.push_back(chance(0.7) ? 1 + pick(3) : 0);
    return rb.derive(mask.data(), roles.data());
  }

 private:
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }
  bool chance(double p) { return std::bernoulli_distribution(p)(m_random); }
  double between(double a, double b) { return std::uniform_real_distribution<double>(a, b)(m_random); }
  template <size_t N>
  const char* oneOf(const char* const (&items)[N]) {
    return items[pick(N)];
  }

  // A bound with a few digits or with all of them.
  double bound() { return chance(0.5) ? 0.5 * (1 + pick(400)) : between(0.01, 1000); }

  void addVariable(CRuleBase& rb, bool succedent, int position, int& grid) {
    static const char* const names[] = {"x",  "outside air", "speed (m/s)", "a-b_c",
                                        "T2", "y",           "z out",       "w#1"};
    const bool linc = succedent && rb.m_typeOfDescription != 0;
    // A trailing blank or a ')' survives the name line but not an alias line.
    std::string name = names[position];
    if (chance(0.1)) name += " ";
    const bool nameAliasable = name.back() != ' ' && name.find(')') == std::string::npos;
    // Alias candidates: earlier variables of the same kind (the reader finds
    // the earlier antecedents, and for a succedent the earlier succedents).
    std::vector<size_t> sources;
    for (size_t k = 0; k < m_vocabularies.size(); ++k)
      if (m_vocabularies[k].linc == linc && m_aliasable[k]) sources.push_back(k);
    Vocabulary v;
    bool aliasable = nameAliasable;
    if (!sources.empty() && chance(0.25)) {
      const size_t source = sources[pick(sources.size())];
      v = m_vocabularies[source];
      grid = m_grids[source];
    } else {
      v = newVocabulary(linc, grid);
    }
    if (succedent)
      addSuccedent(rb, name.c_str(), v.settings, grid);
    else
      addAntecedent(rb, name.c_str(), v.settings, grid);
    m_vocabularies.push_back(v);
    m_grids.push_back(grid);
    m_aliasable.push_back(aliasable);
  }

  Vocabulary newVocabulary(bool linc, int& grid) {
    Vocabulary v{};
    v.linc = linc;
    v.symmetric = chance(0.4);
    const double high = bound();
    const int form = pick(3);
    v.low = v.symmetric ? -high : form == 0 ? 0 : form == 1 ? -bound() : high * between(0.05, 0.95);
    v.high = high;
    v.symmetric = v.low == -v.high;
    if (linc) {
      v.settings = new CLinCSettings(v.low, v.high);
      return v;
    }
    CBasicSettings* settings;
    v.linguistic = chance(0.6);
    if (v.linguistic) {
      CLinguisticSettings* linguistic = new CLinguisticSettings(v.low, v.high);
      if (chance(0.3)) {
        CScaleParams p = linguistic->getScaleParams();
        p.m_smc2 = roundtrip::single(p.m_smc2 + between(-0.02, 0.02));
        p.m_mea1 = roundtrip::single(p.m_mea1 + between(-0.02, 0.02));
        p.m_centOfTerms = roundtrip::single(p.m_centOfTerms + between(-0.02, 0.02));
        p.m_bic1 = roundtrip::single(p.m_bic1 + between(-0.02, 0.02));
        linguistic->setScaleParams(p);
      }
      static const int grids[] = {3, 11, 51, 101, 301};
      grid = grids[pick(5)];
      settings = linguistic;
    } else {
      settings = new CTriangSettings(v.low, v.high);
      v.ownTerms = settings->m_userTerms.m_nSize > 0;
    }
    v.settings = settings;
    static const char* const usable[] = {"warm", "mild", "hot", "cool"};
    static const char* const others[] = {"very warm", "b2", "x+y", "(odd)"};
    const int terms = v.ownTerms || v.linguistic ? pick(3) : 1 + pick(2);
    for (int k = 0; k < terms; ++k) {
      const char* first = usable[k];
      const bool spaced = chance(0.15);
      std::vector<std::string> termNames = {spaced ? std::string(" ") + first : std::string(first)};
      if (!spaced) v.userTerms.push_back(first);
      for (int extra = pick(3); extra > 0; --extra) termNames.push_back(oneOf(others));
      char** list = new char*[termNames.size() + 1]();
      for (size_t n = 0; n < termNames.size(); ++n) list[n] = strdup(termNames[n].c_str());
      settings->m_userTerms.setAtGrowing(settings->m_userTerms.m_nSize, new CNamedItem{list, userSet(v)});
    }
    if (v.userTerms.empty() && !v.ownTerms && !v.linguistic) {
      v.userTerms.push_back("only");
      settings->m_userTerms.setAtGrowing(
          settings->m_userTerms.m_nSize,
          new CNamedItem{new char* [2] { strdup("only"), nullptr }, userSet(v)});
    }
    return v;
  }

  // A parametric set of a random kind inside the context, with parameters
  // that the file keeps (in single precision).
  CFuzzySet* userSet(const Vocabulary& v) {
    std::vector<double> p(6);
    for (double& x : p) x = roundtrip::single(between(v.low, v.high));
    std::sort(p.begin(), p.end());
    const double width = (v.high - v.low) / 4;
    switch (pick(4)) {
      case 0:
        return new CFuzzyTriangSet(p[0], p[2], p[4], v.low, v.high);
      case 1:
        return new CFuzzyTrapezoidSet(p[0], p[1], p[3], p[4], v.low, v.high);
      case 2:
        return new CFuzzyQuadraticSet(p[0], p[1], p[2], p[3], p[4], p[5], v.low, v.high);
      default:
        return new CFuzzyGaussianSet(roundtrip::single(between(0.1, 1) * width), p[1], p[3],
                                     roundtrip::single(between(0.1, 1) * width), v.low, v.high);
    }
  }

  // User terms, or on linguistic settings the terms of the scale: the two
  // lie on different universes, so no connective joins them.
  bool userClass(const Vocabulary& v) { return !v.linguistic || (!v.userTerms.empty() && chance(0.25)); }

  std::string scaleTerm(const Vocabulary& v, bool hedged) {
    static const char* const hedgesSmBi[] = {"ex", "si", "ve", "ra",   "ml",
                                             "ro", "qr", "vr", "very", "roughly"};
    static const char* const hedgesMe[] = {"ml", "ro", "qr", "vr", "more or less"};
    static const char* const terms[] = {"sm", "me", "bi", "small", "big"};
    if (v.symmetric && chance(0.2)) return hedged && chance(0.5) ? "ro ze" : "ze";
    const std::string term = oneOf(terms);
    const std::string hedge = !hedged || chance(0.5) ? ""
                              : term == "me"         ? oneOf(hedgesMe)
                                                     : oneOf(hedgesSmBi);
    const std::string sign = v.symmetric ? (chance(0.5) ? "+" : "-") : "";
    return sign + (hedge.empty() ? "" : hedge + " ") + term;
  }

  // A term without connectives; hedged: it may carry a hedge.
  std::string simple(const Vocabulary& v, bool user, bool hedged) {
    if (!user) return scaleTerm(v, hedged);
    static const char* const zeroBased[] = {"sm", "me", "bi", "small", "medium", "big"};
    static const char* const symmetric[] = {"-bi", "-me", "-sm", "ze", "+sm", "+me", "+bi", "zero"};
    const std::string name = v.ownTerms && (v.userTerms.empty() || chance(0.6))
                                 ? (v.low == 0 ? oneOf(zeroBased) : oneOf(symmetric))
                                 : v.userTerms[pick(v.userTerms.size())];
    static const char* const hedges[] = {"ve ", "ro ", "very ", "roughly "};
    return hedged && !v.linguistic && chance(0.4) ? oneOf(hedges) + name : name;
  }

  std::string termOf(const Vocabulary& v, int nAnt) {
    if (v.linc) {
      std::string term = roundtrip::real(between(-5, 5));
      for (int i = 1; i <= nAnt; ++i)
        if (chance(0.5))
          term += std::string(chance(0.5) ? " + " : " - ") + roundtrip::real(between(0.1, 3)) + "*x" +
                  std::to_string(i);
      return term;
    }
    switch (pick(7)) {
      case 0:
        return "not " + simple(v, userClass(v), false);
      case 1: {
        const bool user = userClass(v);
        return simple(v, user, true) + (chance(0.5) ? " and " : " or ") + simple(v, user, true);
      }
      case 2:
        return "about " + roundtrip::real(v.low + (v.high - v.low) * between(0.1, 0.9));
      case 3:
        if (v.linguistic) return "ignor";
        [[fallthrough]];
      default:
        return simple(v, userClass(v), true);
    }
  }

  std::mt19937 m_random;
  std::vector<Vocabulary> m_vocabularies;  // per variable in file order
  std::vector<int> m_grids;
  std::vector<bool> m_aliasable;  // the name of the first variable of its settings reads back in an alias
};

}  // namespace

TEST(RoundTrip, EveryExampleFileWritesBackToItself) {
  const std::vector<std::string> files = exampleFiles();
  ASSERT_GE(files.size(), 3u);
  const std::string out = outputPath();
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    CRuleBase rb;
    rb.load(path.c_str());
    // 41 samples on each of two inputs.
    EXPECT_EQ("", roundtrip::roundTripFault(rb, out, false, 1681));
  }
  std::remove(out.c_str());
}

TEST(RoundTrip, GeneratedRuleBasesAndTheirDerivationsWriteBackToThemselves) {
  const std::string out = outputPath();
  for (unsigned seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE(seed);
    RandomRuleBase random(seed);
    std::unique_ptr<CRuleBase> rb = random.make();
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ("", roundtrip::roundTripFault(*rb, out, false));
    // A derived rule base without some antecedents may keep linear
    // combinations of inputs it no longer has: only whole ones are written.
    std::unique_ptr<CRuleBase> derived = random.derived(*rb);
    try {
      checkTerms(derived.get());
    } catch (ESyntaxRB* e) {
      releaseESyntaxRB(e);
      continue;
    }
    ASSERT_EQ("", roundtrip::roundTripFault(*derived, out, false)) << "derived";
  }
  std::remove(out.c_str());
}

TEST(RoundTrip, RuleBasesMadeWithoutAFile) {
  const std::string out = outputPath();
  CRuleBase linguistic(0), takagiSugeno(1), singleton(2);
  for (CRuleBase* rb : {&linguistic, &takagiSugeno, &singleton})
    EXPECT_EQ("", roundtrip::roundTripFault(*rb, out, false));
  std::remove(out.c_str());
}

namespace {

// How a check ended: "" when it succeeded, else the error, with the cells a
// term check marked.
template <typename Check>
std::string checkOutcome(Check check) {
  try {
    check();
    return "";
  } catch (ESyntax* e) {
    const std::string message = e->message ? e->message : "";
    delete e;
    return message;
  } catch (ESyntaxRB* e) {
    const std::string cells = "term check:" + failedTerms(*e->m_ruleBase, *e);
    releaseESyntaxRB(e);
    return cells;
  } catch (int) {
    return "scale";
  }
}

struct ContextChange {
  const char* what;
  CInterval (*to)(const CInterval& c);
};

const ContextChange contextChanges[] = {
    {"wider",
     [](const CInterval& c) {
       return CInterval{c.low, c.high + (c.high - c.low) / 10};
     }},
    {"wider on both sides",
     [](const CInterval& c) {
       return CInterval{c.low - (c.high - c.low) / 10, c.high + (c.high - c.low) / 10};
     }},
    {"narrower",
     [](const CInterval& c) {
       return CInterval{c.low, c.high - (c.high - c.low) / 10};
     }},
    {"shifted",
     [](const CInterval& c) {
       return CInterval{c.low + (c.high - c.low) / 7, c.high + (c.high - c.low) / 7};
     }},
    {"scaled",
     [](const CInterval& c) {
       return CInterval{c.low * 1.1, c.high * 1.1};
     }},
    {"halved",
     [](const CInterval& c) {
       return CInterval{c.low / 2, c.high / 2};
     }},
    {"one ulp wider",
     [](const CInterval& c) {
       return CInterval{c.low, std::nextafter(c.high, HUGE_VAL)};
     }},
    {"without width",
     [](const CInterval& c) {
       return CInterval{c.low, c.low};
     }},
};

// The writer's refusals of a rule base whose changed context no file holds:
// the context itself, a symmetry flag that it no longer has, or triangles
// that triangular settings made, where the reader's own would hide them.
bool refusedAsNoFileHolds(const CVariable& v, const std::string& refusal) {
  const CInterval& c = v.context();
  auto refused = [&](const char* what) {
    return refusal.rfind(std::string("value does not read back: ") + what, 0) == 0;
  };
  if (!isReadableContext(c.low, c.high)) return refused("context of variable");
  if (static_cast<const CBasicSettings*>(v.m_settings)->m_symmetric != (c.low == -c.high ? 1 : 0))
    return refused("symmetry of variable");
  return roundtrip::typeOf(v.m_settings) == "triang" && refused("parameters of user term");
}

// How the saved copies of rule bases with changed contexts compare with
// them.
struct Tally {
  int written = 0, refused = 0, failedAlike = 0;
  long compared = 0, beyond = 0;  // outputs, and those off by more than a millionth of the width
  double meaning = 0;             // the largest difference of a meaning's degree
};

// The largest difference of the degrees of any rule cell's meaning in the
// two rule bases; infinite where their grids differ.
double meaningDeviation(CRuleBase& rb, CRuleBase& back) {
  double largest = 0;
  for (int v = -rb.m_succedents.m_nSize; v < rb.m_antecedents.m_nSize; ++v) {
    if (rb.hasLinCTerms(v)) continue;
    for (int r = 0; r < rb.ruleCount(); ++r) {
      auto meaning = [&](CRuleBase& of) {
        const int index = of.variableAt(v)->m_ruleTerms.at(r);
        return static_cast<const CFuzzyDiscreteSet*>(
            static_cast<CFuzValue*>(of.m_values.at(index))->m_meaning);
      };
      const CFuzzyDiscreteSet *a = meaning(rb), *b = meaning(back);
      if (a->m_totalMembNum != b->m_totalMembNum) return HUGE_VAL;
      for (int32_t k = 0; k < a->m_totalMembNum; ++k)
        largest = std::max(largest, std::fabs(a->membDegAt(&k) - b->membDegAt(&k)));
    }
  }
  return largest;
}

// Counts the outputs of the two rule bases on `points` grid inputs, and
// those that differ by more than a millionth of the first succedent's
// width, or where only one of them refuses.
void tallyOutputs(CRuleBase& rb, CRuleBase& back, int points, Tally& tally) {
  const CInterval& output = rb.variableAt(~0)->context();
  roundtrip::forGridInputs(rb, points, [&](std::vector<double>& x) {
    const std::string expected = roundtrip::outcomeAt(rb, x), found = roundtrip::outcomeAt(back, x);
    const bool refused = expected.rfind("error", 0) == 0 || found.rfind("error", 0) == 0;
    const double difference =
        std::fabs(std::strtod(expected.c_str(), nullptr) - std::strtod(found.c_str(), nullptr));
    ++tally.compared;
    if (expected != found && (refused || difference > (output.high - output.low) * 1e-6)) ++tally.beyond;
    return true;
  });
}

// After the context of `variable` changed and the term check ran, the saved
// rule base reads back with the meanings and outputs that `tally` counts,
// and writes back to the same bytes; or the check failed and fails alike on
// the file; or the writer refuses what no file holds.
std::string changedContextFault(CRuleBase& rb, int variable, const ContextChange& change,
                                const std::string& path, int points, Tally& tally) {
  CInterval& context = rb.variableAt(variable)->context();
  context = change.to(context);
  const std::string checked = checkOutcome([&] { checkTerms(&rb); });
  if (!roundtrip::fileNamesInference(rb.m_infMethod)) rb.m_infMethod = ruleFileInferenceTable[0].method;
  const std::string saved = checkOutcome([&] { saveRuleBase(&rb, path.c_str()); });
  if (!saved.empty()) {
    ++tally.refused;
    return refusedAsNoFileHolds(*rb.variableAt(variable), saved) ? ""
                                                                 : "writer: " + saved + ", check: " + checked;
  }
  const std::string first = roundtrip::fileText(path);
  CRuleBase back;
  {
    roundtrip::QuietStreams quiet;
    const std::string read = checkOutcome([&] { back.load(path.c_str()); });
    if (read != checked) return "check: " + checked + ", file: " + read + "\n" + first;
  }
  if (!checked.empty()) {
    ++tally.failedAlike;
    return "";
  }
  ++tally.written;
  tally.meaning = std::max(tally.meaning, meaningDeviation(rb, back));
  tallyOutputs(rb, back, points, tally);
  saveRuleBase(&back, path.c_str());
  return roundtrip::fileText(path) == first ? "" : "second write differs\n" + first;
}

}  // namespace

// Contexts changed in place and checked: the terms keep their place relative
// to their contexts, and the saved copy carries user terms and the triangles
// of triangular settings onto the contexts. It agrees up to the rounding of
// the carried parameters in single precision: meanings within 1e-3 of a
// degree (4e-4 measured: the square root of "very" near degree 0 enlarges
// it), outputs within a millionth of the output's width but at one in a
// thousand inputs at most (83 of 94,930 measured: where the inference
// chooses between rules that fit equally well, a last bit picks another).
TEST(RoundTrip, ContextsChangedAndCheckedEvaluateAsTheirSavedCopy) {
  const std::string out = outputPath();
  Tally tally;
  for (const std::string& path : exampleFiles()) {
    CRuleBase probe;
    probe.load(path.c_str());
    const int nAnt = probe.m_antecedents.m_nSize;
    for (int variable = -probe.m_succedents.m_nSize; variable < nAnt; ++variable)
      for (const ContextChange& change : contextChanges) {
        SCOPED_TRACE(path + ", variable " + std::to_string(variable) + ", " + change.what);
        CRuleBase rb;
        rb.load(path.c_str());
        EXPECT_EQ("", changedContextFault(rb, variable, change, out, 21 * 21, tally));
      }
  }
  for (unsigned seed = 1; seed <= 60; ++seed) {
    RandomRuleBase random(seed);
    std::unique_ptr<CRuleBase> probe = random.make();
    const int nAnt = probe->m_antecedents.m_nSize;
    for (int variable = -probe->m_succedents.m_nSize; variable < nAnt; ++variable)
      for (const ContextChange& change : contextChanges) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", variable " + std::to_string(variable) + ", " +
                     change.what);
        std::unique_ptr<CRuleBase> rb = RandomRuleBase(seed).make();
        // The terms are what a context shapes: the smoothing's many
        // inferences are left out.
        if (rb->m_defuzzMethod == SmoothDeffuzLingExpr) rb->m_defuzzMethod = SimpleCOG;
        ASSERT_EQ("", changedContextFault(*rb, variable, change, out, 16, tally));
      }
  }
  std::printf(
      "saved copies: %d written, %d refused, %d failing their check alike; meanings within %g; "
      "%ld of %ld outputs beyond a millionth of the width\n",
      tally.written, tally.refused, tally.failedAlike, tally.meaning, tally.beyond, tally.compared);
  EXPECT_LE(tally.meaning, 1e-3);
  EXPECT_LE(tally.beyond * 1000, tally.compared);
  std::remove(out.c_str());
}
