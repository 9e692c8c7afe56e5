// BEGIN-UID. <ftn.uid>
    hand();
// END-UID. <ftn.uid>
