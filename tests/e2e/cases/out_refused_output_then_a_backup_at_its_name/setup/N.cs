// BEGIN-UID. N.cs
HAND-N.cs
// END-UID. N.cs
