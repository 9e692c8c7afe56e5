// BEGIN-UID. c
HAND-c
// END-UID. c
