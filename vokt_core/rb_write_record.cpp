#include "rb_write_record.h"

#include <algorithm>
#include <atomic>
#include <cfenv>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "end_marker.h"
#include "esyntax.h"
#include "feparser.h"
#include "opers.h"
#include "rb_write.h"
#include "rulebase.h"
#include "vokt_assert.h"

namespace {

// The classes whose contents a record can describe. Objects of any other
// class (a subclass included) leave a rule base without a record.
enum class Kind {
  Unknown,
  FuzValue,
  BasicSettings,
  LinguisticSettings,
  LinCSettings,
  ParamSet,
  DiscreteSet,
  CompressedSet,
  PlainOper,
  Modifier
};

Kind classify(const std::type_info& type) {
  static const std::pair<const std::type_info*, Kind> known[] = {
      {&typeid(CFuzValue), Kind::FuzValue},
      {&typeid(CBasicSettings), Kind::BasicSettings},
      {&typeid(CTriangSettings), Kind::BasicSettings},
      {&typeid(CLinguisticSettings), Kind::LinguisticSettings},
      {&typeid(CLinCSettings), Kind::LinCSettings},
      {&typeid(CFuzzyTriangSet), Kind::ParamSet},
      {&typeid(CFuzzyTrapezoidSet), Kind::ParamSet},
      {&typeid(CFuzzyQuadraticSet), Kind::ParamSet},
      {&typeid(CFuzzyGaussianSet), Kind::ParamSet},
      {&typeid(CFuzzyDiscreteSet), Kind::DiscreteSet},
      {&typeid(CCompressedFuzzyDiscreteSet), Kind::CompressedSet},
      {&typeid(CNegation), Kind::PlainOper},
      {&typeid(CMinTNorm), Kind::PlainOper},
      {&typeid(CProductTNorm), Kind::PlainOper},
      {&typeid(CLukasiewiczTNorm), Kind::PlainOper},
      {&typeid(CMaxTConorm), Kind::PlainOper},
      {&typeid(CLukasiewiczImplication), Kind::PlainOper},
      {&typeid(CModifier), Kind::Modifier}};
  for (const auto& entry : known)
    if (*entry.first == type) return entry.second;
  return Kind::Unknown;
}

// Objects made by another library carry that library's type records, which
// compare equal by name only: the kinds found are kept by record address.
class Kinds {
 public:
  Kind of(const std::type_info& type) {
    const auto& entry = m_recent[slot(type)];
    return entry.first == &type ? entry.second : lookUp(type);
  }

 private:
  static const size_t kRecent = 32;

  // Type records lie apart by more than their size: the low bits say little.
  static size_t slot(const std::type_info& type) {
    return (reinterpret_cast<uintptr_t>(&type) >> 4) % kRecent;
  }

  Kind lookUp(const std::type_info& type) {
    auto found = std::find_if(m_seen.begin(), m_seen.end(),
                              [&type](const auto& entry) { return entry.first == &type; });
    if (found == m_seen.end()) found = m_seen.insert(m_seen.end(), {&type, classify(type)});
    m_recent[slot(type)] = *found;
    return found->second;
  }

  std::vector<std::pair<const std::type_info*, Kind>> m_seen;
  std::pair<const std::type_info*, Kind> m_recent[kRecent] = {};
};

// The variable of a combined index, or null outside the lists.
const CVariable* variableOf(const CRuleBase& rb, int index) {
  const CDynArray& list = index >= 0 ? rb.m_antecedents : rb.m_succedents;
  const int position = index >= 0 ? index : ~index;
  return position < list.m_nSize ? static_cast<const CVariable*>(list.m_items[position]) : nullptr;
}

// The context and the number of points of every variable, by combined index.
class Grids {
 public:
  explicit Grids(const CRuleBase& rb) : m_rb(rb), m_nSuc(rb.m_succedents.m_nSize) {
    m_count = m_nSuc + rb.m_antecedents.m_nSize;
    if (m_count > kKept) return;
    for (int i = 0; i < m_count; ++i) m_grids[i] = gridOf(*rb.variableAt(i - m_nSuc));
  }
  // False for an index outside the variable lists.
  bool find(int index, CInterval& context, int& points) const {
    Grid grid;
    if (m_count <= kKept) {
      if (index + m_nSuc < 0 || index + m_nSuc >= m_count) return false;
      grid = m_grids[index + m_nSuc];
    } else {
      const CVariable* v = variableOf(m_rb, index);
      if (v == nullptr) return false;
      grid = gridOf(*v);
    }
    context = grid.context;
    points = grid.points;
    return true;
  }

