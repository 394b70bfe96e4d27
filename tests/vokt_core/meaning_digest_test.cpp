// Pins the meanings the term check derives, bit for bit: every degree, the
// grid, the universe and the stored stretch of each meaning go into a 64-bit
// digest compared with the one the straightforward evaluator gave. Texts
// that are refused keep their message, position and working text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "esyntax.h"
#include "fuzzyset.h"
#include "lingset.h"
#include "rb_write.h"
#include "rulebase.h"

namespace {

// FNV-1a over raw bytes.
class Digest {
 public:
  // Folds each byte into the hash by XORing it in and then multiplying by the 64-bit FNV prime,
  // wrapping modulo 2^64. Because order matters, the same bytes in another order give another
  // digest.
  void add(const void* data, size_t size) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) m_hash = (m_hash ^ p[i]) * 1099511628211ull;
  }
  // Hashes the value's raw object bytes, so a double enters as its exact bit pattern. That is what
  // lets the tables pin degrees bit for bit; any padding and the machine's byte order go in too.
  template <class T>
  void add(const T& value) {
    add(&value, sizeof value);
  }
  // The terminating zero is hashed as well, so "ab" followed by "c" and "a" followed by "bc" give
  // different digests.
  void addText(const char* text) { add(text, std::strlen(text) + 1); }
  // Renders the hash as 16 lowercase hex digits with leading zeros, the form used by the expected
  // strings in the tables; 20 bytes hold the digits and the terminator.
  std::string hex() const {
    char buffer[20];
    std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(m_hash));
    return buffer;
  }

 private:
  // Starts from the FNV-1a 64-bit offset basis, so a digest with nothing added returns exactly
  // this value.
  uint64_t m_hash = 14695981039346656037ull;
};

// Hashes, in this order, the type name, the temporary flag, the dimension, each dimension's bounds
// and sample count, the total count, a compressed set's stretch, and then every degree. Reordering
// any step changes every expected digest in the tables. Degrees are read through membDegAt for
// each index up to the total, whatever the set's kind.
std::string digestOf(const CFuzzyDiscreteSet& set) {
  Digest d;
  d.addText(set.typeName());
  // The flag goes in as raw bytes, so two sets that differ only in being temporary get different
  // digests.
  d.add(set.isTemporary());
  d.add(set.m_universe->m_dim);
  for (int32_t k = 0; k < set.m_universe->m_dim; ++k) {
    d.add(set.m_universe->m_bounds[k]);
    d.add(set.m_membNum[k]);
  }
  d.add(set.m_totalMembNum);
  // dynamic_cast yields null for a plain set, so only the compressed kind adds m_first and m_last.
  if (auto compressed = dynamic_cast<const CCompressedFuzzyDiscreteSet*>(&set)) {
    d.add(compressed->m_first);
    d.add(compressed->m_last);
  }
  for (int32_t i = 0; i < set.m_totalMembNum; ++i) d.add(set.membDegAt(&i));
  return d.hex();
}

// Precondition: the slot must hold a CFuzValue whose meaning is a CFuzzyDiscreteSet. Both casts
// are static, so nothing checks this.
const CFuzzyDiscreteSet& meaningOf(const CRuleBase& rb, int value) {
  return *static_cast<CFuzzyDiscreteSet*>(static_cast<CFuzValue*>(rb.m_values.at(value))->m_meaning);
}

std::string meaningDigest(const CRuleBase& rb, int value) { return digestOf(meaningOf(rb, value)); }

// %.17g prints enough significant digits to tell any two doubles apart; for example, 0.1 prints as
// 0.10000000000000001. A failure message can therefore show exactly which degrees differ.
std::string exactText(double x) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.17g", x);
  return buffer;
}

