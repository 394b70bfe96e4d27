// The other include form: a header by its bare name, as in the directory of
// the headers themselves.
#include "esyntax.h"
#include "rulebase.h"

int bareIncludeRules(const CRuleBase& rules) { return rules.ruleCount(); }
