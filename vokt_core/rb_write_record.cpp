#include "rb_write_record.h"

#include <algorithm>
#include <cfenv>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "feparser.h"
#include "opers.h"
#include "rb_write.h"
#include "rulebase.h"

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
Kind kindOf(const std::type_info& type) {
  static std::vector<std::pair<const std::type_info*, Kind>> seen;
  for (const auto& entry : seen)
    if (entry.first == &type) return entry.second;
  const Kind kind = classify(type);
  seen.emplace_back(&type, kind);
  return kind;
}

// What a term check reads from a rule base, as a row of words: written into
// a record, or compared with one. Equal rows mean equal inputs: numbers are
// written bit for bit, texts whole, and objects by address where the
// check's outcome depends on which object it is.
class Description {
 public:
  // Writes the row into `record`.
  explicit Description(std::vector<uint64_t>& record) : m_out(&record) { record.clear(); }
  // Compares the row with `record`.
  explicit Description(const std::vector<uint64_t>* record)
      : m_out(nullptr), m_at(record->data()), m_end(record->data() + record->size()) {}

  // False when something the check reads cannot be described, or when it
  // differs from the record compared with.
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
    for (int index = -nSuc; index < nAnt && m_same; ++index)
      if (!variable(rb, index)) return false;
    for (int j = 0; j < nAnt; ++j) {
      const CTypedArray<int>& column = rb.variableAt(j)->m_ruleTerms;
      put(column.m_nSize);
      putBytes(column.m_items, sizeof(int) * column.m_nSize);
    }
    put(rb.m_values.m_nSize);
    for (int i = 0; i < rb.m_values.m_nSize && m_same; ++i)
      if (!value(rb, static_cast<const CValue*>(rb.m_values.m_items[i]))) return false;
    return m_same && (m_out || m_at == m_end);
  }

 private:
  void put(uint64_t word) {
    if (m_out) {
      m_out->push_back(word);
      return;
    }
    if (m_at == m_end || *m_at != word) m_same = false;
    if (m_at != m_end) ++m_at;
  }
  void put(int value) { put(static_cast<uint64_t>(static_cast<uint32_t>(value))); }
  void put(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    put(bits);
  }
  void put(const void* address) { put(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(address))); }
  // The size, then the bytes in words padded with zeros.
  void putBytes(const void* data, size_t size) {
    put(static_cast<uint64_t>(size));
    const size_t words = (size + 7) / 8;
    if (m_out) {
      const size_t at = m_out->size();
      m_out->resize(at + words, 0);
      if (size > 0) std::memcpy(m_out->data() + at, data, size);
      return;
    }
    if (static_cast<size_t>(m_end - m_at) < words || (size > 0 && std::memcmp(m_at, data, size) != 0)) {
      m_same = false;
      m_at = m_end;
      return;
    }
    m_at += words;
  }
  void putText(const char* text) { putBytes(text, std::strlen(text)); }

  // The object's class, as its type record and its kind. A record holds the
  // kind after the type record, so a comparison only matches addresses.
  Kind kind(const std::type_info& type) {
    put(&type);
    if (m_out) {
      const Kind k = kindOf(type);
      put(static_cast<uint64_t>(k));
      return k;
    }
    if (!m_same || m_at == m_end) return Kind::Unknown;
    return static_cast<Kind>(*m_at++);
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
    put(s.m_lingTerms.m_nSize);
    // The entries' fields, a block of entries at a time.
    struct Entry {
      int term, userIndex, hedge, sign;
      double coef1, coef2;
    } block[SCALE_ENTRY_COUNT];
    for (int from = 0; from < s.m_lingTerms.m_nSize; from += SCALE_ENTRY_COUNT) {
      const int n = std::min(s.m_lingTerms.m_nSize - from, SCALE_ENTRY_COUNT);
      for (int i = 0; i < n; ++i) {
        const CLingTerm& e = *static_cast<const CLingTerm*>(s.m_lingTerms.m_items[from + i]);
        block[i] = Entry{e.m_term, e.m_userIndex, e.m_hedge, e.m_sign, e.m_coef1, e.m_coef2};
      }
      putBytes(block, sizeof(Entry) * n);
    }
  }

  bool list(const CDynArray& items, bool (Description::*item)(const void*)) {
    put(items.m_nSize);
    for (int i = 0; i < items.m_nSize; ++i) {
      const CNamedItem& named = *namedItemAt(items, i);
      for (char** name = named.m_names; *name; ++name) putText(*name);
      put(uint64_t{0});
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
  bool value(const CRuleBase& rb, const CValue* v) {
    put(v);
    if (v == nullptr) return true;
    if (kind(typeid(*v)) != Kind::FuzValue) return false;
    put(v->m_text);
    put(v->m_variable);
    const CFuzzySet* meaning = static_cast<const CFuzValue*>(v)->m_meaning;
    put(meaning);
    if (meaning == nullptr) return false;
    const Kind k = kind(typeid(*meaning));
    if (k != Kind::DiscreteSet && k != Kind::CompressedSet) return false;
    const CFuzzyDiscreteSet& set = *static_cast<const CFuzzyDiscreteSet*>(meaning);
    const CVariable* owner = variableOf(rb, v->m_variable);
    return owner && set.m_universe->m_dim == 1 && sameBits(*set.m_universe->m_bounds, owner->context()) &&
           set.m_membNum[0] == owner->m_discretization;
  }

  // The variable of a combined index, or null outside the lists.
  static const CVariable* variableOf(const CRuleBase& rb, int index) {
    const CDynArray& list = index >= 0 ? rb.m_antecedents : rb.m_succedents;
    const int position = index >= 0 ? index : ~index;
    return position < list.m_nSize ? static_cast<const CVariable*>(list.m_items[position]) : nullptr;
  }

  static bool sameBits(const CInterval& a, const CInterval& b) {
    uint64_t x[2], y[2];
    std::memcpy(x, &a, sizeof x);
    std::memcpy(y, &b, sizeof y);
    return x[0] == y[0] && x[1] == y[1];
  }

  std::vector<uint64_t>* m_out;    // null when comparing
  const uint64_t* m_at = nullptr;  // next word of the record compared with
  const uint64_t* m_end = nullptr;
  bool m_same = true;
};

struct Records {
  std::mutex lock;
  std::unordered_map<const CRuleBase*, std::vector<uint64_t>> byRuleBase;
};

// Never destroyed: rule bases may end after static destruction has begun.
Records& records() {
  static Records* all = new Records;
  return *all;
}

}  // namespace

void checkTermsWhenChanged(CRuleBase* ruleBase) {
  {
    Records& r = records();
    std::lock_guard<std::mutex> guard(r.lock);
    auto found = r.byRuleBase.find(ruleBase);
    if (found != r.byRuleBase.end() && Description(&found->second).describe(*ruleBase)) return;
  }
  checkTerms(ruleBase);
}

void recordTermCheck(const CRuleBase& ruleBase) {
  Records& r = records();
  std::lock_guard<std::mutex> guard(r.lock);
  std::vector<uint64_t> record;
  if (Description(record).describe(ruleBase))
    r.byRuleBase[&ruleBase].swap(record);
  else
    r.byRuleBase.erase(&ruleBase);
}

void forgetTermCheck(const CRuleBase* ruleBase) {
  Records& r = records();
  std::lock_guard<std::mutex> guard(r.lock);
  r.byRuleBase.erase(ruleBase);
}
