// The error by which mexErrMsgTxt ends the current call. Shared by the mx
// library, which throws it, and the host, which catches it around every call.
#ifndef VOKT_MEX_ERROR_H
#define VOKT_MEX_ERROR_H

#include <string>

namespace mxhost {

class __attribute__((visibility("default"))) MexError {
 public:
  explicit MexError(const char* message);
  virtual ~MexError();
  const std::string& message() const { return m_message; }

 private:
  std::string m_message;
};

}  // namespace mxhost

#endif