 private:
  struct Grid {
    CInterval context;
    int points;
  };
  static const int kKept = 16;

  static Grid gridOf(const CVariable& v) { return Grid{v.context(), v.m_discretization}; }

  const CRuleBase& m_rb;
  const int m_nSuc;
  int m_count;
  Grid m_grids[kKept];
};

bool sameBits(const CInterval& a, const CInterval& b) {
  uint64_t x[2], y[2];
  std::memcpy(x, &a, sizeof x);
  std::memcpy(y, &b, sizeof y);
  return x[0] == y[0] && x[1] == y[1];
}

// What a term check reads from a rule base, as a row of words. Equal rows
// mean equal inputs: numbers are written bit for bit, texts whole, objects
// by address where the check's outcome depends on which object it is, and
// by class (their type record) where it depends on their code.
class Description {
 public:
  // Writes into `words`, whose capacity it keeps from one description to the next.
  Description(std::vector<uint64_t>& words, Kinds& kinds) : m_words(words), m_kinds(kinds) {
    if (m_words.size() < 256) m_words.resize(256);
    m_at = m_words.data();
    m_end = m_at + m_words.size();
  }

  // False when something the check reads cannot be described: no record is
  // then kept. The row is the words up to size().
  bool describe(const CRuleBase& rb) {
    put(static_cast<uint64_t>(fegetround()));
    putText(localeconv()->decimal_point);
    const int nAnt = rb.m_antecedents.m_nSize;
    const int nSuc = rb.m_succedents.m_nSize;
    put(nAnt);
    put(nSuc);
    put(rb.ruleCount());
    put(rb.m_inputs);
    put(rb.m_ruleSpecificity);
    for (int index = -nSuc; index < nAnt; ++index)
      if (!variable(rb, index)) return false;
    for (int j = 0; j < nAnt; ++j) {
      const CTypedArray<int>& column = rb.variableAt(j)->m_ruleTerms;
      putBytes(column.m_items, sizeof(int) * column.m_nSize);
    }
    put(rb.m_values.m_nSize);
    const Grids grids(rb);
    for (int i = 0; i < rb.m_values.m_nSize; ++i)
      if (!value(grids, static_cast<const CValue*>(rb.m_values.m_items[i]))) return false;
    return true;
  }

  size_t size() const { return m_at - m_words.data(); }

 private:
  void put(uint64_t word) {
    if (m_at == m_end) grow(1);
    *m_at++ = word;
  }
  static uint64_t word(int value) { return static_cast<uint32_t>(value); }
  static uint64_t word(const void* address) { return reinterpret_cast<uintptr_t>(address); }
  void put(int value) { put(word(value)); }
  void put(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    put(bits);
  }
  void put(const void* address) { put(word(address)); }
  // The size, then the bytes in words padded with zeros.
  void putBytes(const void* data, size_t size) {
    put(static_cast<uint64_t>(size));
    const size_t words = (size + 7) / 8;
    uint64_t* out = reserve(words);
    if (words > 0) {
      out[words - 1] = 0;
      std::memcpy(out, data, size);
    }
  }
  // The next `words` words of the row, to be filled by the caller.
  uint64_t* reserve(size_t words) {
    if (static_cast<size_t>(m_end - m_at) < words) grow(words);
    uint64_t* out = m_at;
    m_at += words;
    return out;
  }
  // Eight bytes to a word, the last word not full: no byte of a text is 0,
  // so where a text ends is told without its length.
  void putText(const char* text) {
    uint64_t bytes = 0;
    unsigned shift = 0;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c != 0; ++c) {
      bytes |= uint64_t{*c} << shift;
      shift += 8;
      if (shift == 64) {
        put(bytes);
        bytes = 0;
        shift = 0;
      }
    }
    put(bytes);
  }

  void grow(size_t words) {
    const size_t used = size();
    m_words.resize(std::max(2 * m_words.size(), used + words));
    m_at = m_words.data() + used;
    m_end = m_words.data() + m_words.size();
  }

  // The class of an object whose code the check runs: written as its type record.
  Kind kind(const std::type_info& type) {
    put(&type);
    return m_kinds.of(type);
  }

  bool variable(const CRuleBase& rb, int index) {
    const CVariable* v = rb.variableAt(index);
    put(v);
    put(v->m_discretization);
    put(v->m_settings);
    // Alias variables share their settings: those are written once.
    for (int earlier = -rb.m_succedents.m_nSize; earlier < index; ++earlier)
      if (rb.variableAt(earlier)->m_settings == v->m_settings) return true;
    return settings(*v->m_settings);
  }

