// Texts of the core library's error records.
#ifndef QIV_CORE_ERRORS_H
#define QIV_CORE_ERRORS_H

#include <string>

struct ESyntax;
class ESyntaxRB;

namespace qiv {

// The record's message ("Syntax error." without one); releases the record.
std::string describeSyntaxError(ESyntax* error);

// Names the failed rule cells of the term check, while the checked rule base
// is still alive; releases the record.
std::string describeRuleBaseError(ESyntaxRB* error);

}  // namespace qiv

#endif
