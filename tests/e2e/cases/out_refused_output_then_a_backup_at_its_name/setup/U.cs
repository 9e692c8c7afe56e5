// BEGIN-UID. U.cs
HAND-U.cs
// END-UID. U.cs
