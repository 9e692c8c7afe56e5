[@SCRATCH@/app/gen/classes/]
