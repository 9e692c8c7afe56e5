// BEGIN-UID. b
HAND b
// END-UID. b
