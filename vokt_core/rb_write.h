#ifndef RB_WRITE_H
#define RB_WRITE_H

// The term check and the rule-base error record (ESyntaxRB); later also the
// rule-file writer.

class CRuleBase;

// Thrown as ESyntaxRB* by the term check: per rule and variable, 1 where the
// term failed to parse. The catcher releases it with releaseESyntaxRB.
class ESyntaxRB {
 public:
  ESyntaxRB(unsigned char* errAnt, unsigned char* errSuc, CRuleBase* ruleBase);

  unsigned char* errAnt;  // [rule * nAnt + antecedent]
  unsigned char* errSuc;  // [rule * nSuc + succedent]
  CRuleBase* m_ruleBase;  // not owned
};

// Frees both masks with free, then deletes the record.
void releaseESyntaxRB(ESyntaxRB* error);

// Most samples that the term meanings of one rule base may take, each fuzzy
// value counted with its variable's whole grid: 2^25 (256 MiB of degrees).
const long long MEANING_SAMPLE_LIMIT = 33554432;

// Recomputes the meaning of every term value once, then the rule specificities
// and the input buffer. Throws ESyntaxRB* after trying every value when some
// term texts do not parse; other errors pass through. Throws ESyntax* before
// computing anything when the meanings could take more samples than
// MEANING_SAMPLE_LIMIT.
void checkTerms(CRuleBase* ruleBase);

#endif
