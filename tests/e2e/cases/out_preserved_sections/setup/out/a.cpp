// old header
// BEGIN-UID. 17 user code
  x = 1;   
// END-UID. 17
