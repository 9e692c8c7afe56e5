in b.h @SCRATCH@/made/
