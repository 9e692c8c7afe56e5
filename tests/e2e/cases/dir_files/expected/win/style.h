in style.h @SCRATCH@/win/
