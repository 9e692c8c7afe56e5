// The expression evaluator, as template conditions and variable arithmetic use it.

#include <string>

#include "foundation/expr_eval.h"
#include "foundation/variant.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input input;
    const std::string text(reinterpret_cast<const char*>(data), size);
    variant::Variant out;
    cexev::theConditionEvaluator().Evaluate(text.c_str(), out);
    variant::Variant again;
    cexev::theSetvarEvaluator().Evaluate(text.c_str(), again);
    return 0;
}
