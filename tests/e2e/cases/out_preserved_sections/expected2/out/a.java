// BEGIN-UID. j1
  int kept;
  int more;
// END-UID. j1
