// BEGIN-UID. cs
HAND cs
// END-UID. cs
