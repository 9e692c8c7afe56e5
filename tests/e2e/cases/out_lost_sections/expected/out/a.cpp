// BEGIN-UID. keep
  kept();
// END-UID. keep
