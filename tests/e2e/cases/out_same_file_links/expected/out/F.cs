// BEGIN-UID. g
HAND g
// END-UID. g
