// BEGIN-UID. p
HAND p
// END-UID. p
