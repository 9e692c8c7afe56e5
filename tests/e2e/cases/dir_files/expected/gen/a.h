in a.h [a.h] [@SCRATCH@/gen/]
