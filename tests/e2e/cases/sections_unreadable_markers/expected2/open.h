// BEGIN-UID. open
