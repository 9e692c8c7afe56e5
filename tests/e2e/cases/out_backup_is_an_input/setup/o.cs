// BEGIN-UID. o
HAND o
// END-UID. o
