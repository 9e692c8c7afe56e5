// BEGIN-UID. a
HAND a
// END-UID. a
// BEGIN-UID. a.gone
HAND a.gone
// END-UID. a.gone