// Where two meanings first differ: the first sample whose degrees differ in
// a bit, or, when every shared sample agrees, the rest of what the digest holds.
std::string firstDifference(const CFuzzyDiscreteSet& a, const CFuzzyDiscreteSet& b) {
  // Only indices present in both sets are compared; a difference in counts is covered by the final
  // message.
  const int32_t shared = std::min(a.m_totalMembNum, b.m_totalMembNum);
  for (int32_t i = 0; i < shared; ++i) {
    const double x = a.membDegAt(&i);
    const double y = b.membDegAt(&i);
    // memcmp compares bit patterns, as the digest does, so +0.0 against -0.0, or two NaNs with
    // different bits, count as a difference even where == would disagree.
    if (std::memcmp(&x, &y, sizeof x) != 0)
      return "sample " + std::to_string(i) + ": " + exactText(x) + " against " + exactText(y);
  }
  return "samples 0 to " + std::to_string(shared - 1) + " agree; the grid, universe or stretch differs";
}

// Gives the text stored for a value slot, used below to skip terms by name.
const char* valueText(const CRuleBase& rb, int value) {
  return static_cast<CValue*>(rb.m_values.at(value))->m_text;
}

// Formats a refusal the way the expected strings in kComposites read: message, then "@" and the
// position, then the working text in quotes. A null message or text prints as nothing.
std::string refusal(const ESyntax& e) {
  return std::string("refused: ") + (e.message ? e.message : "") + " @" + std::to_string(e.position) +
         " in '" + (e.text ? e.text : "") + "'";
}

// An example after its load's term check and one more.
std::unique_ptr<CRuleBase> checkedExample(const char* file) {
  // VOKT_EXAMPLES_DIR is a string literal joined to "/" at compile time. The load runs its own
  // check and checkTerms then runs once more, so all digests are taken after both.
  std::unique_ptr<CRuleBase> rb(new CRuleBase);
  rb->load((std::string(VOKT_EXAMPLES_DIR "/") + file).c_str());
  checkTerms(rb.get());
  return rb;
}

// One meaning: the text evaluated on a variable of an example, by the term
// check (the example's own values) or by the variable's settings directly.
struct MeaningCase {
  // Example file name, looked up under VOKT_EXAMPLES_DIR.
  const char* file;
  // Passed unchanged to variableAt and compared with a value's m_variable; the tables use -1, 0
  // and 1.
  int variable;  // combined index
  const char* text;
  // Either 16 hex digits, a string built by refusal, or "thrown N" for an int thrown by parse.
  const char* expected;  // digest of the degrees, or the refusal
};

// Builds an entry in the tables' own brace syntax, so a failing case prints a line that can
// replace the stale entry.
std::string row(const char* file, int variable, const char* text, const std::string& actual) {
  return std::string("{\"") + file + "\", " + std::to_string(variable) + ", \"" + text + "\", \"" + actual +
         "\"},";
}

// Searches linearly on file, variable and text; the first match wins, so a later duplicate entry
// would never be reached.
const MeaningCase* findCase(const std::vector<MeaningCase>& cases, const char* file, int variable,
                            const char* text) {
  for (const MeaningCase& c : cases)
    if (std::strcmp(c.file, file) == 0 && c.variable == variable && std::strcmp(c.text, text) == 0) return &c;
  return nullptr;
}

// The rule files walked by the first test; each needs entries in kExampleValues and
// kSpecificities.
const char* const kExamples[] = {"heater.rules", "fan.rules", "balance.rules"};

