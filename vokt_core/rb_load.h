#ifndef VOKT_RB_LOAD_H
#define VOKT_RB_LOAD_H

// Reading of rule-base text files. The reader itself is CRuleBase::load
// (rulebase.h); these are its helper for user-term blocks and its reading of
// a file's head alone.

class CBasicSettings;
class CRuleBase;

// Largest grid a file may ask for; every term meaning is sampled on it.
const int maxDiscretization = 100000;

// Whether the reader takes [low, high] as a context: a width above 0 that
// stays finite when it is multiplied by the largest grid.
bool isReadableContext(double low, double high);

// Reads one UserTerm body (the text between "UserTerm" and "End_UserTerm")
// and appends the user term, a parametric set over [low, high], to the
// user terms of settings, which own it from then on. Throws ESyntax* for a
// body without names, with an unknown set type or with missing or bad
// parameters; nothing is appended then.
void parseUserTerm(const char* body, double low, double high, CBasicSettings* settings);

// Reads the rule file at path into a freshly made rule base as
// CRuleBase::load does, with the same checks and errors, but stops before
// "NumberOfRules=": the rule base gets the description, the variables with
// their settings and user terms, the methods and the fuzzy-filter flag; no
// rule, no term value, no meaning. It writes no warning.
void loadWithoutRules(CRuleBase& ruleBase, const char* path);

#endif
