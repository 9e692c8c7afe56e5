in c.h
