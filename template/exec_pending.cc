// Execution operations not built yet. Replaced as execution is built.

#include "foundation/astring.h"
#include "template/references.h"

