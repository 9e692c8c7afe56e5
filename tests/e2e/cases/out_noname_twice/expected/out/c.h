/* Expected generated file: a single line holding only c. */
c
