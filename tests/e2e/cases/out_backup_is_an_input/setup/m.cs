// BEGIN-UID. m
HAND m
// END-UID. m