// Holds one entry per value slot of each example, keyed by the value's variable and its own text.
// The first test also compares the count per file, so an entry with no matching value fails too.
const std::vector<MeaningCase> kExampleValues = {
    {"heater.rules", 0, "comfortable", "8643666abf99ba32"},
    {"heater.rules", 1, "ok", "8643666abf99ba32"},
    {"heater.rules", -1, "ex sm", "c2018b2cf2665955"},
    {"heater.rules", 1, "me or bi", "95750e86a1d2836d"},
    {"heater.rules", -1, "about 25", "4cfb3c0c956e1c20"},
    {"heater.rules", 0, "me and not bi", "3523fe523af78469"},
    {"heater.rules", -1, "about 50", "aff770757b215b95"},
    {"heater.rules", 0, "me", "3523fe523af78469"},
    {"heater.rules", -1, "about 65", "0291f682337f9a0a"},
    {"heater.rules", 1, "bi", "580d23895f79d283"},
    {"heater.rules", -1, "about 80", "628880987340df7b"},
    {"heater.rules", 1, "ignor", "bc09133523752041"},
    {"heater.rules", -1, "ex bi", "1db44e351e67acf4"},
    {"fan.rules", 0, "ve sm", "26ae41d878935d35"},
    {"fan.rules", 1, "not muggy", "d8c0ece40306a8f3"},
    {"fan.rules", -1, "sm", "c98ba62c762efc9e"},
    {"fan.rules", 0, "sm", "cae51bfc1118a9be"},
    {"fan.rules", 1, "muggy", "c5e79611b4f0bd47"},
    {"fan.rules", -1, "me", "53e468e8caef2597"},
    {"fan.rules", 0, "me", "4ff31a68413e0f77"},
    {"fan.rules", 1, "sm or me", "e0675fc78c259f10"},
    {"fan.rules", 1, "muggy or bi", "49ddeb1249f48e5b"},
    {"fan.rules", -1, "ro bi", "37bca5561bcb0c0e"},
    {"fan.rules", 0, "bi", "aec10aae16f84ff6"},
    {"fan.rules", -1, "bi", "d6e7671ed5c35d16"},
    {"fan.rules", -1, "ve bi", "adbe4dcdc7073024"},
    {"fan.rules", 0, "ro bi", "2f06779b4c3aeb6e"},
    {"fan.rules", 1, "bi", "855424dd60d79072"},
    {"balance.rules", 0, "-bi", "836a5f6bdb883fad"},
    {"balance.rules", 1, "-not sm", "c82e1f652d735995"},
    {"balance.rules", -1, "-ex bi", "90bd11fc034f64c5"},
    {"balance.rules", 1, "ro ze", "8dea1a830fc8a8e6"},
    {"balance.rules", -1, "-bi", "b73888e38d46c4ed"},
    {"balance.rules", 1, "not sm", "09e84a51236c9c23"},
    {"balance.rules", -1, "-ve sm", "8ec9399e0611d5de"},
    {"balance.rules", 0, "-ml sm or -me", "2991a392bc373a20"},
    {"balance.rules", -1, "-me", "c9490a8177af593a"},
    {"balance.rules", -1, "+ve sm", "07e6e583f117ba77"},
    {"balance.rules", 0, "ro ze", "f397a4a04e6f1c26"},
    {"balance.rules", -1, "ze", "1dd59beba43377ff"},
    {"balance.rules", -1, "+me", "ee7b9be9d5d1923c"},
    {"balance.rules", 0, "+ml sm or +me", "1f3d6723ad4de2d2"},
    {"balance.rules", -1, "+bi", "a6705cebdf5c770f"},
    {"balance.rules", 0, "+bi", "55c6c976eb6d0acf"},
    {"balance.rules", -1, "+ex bi", "7a967f202f1e7b86"},
};

// Rule specificities of each example after the check, rule by rule.
const std::vector<std::pair<const char*, std::vector<int>>> kSpecificities = {
    {"heater.rules", {20, 40, 40, 58, 48, 0, 0}},
    {"fan.rules", {0, 0, 0, 0, 0, 0, 0}},
    {"balance.rules", {69, 31, 69, 80, 42, 80, 62, 24, 62, 80, 42, 80, 69, 31, 69}},
};

