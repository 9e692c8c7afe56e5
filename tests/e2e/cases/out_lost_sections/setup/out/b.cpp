// BEGIN-UID. run
  run body
// END-UID. run
