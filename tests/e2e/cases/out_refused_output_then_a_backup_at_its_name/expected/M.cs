// BEGIN-UID. M.cs
HAND-M.cs
// END-UID. M.cs
