// BEGIN-UID. empty
   
	

// END-UID. empty
// BEGIN-UID. bare
// END-UID. bare
// BEGIN-UID. real
  work();
// END-UID. real