// For each example, every filled value slot must have a matching entry with an equal digest. The
// number of entries listed for the file must equal the slots seen. The rule specificities must
// equal the listed vector, and a file with no vector fails with a pasteable line.
TEST(MeaningDigest, EveryValueAndSpecificityOfTheExamples) {
  for (const char* file : kExamples) {
    std::unique_ptr<CRuleBase> rb = checkedExample(file);
    int seen = 0;
    // m_nSize counts empty slots too; null slots are skipped and left out of the count compared
    // below.
    for (int i = 0; i < rb->m_values.m_nSize; ++i) {
      const CValue* value = static_cast<CValue*>(rb->m_values.at(i));
      if (value == nullptr) continue;
      ++seen;
      const std::string actual = meaningDigest(*rb, i);
      const MeaningCase* c = findCase(kExampleValues, file, value->m_variable, value->m_text);
      // A missing entry and a wrong digest both fail here, each printing the row to paste.
      EXPECT_TRUE(c != nullptr && actual == c->expected)
          << row(file, value->m_variable, value->m_text, actual);
    }
    int listed = 0;
    // The comparison result counts as 0 or 1, so this counts the entries for this file.
    for (const MeaningCase& c : kExampleValues) listed += std::strcmp(c.file, file) == 0;
    EXPECT_EQ(listed, seen) << file;

    // Copies ruleCount entries from m_ruleSpecificity; vector equality then checks the length and
    // each element.
    std::vector<int> specificity(rb->m_ruleSpecificity, rb->m_ruleSpecificity + rb->ruleCount());
    bool found = false;
    for (const auto& s : kSpecificities)
      if (std::strcmp(s.first, file) == 0) {
        found = true;
        EXPECT_EQ(s.second, specificity) << file;
      }
    // An example without a listed vector prints its specificities in table form, for example
    // {"x.rules", {20, 40, }},.
    if (!found) {
      std::string list;
      for (int s : specificity) list += std::to_string(s) + ", ";
      ADD_FAILURE() << "{\"" << file << "\", {" << list << "}},";
    }
  }
}

