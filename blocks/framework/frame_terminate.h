// The last S-function callback of a block's frame: a block source includes
// this header after its mdlOutputs (see frame_callbacks.h).
#ifndef QIV_FRAME_TERMINATE_H
#define QIV_FRAME_TERMINATE_H

#include "sfunction_frame.h"

static void mdlTerminate(SimStruct* S) { qiv::releaseWorkObjects(S, kFrame); }

#endif
