// BEGIN-UID. d
HAND d
// END-UID. d