// Composite texts, signs, hedges, user terms, fuzzy numbers and refusals on
// the examples' variables, each on its variable's grid.
const std::vector<MeaningCase> kComposites = {
    {"heater.rules", 0, "(ve sm or me) and not bi", "53f1e27dad026dde"},
    {"heater.rules", 0, "(sm or bi) and not me", "36246d030ec58c30"},
    {"heater.rules", 0, "ro sm and (me or about 3)", "fa864e5639111a25"},
    {"heater.rules", 0, "ra sm or ra bi", "efef0b2f4deab1a1"},
    {"heater.rules", 0, "si bi and ex sm", "dd75c4fda07a6bfb"},
    {"heater.rules", 0, "ml sm and ro me and qr bi or vr sm", "636fb41a581fe46d"},
    {"heater.rules", 0, "ze", "thrown 1"},
    {"heater.rules", 0, "ro ze", "thrown 1"},
    {"heater.rules", 0, "-ve bi or +ro sm", "thrown 1"},
    {"heater.rules", 0, "-sm and not +bi", "thrown 1"},
    {"heater.rules", 0, "not -me", "thrown 1"},
    {"heater.rules", 0, "+ex bi", "thrown 1"},
    {"heater.rules", 0, "ignor", "e66f192dafa86f22"},
    {"heater.rules", 0, "undef and me", "a7dc6ec4d5311106"},
    {"heater.rules", 0, "about 0", "ba2bb555df8f573c"},
    {"heater.rules", 0, "about 7.5", "62db712c818557be"},
    {"heater.rules", 0, "not comfortable or ok", "0a00ab69964e9523"},
    {"heater.rules", 0, "ve muggy and not sm", "refused: atomic term expected @3 in 've muggy and not sm'"},
    {"heater.rules", 0, "(me or muggy) and not bi",
     "refused: atomic term expected @8 in '( me or muggy ) and not bi'"},
    {"heater.rules", 0, "ro bi or ve me", "refused: term not on the linguistic scale @0 in ''"},
    {"heater.rules", 0, "sm and", "5ad6f94c50a14e8a"},
    {"heater.rules", 0, "(sm or bi", "refused: missing right parenthesis @10 in '( sm or bi'"},
    {"heater.rules", 0, "sm or bi)", "refused: too much right parentheses @9 in 'sm or bi )'"},
    {"heater.rules", 0, "about 1000", "refused: fuzzy number out of context @5 in 'about 1000'"},
    {"heater.rules", 0, "ve", "refused: atomic term expected @2 in 've'"},
    {"heater.rules", 0, "sm xx bi", "refused: connective expected @3 in 'sm xx bi'"},
    {"heater.rules", 0, "-sm", "thrown 1"},
    {"heater.rules", 0, "ra me", "refused: term not on the linguistic scale @0 in ''"},
    {"heater.rules", 0, "not (sm)", "refused: atomic term expected @4 in 'not ( sm )'"},
    {"heater.rules", -1, "ve sm", "fe327bc4fc2c0e46"},
    {"heater.rules", -1, "ml me", "9ac088ff144fa0ec"},
    {"heater.rules", -1, "ro bi", "14e201058f6c75cd"},
    {"heater.rules", -1, "si bi", "a8eabcae4d25229a"},
    {"fan.rules", 1, "(ve sm or me) and not bi", "ac83076132e77e78"},
    {"fan.rules", 1, "(sm or bi) and not me", "184485b2a5f61f19"},
    {"fan.rules", 1, "ro sm and (me or about 3)",
     "refused: operands on different universes @26 in 'ro sm and ( me or about 3 )'"},
    {"fan.rules", 1, "ra sm or ra bi", "refused: atomic term expected @0 in 'ra sm or ra bi'"},
    {"fan.rules", 1, "si bi and ex sm", "refused: atomic term expected @0 in 'si bi and ex sm'"},
    {"fan.rules", 1, "ml sm and ro me and qr bi or vr sm",
     "refused: atomic term expected @0 in 'ml sm and ro me and qr bi or vr sm'"},
    {"fan.rules", 1, "ze", "refused: atomic term expected @0 in 'ze'"},
    {"fan.rules", 1, "ro ze", "refused: atomic term expected @3 in 'ro ze'"},
    {"fan.rules", 1, "-ve bi or +ro sm", "refused: atomic term expected @3 in '-ve-bi or +ro sm'"},
    {"fan.rules", 1, "-sm and not +bi", "refused: atomic term expected @0 in '-sm and not +bi'"},
    {"fan.rules", 1, "not -me", "refused: atomic term expected @4 in 'not -me'"},
    {"fan.rules", 1, "+ex bi", "refused: atomic term expected @0 in '+ex bi'"},
    {"fan.rules", 1, "ignor", "73b15e73bb0d8fb7"},
    {"fan.rules", 1, "undef and me", "refused: operands on different universes @12 in 'undef and me'"},
    {"fan.rules", 1, "about 0", "d1bef80ebd03aec1"},
    {"fan.rules", 1, "about 7.5", "0d793ac8c81d4b74"},
    {"fan.rules", 1, "not comfortable or ok", "refused: atomic term expected @4 in 'not comfortable or ok'"},
    {"fan.rules", 1, "ve muggy and not sm", "7e6adf04040ab5ef"},
    {"fan.rules", 1, "(me or muggy) and not bi", "c102087b374bb3dd"},
    {"fan.rules", 1, "ro bi or ve me", "e37905af7319ee65"},
    {"fan.rules", 1, "sm and", "aaf9e5ca91f88af9"},
    {"fan.rules", 1, "-sm", "refused: atomic term expected @0 in '-sm'"},
    {"fan.rules", 1, "ra me", "refused: atomic term expected @0 in 'ra me'"},
    {"balance.rules", 0, "(ve sm or me) and not bi", "6ff61f89b1cda137"},
    {"balance.rules", 0, "(sm or bi) and not me", "456fec2b67d60fed"},
    {"balance.rules", 0, "ro sm and (me or about 3)", "663ac1b234116352"},
    {"balance.rules", 0, "ra sm or ra bi", "a5eeb3972b5687cb"},
    {"balance.rules", 0, "si bi and ex sm", "71c00eb6fb1862d7"},
    {"balance.rules", 0, "ml sm and ro me and qr bi or vr sm", "7b9befe3908c2acb"},
    {"balance.rules", 0, "ze", "cff8effd567ab4a5"},
    {"balance.rules", 0, "ro ze", "a1b5d55248e8e289"},
    {"balance.rules", 0, "-ve bi or +ro sm", "3787f999205f9b41"},
    {"balance.rules", 0, "-sm and not +bi", "3e6d8106f8d68de6"},
    {"balance.rules", 0, "not -me", "b798e8f2bd4d5346"},
    {"balance.rules", 0, "+ex bi", "84c6ccc940b5ee06"},
    {"balance.rules", 0, "ignor", "a60bcb545aab8ce6"},
    {"balance.rules", 0, "about 0", "279be54161e8538d"},
    {"balance.rules", 0, "about 7.5", "6716b03051042b7d"},
    {"balance.rules", 0, "sm and", "bc331675137df637"},
    {"balance.rules", 0, "-sm", "7380063772bbc876"},
};