  bool settings(const CSettings& s) {
    const Kind k = kind(typeid(s));
    if (k == Kind::Unknown) return false;
    put(s.m_mainUniv.m_dim);
    putBytes(s.m_mainUniv.m_bounds, sizeof(CInterval) * s.m_mainUniv.m_dim);
    put(s.m_parser);
    if (s.m_parser) {
      put(s.m_parser->m_var);
      put(s.m_parser->m_settings);
    }
    if (k == Kind::LinCSettings) return true;
    const CBasicSettings& basic = static_cast<const CBasicSettings&>(s);
    put(basic.m_symmetric);
    if (!list(basic.m_userTerms, &Description::set) || !list(basic.m_unaryOpers, &Description::oper1) ||
        !list(basic.m_binaryOpers, &Description::oper2))
      return false;
    if (k == Kind::LinguisticSettings) scale(static_cast<const CLinguisticSettings&>(s));
    return true;
  }

  void scale(const CLinguisticSettings& s) {
    for (double p : {s.m_smc2, s.m_bic1, s.m_mea1, s.m_centOfTerms}) put(p);
    putBytes(s.m_termParams, sizeof s.m_termParams);
    const int n = s.m_lingTerms.m_nSize;
    put(n);
    uint64_t* out = reserve(4 * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i, out += 4) {
      const CLingTerm& e = *static_cast<const CLingTerm*>(s.m_lingTerms.m_items[i]);
      out[0] =
          static_cast<uint64_t>(static_cast<uint32_t>(e.m_term)) << 32 | static_cast<uint32_t>(e.m_userIndex);
      out[1] =
          static_cast<uint64_t>(static_cast<uint32_t>(e.m_hedge)) << 32 | static_cast<uint32_t>(e.m_sign);
      std::memcpy(out + 2, &e.m_coef1, sizeof(double));
      std::memcpy(out + 3, &e.m_coef2, sizeof(double));
    }
  }

  bool list(const CDynArray& items, bool (Description::*item)(const void*)) {
    put(items.m_nSize);
    for (int i = 0; i < items.m_nSize; ++i) {
      const CNamedItem& named = *namedItemAt(items, i);
      for (char** name = named.m_names; *name; ++name) putText(*name);
      put(~uint64_t{0});
      if (!(this->*item)(named.m_item)) return false;
    }
    return true;
  }

  bool set(const void* item) {
    const CFuzzySet& s = *static_cast<const CFuzzySet*>(item);
    const Kind k = kind(typeid(s));
    if (k != Kind::ParamSet && k != Kind::DiscreteSet && k != Kind::CompressedSet) return false;
    put(s.m_universe->m_dim);
    putBytes(s.m_universe->m_bounds, sizeof(CInterval) * s.m_universe->m_dim);
    if (k == Kind::ParamSet) {
      const CFuzzyParamSet& shape = static_cast<const CFuzzyParamSet&>(s);
      double params[8];
      shape.getParams(params);
      putBytes(params, sizeof(double) * shape.paramCount());
      return true;
    }
    const CFuzzyDiscreteSet& discrete = static_cast<const CFuzzyDiscreteSet&>(s);
    putBytes(discrete.m_membNum, sizeof(int32_t) * s.m_universe->m_dim);
    put(discrete.m_totalMembNum);
    int32_t stored = discrete.m_membDeg ? discrete.m_totalMembNum : 0;
    if (k == Kind::CompressedSet) {
      const CCompressedFuzzyDiscreteSet& compressed = static_cast<const CCompressedFuzzyDiscreteSet&>(s);
      put(compressed.m_first);
      put(compressed.m_last);
      stored = compressed.m_last >= 0 ? compressed.m_last - compressed.m_first + 1 : 0;
    }
    putBytes(discrete.m_membDeg, sizeof(double) * stored);
    return true;
  }

  bool oper(const std::type_info& type, const void* item) {
    const Kind k = kind(type);
    if (k == Kind::Modifier) put(static_cast<const CModifier*>(item)->m_exponent);
    return k == Kind::PlainOper || k == Kind::Modifier;
  }
  bool oper1(const void* item) { return oper(typeid(*static_cast<const C1ArgOper*>(item)), item); }
  bool oper2(const void* item) { return oper(typeid(*static_cast<const C2ArgOper*>(item)), item); }

