// Hand-written text goes between BEGIN-UID. and END-UID. lines.
// BEGIN-UID. header
// END-UID. header
