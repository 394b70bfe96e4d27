#ifndef RB_WRITE_RECORD_H
#define RB_WRITE_RECORD_H

// What the last successful term check of a rule base derived the meanings,
// the rule specificities and the input buffer from, so that a check that
// could only give the same again is skipped.
//
// The record of a rule base holds everything the check reads: the value
// table (values, their variables and meanings), every variable's grid and
// settings with their whole contents (context, scale, user terms,
// operators), the antecedents' rule columns, the rounding mode and the
// decimal point that number texts are read with. Computing a meaning, a
// check and the rule base's end drop the record; a check that succeeds
// writes it anew. Each library that links this code keeps its own records.

class CRuleBase;

// checkTerms, unless the rule base holds exactly what its last successful
// check read, every meaning being the one that check derived, still on its
// variable's current context and grid.
void checkTermsWhenChanged(CRuleBase* ruleBase);

// Writes the record of a rule base whose check has just succeeded.
void recordTermCheck(const CRuleBase& ruleBase);

// Drops the record of a rule base; the pointer is not read.
void forgetTermCheck(const CRuleBase* ruleBase);

#endif
