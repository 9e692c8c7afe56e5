// BEGIN-UID. b
HAND b
// END-UID. b
// BEGIN-UID. b.gone
HAND b.gone
// END-UID. b.gone
