#include "batch/vexob.h"
#include "foundation/messages.h"

int main(int argc, char** argv) {
    static TextMsgHandler handler;
    SetMsgHandler(&handler);
    return RunVexob(argc, argv);
}
