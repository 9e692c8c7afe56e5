[@SCRATCH@/app/gen/given/]
