/*
 * Runs vexob with messages sent to a text handler, which is detached before returning.
 */
#include "batch/vexob.h"
#include "foundation/messages.h"

int main(int argc, char** argv) {
    TextMsgHandler handler;
    SetMsgHandler(&handler);
    const int code = RunVexob(argc, argv);
    SetMsgHandler(nullptr);
    return code;
}
