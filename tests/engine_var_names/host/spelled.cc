// Sets "ModelName" before the compile.
void Compile() {
    /* "out.path" in a comment */ Vars().SetVar("ModelName", "a.dsm");
    const char quote = '"';
    Vars().GetVar(R"(out.path)");
    Option("setvar", quote);
    Vars().GetVar("ModelNames");
}
