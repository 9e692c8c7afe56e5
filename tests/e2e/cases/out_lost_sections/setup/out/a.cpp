// old
// BEGIN-UID. keep
  kept();
// END-UID. keep
/* BEGIN-UID. gone  note */
  hand();  

// END-UID. gone
