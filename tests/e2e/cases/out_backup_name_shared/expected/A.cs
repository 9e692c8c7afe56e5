// BEGIN-UID. cs
hand-written cs
// END-UID. cs
