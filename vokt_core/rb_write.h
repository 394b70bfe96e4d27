#ifndef RB_WRITE_H
#define RB_WRITE_H

// The rule-file writer (rb_write_file.cpp), the term check and the rule-base
// error record ESyntaxRB (rb_write.cpp).

#include <cstdio>

#include "rulebase.h"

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

// Writes the rule base in the canonical layout of its text file to the file at
// path (created or truncated) and returns 0. Refusals, thrown as ESyntax*
// before the file is opened: an inference method other than those a rule
// file names (Takagi-Sugeno inference among them), a defuzzification method
// or description type without a keyword, and a text that the reader would
// not give back whole ("text does not read back: ..."). Also refused: a path
// that cannot be opened ("cannot write file by open") and a failed write or
// close ("cannot write file by write"), both with the path as text. The
// global locale is the classic one while it runs and restored on every exit.
int saveRuleBase(CRuleBase* ruleBase, const char* path);
// The same to an open stream, which is flushed, not closed. Nothing is
// written when the rule base is refused.
int writeRuleBase(CRuleBase* ruleBase, FILE* stream);
// The block of antecedent (side 0) or succedent (side 1) `index`, from 0.
void writeVariable(CRuleBase* ruleBase, FILE* stream, int side, int index);

// The keyword of the method's row in inferenceMethodTable or
// defuzzificationMethodTable; null for a method in no row.
const char* inferenceMethodName(InferenceMethod method);
const char* defuzzificationMethodName(DefuzzificationMethod method);

#endif
