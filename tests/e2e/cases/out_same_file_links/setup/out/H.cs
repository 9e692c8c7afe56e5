// BEGIN-UID. h
HAND h
// END-UID. h