// Each case loads and checks its example afresh, so no case sees sets left by another. The text is
// parsed with the variable's settings on its own discretization. The result becomes a digest, a
// refusal or a thrown code.
TEST(MeaningDigest, CompositeTextsOnTheExamplesVariables) {
  for (const MeaningCase& c : kComposites) {
    std::unique_ptr<CRuleBase> rb = checkedExample(c.file);
    CVariable* v = rb->variableAt(c.variable);
    CBasicSettings* settings = static_cast<CBasicSettings*>(v->m_settings);
    std::string actual;
    try {
      // The unique_ptr deletes the parsed set once it has been hashed.
      std::unique_ptr<CFuzzyDiscreteSet> set(settings->parse(c.text, v->m_discretization));
      actual = digestOf(*set);
    } catch (ESyntax* e) {
      actual = refusal(*e);
      delete e;
    } catch (int code) {
      actual = "thrown " + std::to_string(code);
    }
    EXPECT_EQ(c.expected, actual) << row(c.file, c.variable, c.text, actual);
  }
}

// Replaces the first occurrence of `from` in text by `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  // text is a by-value copy and only its first match is replaced. A missing match is reported, but
  // the text is returned unchanged so the test can go on.
  const size_t at = text.find(from);
  EXPECT_NE(std::string::npos, at) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// A context changed between two checks gives the meanings that a rule file
// with that context gives: nothing of the earlier check stays. (A user
// term keeps the universe it was read on, so its meaning differs.)
TEST(MeaningDigest, MeaningsFollowAContextChangedBetweenChecks) {
  std::unique_ptr<CRuleBase> changed = checkedExample("heater.rules");
  // In memory, variable -1 becomes <0,200> and variable 0 becomes <0,8>. The replacements below
  // write the same two contexts into the file text.
  changed->variableAt(-1)->context() = CInterval{0, 200};
  changed->variableAt(0)->context() = CInterval{0, 8};
  checkTerms(changed.get());

  std::ifstream in(VOKT_EXAMPLES_DIR "/heater.rules");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The inner call runs first, and each call changes only the first occurrence of its pattern.
  text = replaced(replaced(text, "context=<0,10>", "context=<0,8>"), "context=<0,100>", "context=<0,200>");
  const std::string path = ::testing::TempDir() + "heater_changed.rules";
  // The temporary stream is flushed and closed at the end of this statement, before load opens the
  // file.
  std::ofstream(path) << text;
  std::unique_ptr<CRuleBase> fresh(new CRuleBase);
  fresh->load(path.c_str());
  // The file is removed right after loading.
  std::remove(path.c_str());

  // Equal slot counts make index i name the same value in both rule bases, which the loop below
  // relies on.
  ASSERT_EQ(fresh->m_values.m_nSize, changed->m_values.m_nSize);
  for (int i = 0; i < fresh->m_values.m_nSize; ++i) {
    const char* term = valueText(*fresh, i);
    // Skips the user terms that the comment above the test excludes.
    if (std::strcmp(term, "comfortable") == 0 || std::strcmp(term, "ok") == 0) continue;
    // Only the first differing slot is reported, and then the loop stops.
    if (meaningDigest(*fresh, i) == meaningDigest(*changed, i)) continue;
    ADD_FAILURE() << "first differing term '" << term << "' (value " << i << "), changed against fresh: "
                  << firstDifference(meaningOf(*changed, i), meaningOf(*fresh, i));
    break;
  }
  // "ex sm" of the power: no longer the meaning on the example's context.
  EXPECT_NE(meaningDigest(*changed, 2), kExampleValues[2].expected);
}

}  // namespace
