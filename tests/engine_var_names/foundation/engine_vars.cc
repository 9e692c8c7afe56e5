// The checker's own fixture: a table of names as foundation/engine_vars.cc
// spells them.
constexpr VarName kNames[] = {
    {Var::kModelName, "ModelName"},
    {Var::kOutPath, "out.path"},
};
constexpr char kSetvarPrefix[] = "setvar";
