// BEGIN-UID. <ftn.uid>
 
// END-UID. <ftn.uid>
