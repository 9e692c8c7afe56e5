in b.h @SCRATCH@/made/deeper/../
