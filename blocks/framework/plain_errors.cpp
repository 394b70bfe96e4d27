// Error texts of a block library that runs no code of the core library.
#include "error_status.h"

namespace qiv {

std::string describeCurrentError() { return describeCommonError(); }

}  // namespace qiv