  // A fuzzy value with the meaning the check gave it; that meaning must lie
  // on its variable's current context and grid, whoever derived it.
  bool value(const Grids& grids, const CValue* v) {
    if (v == nullptr) {
      put(v);
      return true;
    }
    if (!m_fuzValue.has(typeid(*v), m_kinds)) return false;
    const CFuzzySet* meaning = static_cast<const CFuzValue*>(v)->m_meaning;
    if (meaning == nullptr || !m_discreteSet.has(typeid(*meaning), m_kinds)) return false;
    const CFuzzyDiscreteSet& set = *static_cast<const CFuzzyDiscreteSet*>(meaning);
    // A meaning derived anew comes with new buffers, whichever library derived it.
    uint64_t* out = reserve(5);
    out[0] = word(v);
    out[1] = word(v->m_variable);
    out[2] = word(meaning);
    out[3] = word(set.m_universe);
    out[4] = word(set.m_membDeg);
    // The text may be changed in place.
    putText(v->m_text);
    CInterval context;
    int points = 0;
    return grids.find(v->m_variable, context, points) && set.m_universe->m_dim == 1 &&
           sameBits(*set.m_universe->m_bounds, context) && set.m_membNum[0] == points;
  }

  // Whether a class is of one of two kinds, with the last two classes that were.
  class KindTest {
   public:
    KindTest(Kind a, Kind b) : m_a(a), m_b(b) {}
    bool has(const std::type_info& type, Kinds& kinds) {
      if (&type == m_known[0] || &type == m_known[1]) return true;
      const Kind k = kinds.of(type);
      if (k != m_a && k != m_b) return false;
      m_known[1] = m_known[0];
      m_known[0] = &type;
      return true;
    }

   private:
    const Kind m_a, m_b;
    const std::type_info* m_known[2] = {nullptr, nullptr};
  };

  std::vector<uint64_t>& m_words;
  Kinds& m_kinds;
  KindTest m_fuzValue{Kind::FuzValue, Kind::FuzValue};
  KindTest m_discreteSet{Kind::DiscreteSet, Kind::CompressedSet};
  uint64_t* m_at;
  uint64_t* m_end;
};

// Set when the records end (at exit, or when this library is unloaded): a
// rule base that ends later finds none to drop.
std::atomic<bool> recordsEnded(false);

struct Records {
  std::mutex lock;
  std::unordered_map<const CRuleBase*, std::vector<uint64_t>> byRuleBase;
  std::vector<uint64_t> scratch;
  Kinds kinds;
#ifdef VOKT_VERIFY_SKIPPED_CHECKS
  // What the check that wrote the record derived (see derived below).
  std::unordered_map<const CRuleBase*, std::string> derivedByRuleBase;
#endif
};

// Null once the records have ended.
Records* records() {
  static Records all;
  static EndMarker end(recordsEnded);
  return recordsEnded.load(std::memory_order_acquire) ? nullptr : &all;
}

// Drops the record of a rule base; the pointer is not read.
void forget(Records& r, const CRuleBase* ruleBase) {
  r.byRuleBase.erase(ruleBase);
#ifdef VOKT_VERIFY_SKIPPED_CHECKS
  r.derivedByRuleBase.erase(ruleBase);
#endif
}

// Whether the rule base holds exactly what its record describes.
bool unchangedSinceRecord(const CRuleBase& ruleBase) {
  Records* r = records();
  if (r == nullptr) return false;
  std::lock_guard<std::mutex> guard(r->lock);
  auto found = r->byRuleBase.find(&ruleBase);
  if (found == r->byRuleBase.end()) return false;
  Description now(r->scratch, r->kinds);
  const std::vector<uint64_t>& record = found->second;
  return now.describe(ruleBase) && now.size() == record.size() &&
         std::equal(record.begin(), record.end(), r->scratch.begin());
}

#ifdef VOKT_VERIFY_SKIPPED_CHECKS

// Where skips are verified, the full check runs beside every skipped one
// and the process stops where it derives other than the check that wrote
// the record: a skip that missed a change. What a program wrote into the
// meanings since is kept, as in every build.

CFuzValue* fuzValueAt(const CRuleBase& rb, int index) {
  return static_cast<CFuzValue*>(rb.m_values.m_items[index]);
}

