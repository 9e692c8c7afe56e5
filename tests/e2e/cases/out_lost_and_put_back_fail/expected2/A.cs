// BEGIN-UID. a
HAND a
// END-UID. a
// BEGIN-UID. gone
HAND gone
// END-UID. gone
