// BEGIN-UID. b
HAND-b
// END-UID. b
// BEGIN-UID. c
HAND-c
// END-UID. c