// Every meaning (class, bounds, grid, degrees) and every specificity, as
// bytes.
std::string derived(const CRuleBase& rb) {
  std::string bytes;
  auto add = [&bytes](const void* data, size_t size) { bytes.append(static_cast<const char*>(data), size); };
  for (int i = 0; i < rb.m_values.m_nSize; ++i) {
    const CFuzValue* value = fuzValueAt(rb, i);
    if (value == nullptr) continue;
    const CFuzzyDiscreteSet& set = *static_cast<const CFuzzyDiscreteSet*>(value->m_meaning);
    bytes += typeid(set).name();
    add(set.m_universe->m_bounds, sizeof(CInterval));
    add(set.m_membNum, sizeof(int32_t));
    for (int32_t k = 0; k < set.m_totalMembNum; ++k) {
      const double degree = set.membDegAt(&k);
      add(&degree, sizeof degree);
    }
  }
  add(rb.m_ruleSpecificity, sizeof(uint16_t) * rb.ruleCount());
  return bytes;
}

// Takes out what a check renews (meanings, specificities, input buffer) and
// puts it back when it ends, dropping what the check made meanwhile.
class Held {
 public:
  explicit Held(CRuleBase& rb) : m_rb(rb), m_specificity(rb.m_ruleSpecificity), m_inputs(rb.m_inputs) {
    rb.m_ruleSpecificity = nullptr;
    rb.m_inputs = nullptr;
    for (int i = 0; i < rb.m_values.m_nSize; ++i) {
      CFuzValue* value = fuzValueAt(rb, i);
      m_meanings.push_back(value != nullptr ? value->m_meaning : nullptr);
      if (value != nullptr) value->m_meaning = nullptr;
    }
  }
  ~Held() {
    delete[] m_rb.m_ruleSpecificity;
    m_rb.m_ruleSpecificity = m_specificity;
    delete[] m_rb.m_inputs;
    m_rb.m_inputs = m_inputs;
    for (int i = 0; i < m_rb.m_values.m_nSize; ++i) {
      CFuzValue* value = fuzValueAt(m_rb, i);
      if (value == nullptr) continue;
      delete value->m_meaning;
      value->m_meaning = m_meanings[i];
    }
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;

 private:
  CRuleBase& m_rb;
  uint16_t* m_specificity;
  double* m_inputs;
  std::vector<CFuzzySet*> m_meanings;
};

// What a full check derives, or "fails" when it refuses the rule base.
std::string fullCheck(CRuleBase& rb) {
  try {
    checkTerms(&rb);
  } catch (ESyntaxRB* error) {
    releaseESyntaxRB(error);
    return "fails";
  } catch (ESyntax* error) {
    delete error;
    return "fails";
  } catch (int) {
    return "fails";
  }
  return derived(rb);
}

// What the check that wrote the record of a skipped rule base derived.
std::string recordedCheck(const CRuleBase& rb) {
  Records* r = records();
  std::lock_guard<std::mutex> guard(r->lock);
  return r->derivedByRuleBase.at(&rb);
}

void verifySkippedCheck(CRuleBase& rb) {
  const std::string lastCheck = recordedCheck(rb);
  {
    const Held held(rb);
    VOKT_ASSERT(fullCheck(rb) == lastCheck);
  }
  // The record describes the meanings put back; the derivation stays that
  // of the checks, whatever a program wrote into them.
  recordTermCheck(rb);
  Records* r = records();
  std::lock_guard<std::mutex> guard(r->lock);
  r->derivedByRuleBase[&rb] = lastCheck;
}

#endif

}  // namespace

void checkTermsWhenChanged(CRuleBase* ruleBase) {
  if (!unchangedSinceRecord(*ruleBase)) {
    checkTerms(ruleBase);
    return;
  }
#ifdef VOKT_VERIFY_SKIPPED_CHECKS
  verifySkippedCheck(*ruleBase);
#endif
}

void recordTermCheck(const CRuleBase& ruleBase) {
  Records* r = records();
  if (r == nullptr) return;
  std::lock_guard<std::mutex> guard(r->lock);
  Description now(r->scratch, r->kinds);
  if (now.describe(ruleBase)) {
    r->byRuleBase[&ruleBase].assign(r->scratch.begin(), r->scratch.begin() + now.size());
#ifdef VOKT_VERIFY_SKIPPED_CHECKS
    r->derivedByRuleBase[&ruleBase] = derived(ruleBase);
#endif
  } else {
    forget(*r, &ruleBase);
  }
}

void forgetTermCheck(const CRuleBase* ruleBase) {
  Records* r = records();
  if (r == nullptr) return;
  std::lock_guard<std::mutex> guard(r->lock);
  forget(*r, ruleBase);
}
